#include "qmk_indexview_toolbars.h"

#include <webui/WTimer.h>

// Out of line: the owned timer is a complete type only here.
qmk_indexview_toolbars::qmk_indexview_toolbars() = default;
qmk_indexview_toolbars::~qmk_indexview_toolbars() = default;
