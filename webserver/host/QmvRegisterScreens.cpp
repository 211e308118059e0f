#include "QmvRegisterScreens.h"

#include <webserver/account/RegisterAccountScreens.h>
#include <webserver/admin/RegisterAdminScreens.h>
#include <webserver/capture/RegisterCaptureScreens.h>
#include <webserver/dashboard/RegisterDashboardScreens.h>
#include <webserver/fields/RegisterFieldScreens.h>
#include <webserver/lists/RegisterListsScreens.h>
#include <webserver/panels/RegisterPanels.h>
#include <webserver/reports/RegisterReportsScreens.h>
#include <webserver/session/RegisterSessionScreens.h>
#include <webserver/templates/RegisterTemplatesScreens.h>
#include <webserver/templates/qmk_xls_map_opener.h>
#include <webserver/verify/RegisterVerifyScreens.h>
#include <webserver/verify/qmk_xls_map_hook.h>

void QmvRegisterScreens() {
  // Every screen folder registers the controllers of its slots; a slot without a factory
  // shows "Pantalla no disponible." under the header.
  RegisterSessionScreens();
  RegisterAccountScreens();
  RegisterAdminScreens();
  RegisterCaptureScreens();
  RegisterDashboardScreens();
  RegisterFieldScreens();
  RegisterListsScreens();
  RegisterReportsScreens();
  RegisterTemplatesScreens();
  RegisterVerifyScreens();
  // The workspace makes its side panels through the factories of their folder.
  RegisterPanels();
  // The capture-table panel opens the spreadsheet mapping of the templates folder.
  qmk_register_xls_map({[](const varn_item& document) { return qmk_xls_attachment_path(document); },
                        [](C_Varnex_Batch& batch, varn_item& document, const std::string& attachment) {
                          qmk_edit_xls_map(batch, document, attachment);
                        }});
}
