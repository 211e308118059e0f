#include "qmk_indexview_side_panels.h"

#include "qmk_dblinks_panel.h"
#include "qmk_side_panel.h"

// Out of line: the owned panels are complete types only here.
qmk_indexview_side_panels::qmk_indexview_side_panels() = default;
qmk_indexview_side_panels::~qmk_indexview_side_panels() = default;
