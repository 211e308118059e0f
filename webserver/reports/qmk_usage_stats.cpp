#include "qmk_usage_stats.h"

#include <webserver/session/qmk_screen_in_preparation.h>

int qmk_usage_stats::CreateAppView(webui::WVBoxLayout* layout) {
  qmk_add_screen_in_preparation(layout, "Estadísticas de uso");
  return 1;
}
