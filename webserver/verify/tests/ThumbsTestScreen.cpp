/*
 * Shows the user's fixture batch in a thumbnail strip beside a page view and writes the outcome of
 * each operation into text widgets. BuildView loads the batch, creates the strip on it, adds the
 * buttons and the view, connects the signals and only then fills the strip. Buttons and keys act
 * on the strip or the view and then report; a selected thumbnail comes back through
 * image_selected, which puts its page in the view. The screen owns the batch and the strip, while
 * the view and the texts belong to the widget tree.
 */
#include "ThumbsTestScreen.h"

#include "ThumbsFixture.h"

#include <webserver/canvas/varn_img_view.h>
#include <webserver/session/qmk_app.h>
#include <webserver/verify/WImageThumb.h>
#include <webserver/verify/varn_batch_docs_thumb_big.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/users/qmv_user.h>
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>
#include <webui/WKeyEvent.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <cstdio>

ThumbsTestScreen::ThumbsTestScreen() : app_(*qmk_app::instance()) {}

ThumbsTestScreen::~ThumbsTestScreen() {
  // The strip works on a plain pointer to the batch, so it goes before the batch is checked in.
  // batch_ is null when BuildView never ran.
  strip_.reset();
  if (batch_) batch_->CheckIn();
}

int ThumbsTestScreen::BuildView(webui::WVBoxLayout* layout, int) {
  auto box = std::make_unique<webui::WContainerWidget>();
  webui::WContainerWidget* b = box.get();
  batch_ = std::make_unique<C_Varnex_Batch>(app_.client(), 0, nullptr);
  std::string name = ThumbsFixtureBatch(app_.user().get_username());
  // After a failed load the screen holds only the error text: the strip, the view and the report
  // widgets stay null, and no handler that uses them is connected.
  if (!batch_->Load(kThumbsFixtureJob, name, 0, 0, "")) {
    b->addNew<webui::WText>("load failed: " + batch_->GetLastErrorText(), webui::TextFormat::Plain)
        ->setObjectName("load_error");
    layout->addWidget(std::move(box));
    return 1;
  }
  strip_ = std::make_unique<varn_batch_docs_thumb_big>(batch_.get(), 1.0);
  strip_->window_size = 4;
  strip_->exclusive_click = 1;
  strip_->fixed_columns = 1;

  auto buttons = b->addNew<webui::WContainerWidget>();
  // The name serves as both the caption and the object name. Handlers read the members when
  // clicked, so the zoom buttons can be made before view_ is set.
  auto button = [&](const std::string& name, std::function<void()> action) {
    auto* push = buttons->addNew<webui::WPushButton>(name);
    push->setObjectName(name);
    push->clicked().connect(std::move(action));
  };
  button("next", [this] {
    strip_->SelectNext();
    ReportSelection("next");
  });
  button("previous", [this] {
    strip_->SelectPrevious();
    ReportSelection("previous");
  });
  button("all", [this] {
    strip_->SelectAll();
    ReportSelection("all");
  });
  button("none", [this] {
    strip_->DeSelectAll();
    ReportSelection("none");
  });
  button("toggle", [this] {
    strip_->ToggleSelection();
    ReportSelection("toggle");
  });
  button("zoom_all", [this] {
    view_->ZoomAll();
    ReportView();
  });
  button("zoom_width", [this] {
    view_->ZoomWidth();
    ReportView();
  });
  button("view_state", [this] { ReportView(); });
  // Turns the first selected page; its thumbnail file goes with it and is made again.
  button("rotate", [this] {
    // With nothing selected there is no first page to take, and the report keeps its previous
    // text.
    if (strip_->selected_pages.empty()) return;
    varn_item* page = strip_->selected_pages.front();
    batch_->RotatePage(page, 90, 0, 0);
    // A page may have no thumbnail in the map; it is still turned and reported, only the redraw is
    // skipped.
    auto shown = strip_->ui_thumb.find(page);
    if (shown != strip_->ui_thumb.end()) strip_->UpdateThumbnailImage(shown->second);
    ReportSelection("rotated");
  });
  // The selection follows the outcome here as well, for example "saved: A1".
  button("save", [this] { ReportSelection(batch_->Save("") ? "saved" : "save failed"); });
  report_ = b->addNew<webui::WText>("", webui::TextFormat::Plain);
  report_->setObjectName("report");
  view_state_ = b->addNew<webui::WText>("", webui::TextFormat::Plain);
  view_state_->setObjectName("view_state_text");

  auto work = b->addNew<webui::WContainerWidget>();
  auto row = std::make_unique<webui::WHBoxLayout>();
  auto strip_box = std::make_unique<webui::WContainerWidget>();
  strip_box->resize(170, 820);
  strip_box->setLayout(strip_->CreateView());
  row->addWidget(std::move(strip_box), 0);
  auto view = std::make_unique<varn_img_view>();
  view->setObjectName("page_view");
  view->resize(400, 500);
  // The layout takes ownership of the view; view_ is only a plain pointer for the handlers.
  view_ = row->addWidget(std::move(view), 0);
  work->setLayout(std::move(row));

  // Connected before PopulateView, so a selection raised while the strip fills is not missed.
  strip_->image_selected.connect([this](WImageThumb* thumb) {
    ShowPage(thumb);
    ReportSelection("selected");
  });
  strip_->image_deselected.connect([this](WImageThumb*) { ReportSelection("deselected"); });
  // The page the menu was opened on comes before the colon and the selection after it, as in "menu
  // B1: A1".
  strip_->image_menu.connect([this](WImageThumb* thumb, webui::WMouseEvent) {
    ReportSelection("menu " + thumb->page->get_FieldValue(kThumbsLabel, "?"));
  });
  app_.globalKeyWentDown().connect([this](const webui::WKeyEvent& event) {
    if (event.key() == webui::Key::PageDown) strip_->SelectNext();
    if (event.key() == webui::Key::PageUp) strip_->SelectPrevious();
    // Reporting comes after the move, so "key" replaces a text that image_selected may have
    // written during it.
    if (event.key() == webui::Key::PageDown || event.key() == webui::Key::PageUp) ReportSelection("key");
  });
  // Stretch 0: the session's page root has no height of its own for a stretching screen.
  layout->addWidget(std::move(box), 0);
  strip_->PopulateView();
  return 1;
}

void ThumbsTestScreen::ShowPage(WImageThumb* thumb) {
  view_->SetImage(thumb->page->get_ImageFile());
  // Each newly shown page starts at full width, whatever zoom the buttons had set before.
  view_->ZoomWidth();
}

// "<what>: <labels of the selection list>".
void ThumbsTestScreen::ReportSelection(const std::string& what) {
  // With A1 and B2 selected, "toggle" gives "toggle: A1 B2"; an empty selection leaves just
  // "toggle:".
  std::string text = what + ":";
  for (varn_item* page : strip_->selected_pages) text += " " + page->get_FieldValue(kThumbsLabel, "?");
  report_->setText(text);
}

void ThumbsTestScreen::ReportView() {
  char text[160];
  std::snprintf(text, sizeof text, "zoom=%.4f view=%.0fx%.0f image=%dx%d", view_->zoom, view_->view_width,
                view_->view_height, view_->image.cols, view_->image.rows);
  view_state_->setText(text);
}
