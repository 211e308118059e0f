#include "qmk_indexview_side_panels.h"

#include "qmk_side_panel.h"
#include "qmk_trigger_panel.h"
#include "qmv_xdblinksform.h"
#include "varn_doctype_config_tasks.h"
#include "varn_doctype_props.h"

// Out of line: the owned panels are complete types only here.
qmk_indexview_side_panels::qmk_indexview_side_panels() = default;
qmk_indexview_side_panels::~qmk_indexview_side_panels() = default;
