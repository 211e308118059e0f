/*
 * Shows two canvases over generated pages, with buttons that drive the first one and a text that
 * lists the signals it emits. WritePages must have filled the folder before BuildView loads the
 * images. BuildView places one zone on both canvases, then gives the first a batch, a document and
 * a linkable table module. The signal handlers all report through Note, so the text grows in the
 * order things happen.
 */
#include "CanvasTestScreen.h"

#include <webserver/canvas/qmk_imagew_canvas.h>

#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/C_LinkedModule.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <TestPageImages.h>

#include <cstdio>
#include <filesystem>

namespace {

// Indexed by page number less one: page 1 is 1000 pixels wide and page 2 is 1600.
constexpr int kPageWidths[] = {1000, 1600};
constexpr int kPageHeight = 1400;

}  // namespace

// WritePages and BuildView both take their file names from here, with numbers starting at 1, so
// the two cannot drift apart.
std::string CanvasTestScreen::PagePath(const std::string& folder, int number) {
  return folder + "/page" + std::to_string(number) + ".png";
}

// Grey pages at 200 dpi with a black square at (100,100)-(300,300).
bool CanvasTestScreen::WritePages(const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (int number : {1, 2}) {
    // OpenCV takes rows before columns, so the height comes first.
    cv::Mat page(kPageHeight, kPageWidths[number - 1], CV_8UC3, cv::Scalar(230, 230, 230));
    cv::rectangle(page, cv::Rect(100, 100, 200, 200), cv::Scalar(0, 0, 0), cv::FILLED);
    // Stops at the first page that cannot be written; a page written before it stays in the
    // folder.
    if (!WriteTestPng(PagePath(folder, number), page, 200)) return false;
  }
  return true;
}

CanvasTestScreen::CanvasTestScreen(std::string folder) : folder_(std::move(folder)) {}

CanvasTestScreen::~CanvasTestScreen() = default;

int CanvasTestScreen::BuildView(webui::WVBoxLayout* layout, int) {
  // 25.4 mm is 200 pixels at 200 dpi: the zone covers (200,400)-(600,600).
  zone_ = std::make_unique<C_Varnex_Shared_Type_DataField>();
  zone_->guid = "ZONE-1";
  zone_->datafield = "Importe";
  zone_->has_zone = 1;
  zone_->left = 25.4f, zone_->top = 50.8f, zone_->right = 76.2f, zone_->bottom = 76.2f;

  auto buttons = std::make_unique<webui::WContainerWidget>();
  auto row = std::make_unique<webui::WContainerWidget>();
  // The row container owns the canvases; this array only lends them to the wiring below.
  qmk_imagew_canvas* canvases[2] = {};
  for (int number : {1, 2}) {
    auto* canvas = row->addNew<qmk_imagew_canvas>();
    canvas->setObjectName("canvas" + std::to_string(number));
    canvas->setInline(true);
    canvas->resize(webui::WLength(600), webui::WLength(400));
    canvas->SetEditMode(1);
    canvas->SetImage(PagePath(folder_, number), nullptr);
    // Both canvases receive the same zone object, which is why the screen keeps it as a member
    // rather than a local.
    canvas->AddDataZoneObject(zone_.get(), 0);
    canvas->UpdateView();
    canvases[number - 1] = canvas;
  }
  for (const char* sector : {"5", "3"}) {
    auto* button = buttons->addNew<webui::WPushButton>(std::string("sector ") + sector);
    button->setObjectName(std::string("sector_") + sector);
    // The handler outlives this function, so it captures a copy of the pointer and not the local
    // array.
    qmk_imagew_canvas* first = canvases[0];
    button->clicked().connect([first, sector] { first->ZoomSector(sector); });
  }
  // Only the first canvas gets a batch and a document; the second shows just its page and the
  // zone.
  ShowOnBatch(canvases[0]);
  AddModeButtons(buttons.get(), canvases[0]);
  auto signals = std::make_unique<webui::WText>("", webui::TextFormat::Plain);
  signals->setObjectName("signals");
  // Taken before the widget is moved into the layout, and before ListSignals connects handlers,
  // because Note writes through this pointer.
  signals_ = signals.get();
  ListSignals(canvases[0]);
  layout->addWidget(std::move(buttons), 0);
  layout->addWidget(std::move(row), 1);
  layout->addWidget(std::move(signals), 0);
  return 1;
}

