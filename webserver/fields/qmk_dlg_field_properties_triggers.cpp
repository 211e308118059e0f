// The linked-triggers page: each trigger the zone is linked to, with its state on the page on
// screen, and unlinking.

#include "qmk_dlg_field_properties.h"

#include <webserver/dialogs/qmk_loc_current.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/log/CNFLogAv.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>

namespace {

// Lists the triggers linked to the zone, one per row under a header, and lets the user unlink
// each. A row's state comes from the job, which tells whether the trigger exists, and from the
// page on screen, which tells whether it was found. Unlinking rewrites the "linkedtriggers"
// property and marks the row in place instead of rebuilding the table.
constexpr const char* kIcons = "qmv/icons_o/16x16/";

// Clears the cell first, so a second call replaces the text. Plain format keeps trigger names from
// being taken as markup.
void SetText(webui::WTableCell* cell, const std::string& text) {
  cell->clear();
  cell->addNew<webui::WText>(text, webui::TextFormat::Plain);
}

webui::WPushButton* AddIconButton(webui::WTableCell* cell, const char* icon, const std::string& tooltip) {
  auto* button = cell->addNew<webui::WPushButton>("");
  button->setIcon(webui::WLink(std::string(kIcons) + icon));
  button->setStyleClass("btn-light btn-sm");
  if (!tooltip.empty()) button->setToolTip(tooltip);
  return button;
}

}  // namespace

std::unique_ptr<webui::WContainerWidget> qmk_dlg_field_properties::BuildTriggersPage() {
  auto page = std::make_unique<webui::WContainerWidget>();
  page->resize(webui::WLength(400), webui::WLength(400));
  page->setObjectName("field_page_triggers");
  triggers_ = page->addNew<webui::WTable>();
  triggers_->setStyleClass("table form-inline table-bordered table-hover table-condensed");
  triggers_->setObjectName("field_triggers");
  triggers_->setHeaderCount(1);
  const char* headers[] = {"Trigger Name", "Result", "Action"};
  for (int c = 0; c < 3; ++c) SetText(triggers_->elementAt(0, c), headers[c]);
  // The states are the page's on screen as it is now.
  varn_item* page_item = document->get_item(current_page - 1);
  const std::vector<std::string> names = datafield->LinkedTriggerNames();
  for (size_t i = 0; i < names.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const std::string& name = names[i];
    // Without a job no trigger can be looked up, and each row then says "Unknown trigger".
    const bool known = batch->GetJob() && batch->GetJob()->FindTrigger(name, doctype, nullptr);
    // The default "0" makes a page with no stored state count as not found, as does a missing
    // page.
    const bool found = page_item && page_item->get_FieldValue("trigger_stat_" + name, "0") != "0";
    SetText(triggers_->elementAt(row, 0), name);
    SetText(triggers_->elementAt(row, 1), !known ? "Unknown trigger" : found ? "Found" : "Not Found");
    triggers_->rowAt(row)->addStyleClass(!known ? "danger" : found ? "success" : "warning");
    webui::WTableCell* actions = triggers_->elementAt(row, 2);
    auto* unlink = AddIconButton(actions, "link_broken.png", qmk_loc_current("Desvincular trigger"));
    unlink->setObjectName("field_unlink_" + std::to_string(row));
    // The name is captured by copy because the list it comes from is gone by the time of the
    // click.
    unlink->clicked().connect([this, name, unlink, row] { Unlink(name, unlink, row); });
    AddIconButton(actions, "gearwheel.png", "")->disable();
  }
  return page;
}

// The row stays in the table, so the row numbers held by the other buttons remain right.
void qmk_dlg_field_properties::Unlink(const std::string& name, webui::WPushButton* button, int row) {
  CNFLogAv log("varn_qmv.exe", "qmk_dlg_field_properties::handle_unlink_trigger");
  std::string kept;
  // Rebuilds the list without the name: "A|B|C" without "B" gives "A|C". A name linked twice is
  // dropped both times, and removing the last one leaves an empty text.
  for (const std::string& linked : datafield->LinkedTriggerNames())
    if (linked != name) kept += (kept.empty() ? "" : "|") + linked;
  button->disable();
  button->setIcon(webui::WLink(std::string(kIcons) + "delete.png"));
  SetText(triggers_->elementAt(row, 1), "Unlinked");
  // The row may carry either style, depending on the state found when the page was built, so both
  // are removed before "danger" is added.
  triggers_->rowAt(row)->removeStyleClass("success");
  triggers_->rowAt(row)->removeStyleClass("warning");
  triggers_->rowAt(row)->addStyleClass("danger");
  SetProperty("linkedtriggers", kept);
  ShowPageChoice();
}
