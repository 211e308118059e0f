#pragma once
// Whether a page's session has begun to end (its page was closed or expired, or the
// application quit): a long handler asks this between its steps and stops, since nobody
// waits for its result any more. True without an application.

namespace webui {

class WApplication;

bool sessionEnding(const WApplication* app);

}  // namespace webui
