#include "CanvasTestScreen.h"

#include <webserver/canvas/qmk_imagew_canvas.h>

#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WVBoxLayout.h>

#include <TestPageImages.h>

#include <filesystem>

namespace {

constexpr int kPageWidths[] = {1000, 1600};
constexpr int kPageHeight = 1400;

}  // namespace

std::string CanvasTestScreen::PagePath(const std::string& folder, int number) {
  return folder + "/page" + std::to_string(number) + ".png";
}

// Grey pages at 200 dpi with a black square at (100,100)-(300,300).
bool CanvasTestScreen::WritePages(const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (int number : {1, 2}) {
    cv::Mat page(kPageHeight, kPageWidths[number - 1], CV_8UC3, cv::Scalar(230, 230, 230));
    cv::rectangle(page, cv::Rect(100, 100, 200, 200), cv::Scalar(0, 0, 0), cv::FILLED);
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
  qmk_imagew_canvas* canvases[2] = {};
  for (int number : {1, 2}) {
    auto* canvas = row->addNew<qmk_imagew_canvas>();
    canvas->setObjectName("canvas" + std::to_string(number));
    canvas->setInline(true);
    canvas->resize(webui::WLength(600), webui::WLength(400));
    canvas->SetEditMode(1);
    canvas->SetImage(PagePath(folder_, number), nullptr);
    canvas->AddDataZoneObject(zone_.get(), 0);
    canvas->UpdateView();
    canvases[number - 1] = canvas;
  }
  for (const char* sector : {"5", "3"}) {
    auto* button = buttons->addNew<webui::WPushButton>(std::string("sector ") + sector);
    button->setObjectName(std::string("sector_") + sector);
    qmk_imagew_canvas* first = canvases[0];
    button->clicked().connect([first, sector] { first->ZoomSector(sector); });
  }
  layout->addWidget(std::move(buttons), 0);
  layout->addWidget(std::move(row), 1);
  return 1;
}
