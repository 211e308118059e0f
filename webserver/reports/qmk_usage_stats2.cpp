#include "qmk_usage_stats2.h"

#include <webserver/session/qmk_screen_in_preparation.h>

int qmk_usage_stats2::CreateAppView(webui::WVBoxLayout* layout) {
  qmk_add_screen_in_preparation(layout, "Informes");
  return 1;
}
