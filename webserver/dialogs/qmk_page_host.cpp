/*
 * Finds the host by casting the thread's application object, so the session class has to derive
 * from both types.
 */
#include "qmk_page_host.h"

#include <webui/WApplication.h>

qmk_page_host* qmk_page_host::current() { return dynamic_cast<qmk_page_host*>(webui::WApplication::instance()); }
