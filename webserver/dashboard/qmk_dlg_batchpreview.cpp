/*
 * Loads a batch into memory and shows its documents in a grid beside a page canvas, in a modal
 * dialog. ShowDialog drives everything: it locates the batch, loads it, builds body and footer,
 * then blocks in exec(). The order matters, since the grid is built on the loaded batch and the
 * selection handler needs both the batch and the canvas.
 */
#include "qmk_dlg_batchpreview.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_open_batch.h>
#include <webserver/session/qmk_progress_scope.h>
#include <webserver/verify/qmk_batch_tableview.h>

#include <common/PathUtils.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/job/C_Varnex_Job.h>
#include <webui/HtmlEscape.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WVBoxLayout.h>

qmk_dlg_batchpreview::qmk_dlg_batchpreview(const std::string& title) : webui::WDialog(title) {
  setObjectName("batchpreview_dialog");
  resize(webui::WLength(85, webui::LengthUnit::Percentage), webui::WLength(90, webui::LengthUnit::Percentage));
}

// The widgets go with the dialog; the grid's slots go with it too.
qmk_dlg_batchpreview::~qmk_dlg_batchpreview() = default;

// Without a session the text comes back untranslated.
std::string qmk_dlg_batchpreview::Loc(const std::string& text) const {
  qmk_app* app = qmk_app::instance();
  return app ? qmk_loc(*app, text) : text;
}

bool qmk_dlg_batchpreview::ShowDialog(const std::string& job_key, const std::string& batch_name) {
  qmk_app* app = qmk_app::instance();
  if (!app) return false;
  // The locator takes job and batch as one string: job key "J" and batch "B" give "J\B".
  const qmk_open_batch located = qmk_open_batch::Locate(job_key + "\\" + batch_name, app->client());
  if (located.config_path().empty()) return false;
  // The locator returns the path of the batch's configuration file, while the loader wants the
  // folder that holds it.
  if (!LoadBatch(GetFolderPart(located.config_path()))) {
    webui::WMessageBox::show(Loc("Atención"), webui::escapeHtml(Loc("No se puede abrir el lote")),
                             webui::StandardButton::Ok);
    return false;
  }
  BuildBody();
  BuildFooter();
  return exec() == webui::DialogCode::Accepted;
}

// Under the session's progress dialog, which never outlives the load.
bool qmk_dlg_batchpreview::LoadBatch(const std::string& folder) {
  qmk_app& app = *qmk_app::instance();
  // The scope ends with this method, so the progress dialog is gone before ShowDialog puts up its
  // error message or the preview itself.
  qmk_progress_scope progress(app, Loc("Progreso"), Loc("Cargando lote"));
  progress.attach(10);
  batch_ = std::make_unique<C_Varnex_Batch>(app.client(), 0);
  return batch_->LoadFromDir(folder) != 0;
}

void qmk_dlg_batchpreview::BuildBody() {
  // The grid keeps a plain pointer to the batch. batch_ is declared before table_ in the class, so
  // the grid is destroyed first; keep that order.
  table_ = std::make_unique<qmk_batch_tableview>(batch_.get());
  auto grid = std::make_unique<webui::WContainerWidget>();
  grid->setObjectName("batchpreview_grid");
  grid->setLayout(table_->CreateView(0));
  table_->PopulateBatch();
  auto canvas = std::make_unique<qmk_imagew_canvas>();
  // Out of sight, keeping its room, until a document is chosen: an empty canvas has nothing
  // to show but its waiting marks.
  canvas->addStyleClass("invisible");
  auto box = std::make_unique<webui::WHBoxLayout>();
  box->addWidget(std::move(grid), 0);
  // The layout takes the canvas over, and the pointer it returns stays in canvas_ for the
  // selection handler. The stretch of 1 gives the canvas the spare width.
  canvas_ = box->addWidget(std::move(canvas), 1);
  box->setResizable(0, true, webui::WLength(70, webui::LengthUnit::Percentage));
  contents()->setLayout(std::move(box));
  // Connected last, once the grid is filled and canvas_ is set.
  table_->document_selected().connect([this](varn_item* document) { handle_ondocument_selected(document); });
}

void qmk_dlg_batchpreview::BuildFooter() {
  auto ok = std::make_unique<webui::WPushButton>(Loc("Aceptar"));
  ok->setObjectName("batchpreview_ok");
  ok->setIcon("qmv/icons_o/24x24/ok.png");
  footer()->addWidget(std::move(ok))->clicked().connect(bindSafe([this] { accept(); }));
  auto cancel = std::make_unique<webui::WPushButton>(Loc("Cancelar"));
  cancel->setObjectName("batchpreview_cancel");
  cancel->setIcon("qmv/icons_o/24x24/delete.png");
  footer()->addWidget(std::move(cancel))->clicked().connect(bindSafe([this] { reject(); }));
}

void qmk_dlg_batchpreview::handle_ondocument_selected(varn_item* document) {
  if (!canvas_ || !document) return;
  canvas_->removeStyleClass("invisible");
  // Item 0 of the document is its first page; the batch goes along with it to the canvas.
  canvas_->SetPage(document->get_item(0), batch_.get());
}