// The first canvas's page as a page of a batch of an empty job, its zone a field of the
// document type, with a value in the document for the tooltips.
void CanvasTestScreen::ShowOnBatch(qmk_imagew_canvas* canvas) {
  auto* session = dynamic_cast<qmk_app*>(webui::WApplication::instance());
  // Outside a qmk_app session the cast gives null and the canvas stays without batch, document and
  // type.
  if (!session) return;
  // The job comes first because the batch is built with a pointer to it. The screen owns these
  // objects and lends the canvas raw pointers, so they have to outlast its use of them.
  job_ = std::make_unique<C_Varnex_Job>(session->client());
  batch_ = std::make_unique<C_Varnex_Batch>(session->client(), 0, job_.get());
  type_ = std::make_unique<C_Varnex_Shared_Type>(session->client());
  C_Varnex_Shared_Type_DataField* field = type_->AddField(zone_->datafield);
  *field = *zone_;
  // Set after the whole zone is copied in, since the copy would overwrite it with the zone's own
  // rule.
  field->page_rule = kPageRuleAny;
  document_ = std::make_unique<varn_item>(nullptr, varn_item::document, "DOC-1");
  // The tags make it visible whether the popup shows values as plain text. At 19 characters the
  // value is under the limit of 40, so it is not shortened.
  document_->set_FieldValue("Importe", "1.234,56 <b>EUR</b>");
  canvas->batch = batch_.get();
  canvas->document = document_.get();
  canvas->SetDocumentType(type_.get());
  canvas->UpdateObjectsView();
}

void CanvasTestScreen::AddModeButtons(webui::WContainerWidget* buttons, qmk_imagew_canvas* canvas) {
  auto* link = buttons->addNew<webui::WPushButton>("link module");
  link->setObjectName("link_module");
  link->clicked().connect([this, canvas] {
    // Tested at the click, since the bridge may not exist when the buttons are made.
    if (!canvas->viewer_bridge) return Note("no viewer bridge");
    module_.LinkTo(*canvas->viewer_bridge);
    // The module has to be linked before this check can find it, and the view is refreshed
    // afterwards so that it can take in the table.
    if (C_LinkedModule* module = canvas->CheckViewerObjectLink()) Note("linked " + module->name);
    canvas->UpdateObjectsView();
  });
  for (int mode : {1, 2, 3, 6, 13, 101, 107}) {
    auto* button = buttons->addNew<webui::WPushButton>("mode " + std::to_string(mode));
    button->setObjectName("mode_" + std::to_string(mode));
    button->clicked().connect([canvas, mode] { canvas->SetCursorMode(mode); });
  }
  auto* target = buttons->addNew<webui::WPushButton>("target");
  target->setObjectName("target");
  // "ZONE-1" must stay equal to the guid given to the zone in BuildView.
  target->clicked().connect([canvas] { canvas->SetZoneToolTarget("ZONE-1", "Importe", "Importe total"); });
  for (int flag : {0, 1}) {
    auto* button = buttons->addNew<webui::WPushButton>(std::string("edit ") + (flag ? "on" : "off"));
    button->setObjectName(flag ? "edit_on" : "edit_off");
    button->clicked().connect([canvas, flag] {
      canvas->SetEditMode(flag);
      canvas->UpdateView();
    });
  }
}

// Keeps the full text and sets it again each time, so earlier lines remain. It needs signals_,
// which BuildView sets.
void CanvasTestScreen::Note(const std::string& line) {
  signal_lines_ += line + "\n";
  signals_->setText(signal_lines_);
}

void CanvasTestScreen::ListSignals(qmk_imagew_canvas* canvas) {
  // Rounds to one decimal, so 12.34 is listed as "12.3". The handlers capture this helper by value
  // because they run long after ListSignals has returned.
  const auto number = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return std::string(text);
  };
  canvas->OnMouseAreaSelected.connect([this, number](double l, double t, double r, double b) {
    Note("area " + number(l) + "," + number(t) + "," + number(r) + "," + number(b));
  });
  canvas->OnMouseSelLeftClick.connect(
      [this, number](double x, double y) { Note("click " + number(x) + "," + number(y)); });
  canvas->OnObjectProperties.connect(
      [this](varn_obj_types, std::string owner, std::string code) { Note("properties " + owner + " " + code); });
  // The mode is listed as its number, so mode 13 reads "cursor 13".
  canvas->OnCursorChanged.connect(
      [this](qmk_imagew_canvas::mouseMode mode) { Note("cursor " + std::to_string(mode)); });
  canvas->OnRightMenuPopup.connect([this](webui::WPopupMenu*) { Note("right menu"); });
  canvas->OnOCRZoneSelect.connect([this](C_Varnex_Shared_Type_DataField* field) { Note("zone " + field->datafield); });
  canvas->OnXGridChanged.connect([this] { Note("table changed"); });
}
