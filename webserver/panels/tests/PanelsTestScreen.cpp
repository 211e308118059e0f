/*
 * Builds the panels' test screen over one loaded batch and shows the effect of a master-key search
 * on it. BuildView loads the batch, creates the controls and hands them to the layout; RunSearch
 * then works on the same batch, and ShowVisible prints which documents remain visible.
 */
#include "PanelsTestScreen.h"

#include "ItagTestControls.h"
#include "TriggerTestControls.h"

#include <webserver/panels/qmk_search_panel.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <masterkey_testdata.h>

PanelsTestScreen::PanelsTestScreen() = default;

PanelsTestScreen::~PanelsTestScreen() = default;

int PanelsTestScreen::BuildView(webui::WVBoxLayout* layout, int) {
  batch_ = std::make_unique<C_Varnex_Batch>(qmk_app::instance()->client(), 0, nullptr);
  if (!batch_->Load(kMasterKeyJob, kMasterKeyBatch, 1, 0, "")) return 0;
  auto box = std::make_unique<webui::WContainerWidget>();
  auto* open = box->addNew<webui::WPushButton>("search by master key");
  open->setObjectName("open_search");
  open->clicked().connect([this] { RunSearch(); });
  result_ = box->addNew<webui::WText>("", webui::TextFormat::Plain);
  result_->setObjectName("search_result");
  visible_ = box->addNew<webui::WText>("", webui::TextFormat::Plain);
  visible_->setObjectName("visible_keys");
  itags_ = std::make_unique<ItagTestControls>();
  // A failure here returns before the layout receives `box`, so no half-built screen is shown.
  if (!itags_->Build(*box)) return 0;
  // Must come before the move below, which empties `box`. The controls get the batch by reference,
  // so it has to stay loaded while they use it.
  triggers_ = std::make_unique<TriggerTestControls>(*batch_, box.get());
  layout->addWidget(std::move(box), 1);
  ShowVisible();
  return 1;
}

// As the workspace runs it from its command.
void PanelsTestScreen::RunSearch() {
  qmk_search_panel search(qmk_loc(*qmk_app::instance(), "Búsquedas por clave maestra"));
  // Only lends the batch; the screen keeps owning it.
  search.openBatch = batch_.get();
  result_->setText(search.ShowDialog() ? "applied" : "closed");
  ShowVisible();
}

// The keys of the visible documents in order, "-" for a document without key.
void PanelsTestScreen::ShowVisible() {
  std::string keys;
  varn_fs& fs = batch_->GetFS();
  for (int d = 0; d < fs.get_item_count(); ++d) {
    if (!fs.get_item(d)->visible) continue;
    const std::string key = batch_->GetDocMasterKey(fs.get_item(d), 0);
    // Three visible documents, the second without a key, read as "A,-,B".
    keys += (keys.empty() ? "" : ",") + (key.empty() ? std::string("-") : key);
  }
  visible_->setText(keys);
}
