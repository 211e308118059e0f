#include "qmk_dashboard_app.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_screen_in_preparation.h>

#include <core/log/CNFLogAv.h>
#include <webui/WContainerWidget.h>
#include <webui/WMouseEvent.h>
#include <webui/WPushButton.h>
#include <webui/WTimer.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

}  // namespace

qmk_dashboard_app::qmk_dashboard_app() = default;

qmk_dashboard_app::~qmk_dashboard_app() = default;

int qmk_dashboard_app::CreateAppView(webui::WVBoxLayout* layout) {
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::CreateAppView");
  webui::WContainerWidget* view = qmk_add_screen_in_preparation(layout, "Pizarra");
  btn_refresh = view->addNew<webui::WPushButton>("Refresh");
  btn_refresh->setObjectName("qmk_dashboard_refresh");
  btn_refresh->setIcon("qmv/icons_o/24x24/refresh.png");
  btn_refresh->setToolTip(qmk_loc_current("Refrescar pizarra"));
  btn_refresh->setStyleClass("pull-right");
  btn_refresh->clicked().connect([this] { handle_refresh_clicked(); });
  refresh_timer_ = std::make_unique<webui::WTimer>();
  return 1;
}

void qmk_dashboard_app::handle_refresh_timer() {
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::handle_refresh_timer");
  if (refresh_timer_) refresh_timer_->stop();
  ReloadCounters();
}

void qmk_dashboard_app::RefreshBatchLists() {
  if (btn_refresh) btn_refresh->clicked().emit(webui::WMouseEvent());
  handle_refresh_timer();
}

void qmk_dashboard_app::handle_refresh_clicked() { ReloadCounters(); }

// The option tiles and their counters come with the page's contents; there is nothing to
// reload before them.
void qmk_dashboard_app::ReloadCounters() {}
