#include "qmk_indexview_app.h"

#include "varn_document_filter.h"

#include <webserver/session/qmk_app.h>

#include <core/CNFLogAv.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/db/varn_ids.h>
#include <core/qmv_user.h>
#include <webui/WTimer.h>

#include <charconv>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

std::string ZoomZonesParam() {
  qmk_app* app = qmk_app::instance();
  if (!app || !app->has_user()) return "1";
  std::string value;
  app->user().get_param("qmk_indexview_app_zoomzones", value, "1");
  return value;
}

}  // namespace

qmk_indexview_app::qmk_indexview_app() : open_timer_(true) {
  CNFLogAv log(kTraceModule, "qmk_indexview_app::qmk_indexview_app");
  zoom_zones_ = ZoomZonesFromParam(ZoomZonesParam());
  constructing_ = 1;
  timer_buttons_ = std::make_unique<webui::WTimer>();
  timer_buttons_->timeout().connect([this] { handle_action_buttons_timer(); });
  timer_next_document_ = std::make_unique<webui::WTimer>();
  timer_next_document_->setInterval(std::chrono::milliseconds(100));
  timer_next_document_->timeout().connect([this] { handle_set_new_document(); });
  timer_thumbload_ = std::make_unique<webui::WTimer>();
  timer_thumbload_->setInterval(std::chrono::milliseconds(250));
  timer_thumbload_->setSingleShot(true);
  timer_thumbload_->timeout().connect([this] { handle_thumbload_first(); });
}

qmk_indexview_app::~qmk_indexview_app() = default;

int qmk_indexview_app::ZoomZonesFromParam(const std::string& value) {
  // As an integer conversion of the leading digits: "2x" is 2, "x" is 0.
  int number = 0;
  const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
  if (result.ec != std::errc() || number < 1 || number > 2) return 1;
  return number;
}

// The workspace's view is not built in this program yet: refusing lets the dispatcher
// delete the controller.
bool qmk_indexview_app::CreateAppView(webui::WVBoxLayout*, int mode) {
  CNFLogAv log(kTraceModule, "qmk_indexview_app::CreateAppView");
  mode_ = mode;
  return false;
}

void qmk_indexview_app::handle_SetFiltersDocId(const std::string& document_id) {
  if (!batch_) return;
  varn_show_only_documents(batch_->GetFS(), [&](const varn_item& document) {
    return varn_compare_ids(document.get_guid(), document_id) != 0;
  });
  ShowFilteredBatch();
}

void qmk_indexview_app::handle_SetFiltersDocType(const std::string& type_id) {
  if (!batch_) return;
  varn_show_only_documents(batch_->GetFS(), [&](const varn_item& document) {
    return document.get_FieldValue("shared_type_id") == type_id;
  });
  ShowFilteredBatch();
}

// The custom action buttons, the strip and the grid come with the workspace's view; until
// then the timers that serve them have nothing to do.
void qmk_indexview_app::handle_action_buttons_timer() {}

void qmk_indexview_app::handle_set_new_document() { timer_next_document_->stop(); }

void qmk_indexview_app::handle_thumbload_first() {}

void qmk_indexview_app::ShowFilteredBatch() {}
