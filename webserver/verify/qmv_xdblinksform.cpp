/*
 * Passes the link, batch, document and page to Remember; the container is unused.
 */
#include "qmv_xdblinksform.h"

void qmv_xdblinksform::set_current(const std::string& link, webui::WWidget*, C_Varnex_Batch* batch, varn_item* document,
                                   varn_item* page) {
  Remember(batch, document, page, link);
}
