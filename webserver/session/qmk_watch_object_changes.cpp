/*
 * Starts the page's watcher by passing its three arguments as JSON; without an application it does
 * nothing.
 */
#include "qmk_watch_object_changes.h"

#include <webui/WApplication.h>

void qmk_watch_object_changes(webui::WApplication* app, const std::string& element_id, const std::string& signal,
                              int interval) {
  if (!app) return;
  app->callJavaScriptFunction("watch_object_changes", nlohmann::json::array({element_id, signal, interval}));
}
