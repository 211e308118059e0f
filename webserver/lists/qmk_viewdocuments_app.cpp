#include "qmk_viewdocuments_app.h"

#include <webserver/session/qmk_screen_in_preparation.h>

int qmk_viewdocuments_app::CreateAppView(webui::WVBoxLayout* layout) {
  qmk_add_screen_in_preparation(layout, "Documentos");
  return 1;
}
