#include "qmk_system_admin.h"

#include <webserver/session/qmk_screen_in_preparation.h>

int qmk_system_admin::CreateAppView(webui::WVBoxLayout* layout) {
  qmk_add_screen_in_preparation(layout, "Administración");
  return 1;
}
