/*
 * Stores the batch, document, page and field through Remember, ignoring workspace and view.
 */
#include "qmk_itag_panel.h"

void qmk_itag_panel::set_current(qmk_indexview_app*, const std::string& field, webui::WContainerWidget*,
                                 C_Varnex_Batch* batch, varn_item* document, varn_item* page) {
  Remember(batch, document, page, field);
}
