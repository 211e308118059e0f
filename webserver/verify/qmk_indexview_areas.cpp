#include "qmk_indexview_areas.h"

#include "qmk_batch_tableview.h"
#include "qmk_xgrid_panel.h"
#include "varn_batch_docs_thumb_big.h"

// Out of line: the owned strip and table are complete types only here.
qmk_indexview_areas::qmk_indexview_areas() = default;
qmk_indexview_areas::~qmk_indexview_areas() = default;
