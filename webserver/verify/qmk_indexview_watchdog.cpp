#include "qmk_indexview_watchdog.h"

#include <webui/WTimer.h>

// Out of line: the owned timer is a complete type only here.
qmk_indexview_watchdog::qmk_indexview_watchdog() = default;
qmk_indexview_watchdog::~qmk_indexview_watchdog() = default;
