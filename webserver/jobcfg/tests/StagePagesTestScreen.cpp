/*
 * Puts two buttons above an area and, at a click, builds the chosen page there through the job
 * page table. The screen holds the page object while the area's layout holds its view, so Show
 * replaces both together.
 */
#include "StagePagesTestScreen.h"

#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WVBoxLayout.h>

StagePagesTestScreen::StagePagesTestScreen(std::string job_key) : job_key_(std::move(job_key)) {}

StagePagesTestScreen::~StagePagesTestScreen() = default;

int StagePagesTestScreen::BuildView(webui::WVBoxLayout* layout, int) {
  auto buttons = std::make_unique<webui::WContainerWidget>();
  for (const auto& [name, item] : {std::pair<const char*, int>{"pre", varn_jobscfg_tree::preclas},
                                   std::pair<const char*, int>{"post", varn_jobscfg_tree::postclas}}) {
    auto* button = buttons->addNew<webui::WPushButton>(name);
    button->setObjectName(name);
    // The init capture copies the value: before C++20 a lambda could not capture a structured
    // binding directly.
    button->clicked().connect([this, item = item](const webui::WMouseEvent&) { Show(item); });
  }
  layout->addWidget(std::move(buttons), 0);
  auto area = std::make_unique<webui::WContainerWidget>();
  area->setObjectName("stage_area");
  area_layout_ = area->setLayout(std::make_unique<webui::WVBoxLayout>());
  area_ = layout->addWidget(std::move(area), 1);
  return 1;
}

void StagePagesTestScreen::Show(int item) {
  // The old view leaves the area before the assignment to page_ destroys the page object that made
  // it.
  if (shown_) area_->removeWidget(shown_);
  page_ = qmk_create_jobcfg_page(item, {nullptr, job_key_, ""});
  auto holder = std::make_unique<webui::WContainerWidget>();
  holder->setObjectName("jobs_page_area");
  holder->setLayout(page_->CreateLayoutView());
  // The page area takes the screen's space, as the job list gives it.
  shown_ = area_layout_->addWidget(std::move(holder), 1);
}
