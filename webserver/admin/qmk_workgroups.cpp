#include "qmk_workgroups.h"

#include <webserver/session/qmk_screen_in_preparation.h>

int qmk_workgroups::CreateAppView(webui::WVBoxLayout* layout) {
  qmk_add_screen_in_preparation(layout, "Usuarios");
  return 1;
}
