#include "qmk_viewbatches_app.h"

#include <webserver/session/qmk_screen_in_preparation.h>

int qmk_viewbatches_app::CreateAppView(webui::WVBoxLayout* layout) {
  qmk_add_screen_in_preparation(layout, "Lotes");
  return 1;
}
