#include "qmk_viewjobs_app.h"

#include <webserver/session/qmk_screen_in_preparation.h>

int qmk_viewjobs_app::CreateAppView(webui::WVBoxLayout* layout) {
  qmk_add_screen_in_preparation(layout, "Trabajos");
  return 1;
}
