#include "qmk_pre_class.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_screen_in_preparation.h>

#include <core/log/CNFLogAv.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

const char* ModeTitle(int mode) {
  switch (mode) {
    case 1:
      return "Preclasificación";
    case 2:
      return "Posclasificación";
    default:
      return "Crear lote";
  }
}

}  // namespace

bool qmk_pre_class::HoldsBatchRequest(const std::string& job_text, const std::string& batch_name,
                                      const std::string& batch_config_path) {
  return !job_text.empty() || !batch_name.empty() || !batch_config_path.empty();
}

int qmk_pre_class::CreateAppView(webui::WVBoxLayout* layout, int mode) {
  CNFLogAv log(kTraceModule, "qmk_pre_class::CreateAppView");
  const qmk_app* app = qmk_app::instance();
  if (!app || !HoldsBatchRequest(app->batch_job_text, app->open_batch.batch(), app->open_batch.config_path())) return 0;
  mode_ = mode;
  qmk_add_screen_in_preparation(layout, ModeTitle(mode));
  return 1;
}
