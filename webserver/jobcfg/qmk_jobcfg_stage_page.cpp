/*
 * Builds an information page from a set of fixed texts handed in by a derived class.
 * CreateLayoutView stacks a heading, a ticked box and an explanation, then wraps them in the
 * shared page layout.
 */
#include "qmk_jobcfg_stage_page.h"

#include "qmk_jobcfg_frame.h"

#include <core/log/CNFLogAv.h>

#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr int kPageWidth = 500;

}  // namespace

// Copying texts copies only its pointers, so the strings behind them must outlive the page object.
qmk_jobcfg_stage_page::qmk_jobcfg_stage_page(std::string class_name, const Texts& texts)
    : class_name_(std::move(class_name)), texts_(texts) {
  CNFLogAv log(kTraceModule, class_name_ + "::" + class_name_);
}

qmk_jobcfg_stage_page::~qmk_jobcfg_stage_page() { CNFLogAv log(kTraceModule, class_name_ + "::~" + class_name_); }

std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_stage_page::CreateLayoutView() {
  CNFLogAv log(kTraceModule, class_name_ + "::CreateLayoutView");
  auto page = std::make_unique<webui::WContainerWidget>();
  page->setObjectName(texts_.name);
  page->addWidget(qmk_jobcfg_heading(texts_.icon, texts_.title));
  auto* box = page->addNew<webui::WCheckBox>(texts_.caption);
  box->setObjectName(std::string(texts_.name) + "_stage");
  box->setInline(false);
  // No handler is connected to the box, so unticking it has no effect beyond the display.
  box->setChecked(true);
  page->addNew<webui::WText>(texts_.explanation, webui::TextFormat::Plain);
  return qmk_jobcfg_page_layout(std::move(page), kPageWidth);
}
