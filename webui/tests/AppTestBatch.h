#pragma once
// The changes of an application's next reply, for tests that render on the test thread.

#include <webui/WApplication.h>

#include <string>

namespace webui {

// Flushes the application and returns its last batch, acknowledged so the next one stands alone.
inline std::string takeBatch(WApplication& app) {
  app.flush();
  std::string text = app.outbox().after(app.outbox().lastSequence() - 1);
  app.outbox().acknowledge(app.outbox().lastSequence());
  return text;
}

}  // namespace webui
