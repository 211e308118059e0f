#pragma once
// Watches the value of a page element: every `interval` milliseconds, when the value changed
// since the last look, the element's scripted signal `signal` fires once with the new value
// (connect a webui::JSignal<std::string> named so on the widget). The watcher is the static
// script "qmv/qmk_watch.js" that every session loads; nothing is evaluated in the page.

#include <string>

namespace webui {
class WApplication;
}

void qmk_watch_object_changes(webui::WApplication* app, const std::string& element_id, const std::string& signal,
                              int interval);
