/*
 * Shows statistics of one job in a single table whose content is swapped by toolbar buttons.
 * CreateLayoutView ties each button to a function that refills the shared table for the stored job
 * id, then loads the activity log as the first content. The table object lives in this class while
 * its view goes into the layout, so this object has to stay alive as long as the buttons can be
 * clicked.
 */
#include "qmk_jobcfg_stats.h"

#include <webserver/admin/varn_UsrActivity_Table.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/log/CNFLogAv.h>

#include <webui/WPushButton.h>
#include <webui/WTableView.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <functional>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

}  // namespace

qmk_jobcfg_stats::qmk_jobcfg_stats(const std::string& job_id) : job_id(job_id) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_stats::qmk_jobcfg_stats");
}

qmk_jobcfg_stats::~qmk_jobcfg_stats() { CNFLogAv log(kTraceModule, "qmk_jobcfg_stats::~qmk_jobcfg_stats"); }

std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_stats::CreateLayoutView() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_stats::CreateLayoutView");
  qmk_app& app = *qmk_app::instance();
  auto layout = std::make_unique<webui::WVBoxLayout>();
  auto toolbar = std::make_unique<webui::WToolBar>();
  toolbar->setObjectName("jobcfg_stats_toolbar");
  struct Button {
    const char* name;
    const char* caption;
    const char* icon;
    const char* tooltip;
    std::function<void()> show;
  };
  // The lambdas capture this and read table when a button is clicked, which is why they can be
  // written before the table is created further down.
  const Button buttons[] = {
      {"jobcfg_stats_by_state", "Contadores por estado", "qmv/icons_o/16x16/box_open.png",
       "Estado de los documentos por trabajo", [this] { table->PopulateJobStatusCounters(job_id); }},
      {"jobcfg_stats_by_batch", "Contadores por lote/estado", "qmv/icons_o/16x16/box_open.png",
       "Estado de los documentos por lote", [this] { table->PopulateJobBatchStatusCounters(job_id); }},
      {"jobcfg_stats_activity", "Log de actividad", "qmv/icons_o/16x16/text_tree.png", "Log de actividad",
       [this] { ShowActivity(); }},
  };
  for (const Button& button : buttons) {
    auto push = std::make_unique<webui::WPushButton>(qmk_loc(app, button.caption));
    push->setObjectName(button.name);
    push->setIcon(webui::WLink(button.icon));
    push->setToolTip(qmk_loc(app, button.tooltip));
    push->clicked().connect(button.show);
    toolbar->addButton(std::move(push));
  }
  table = std::make_unique<varn_UsrActivity_Table>();
  layout->addWidget(std::move(toolbar), 0);
  layout->addWidget(table->CreateView(), 1);
  // Has to follow the creation of the table, because ShowActivity dereferences it and the pointer
  // is null until then.
  ShowActivity();
  return layout;
}

void qmk_jobcfg_stats::ShowActivity() { table->Populate("", job_id, ""); }
