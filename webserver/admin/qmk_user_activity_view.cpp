#include "qmk_user_activity_view.h"

#include <webserver/session/qmk_screen_in_preparation.h>

int qmk_user_activity_view::CreateAppView(webui::WVBoxLayout* layout) {
  qmk_add_screen_in_preparation(layout, "Actividad usuario");
  return 1;
}
