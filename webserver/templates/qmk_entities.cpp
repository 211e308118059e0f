#include "qmk_entities.h"

#include <webserver/session/qmk_screen_in_preparation.h>

int qmk_entities::CreateAppView(webui::WVBoxLayout* layout) {
  qmk_add_screen_in_preparation(layout, "Entidades");
  return 1;
}
