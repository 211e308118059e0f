#include "qmk_datatemplates.h"

#include <webserver/session/qmk_screen_in_preparation.h>

int qmk_datatemplates::CreateAppView(webui::WVBoxLayout* layout) {
  qmk_add_screen_in_preparation(layout, "Plantillas");
  return 1;
}
