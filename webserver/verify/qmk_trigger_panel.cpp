/*
 * Stores batch, document, page and field through Remember; the workspace, canvas, view and type
 * arguments are ignored.
 */
#include "qmk_trigger_panel.h"

void qmk_trigger_panel::set_current(qmk_indexview_app*, C_Varnex_Batch* batch, qmk_imagew_canvas*, varn_item* document,
                                    varn_item* page, webui::WContainerWidget*, C_Varnex_Shared_Type*,
                                    const std::string& field) {
  Remember(batch, document, page, field);
}
