/*
 * Shows the job's triggers as a tree of groups, with the name in the first column and the id in
 * the second, and passes a clicked trigger to the owner. create_view makes the model and the tree,
 * so it has to run before set_current, which stores the batch and document and has PopulateItem
 * clear and refill the model. SetDocumentType only stores the type, so it takes effect at the next
 * refill. A click is traced back to its trigger by the row's text, not by its id.
 */
#include "qmk_trigger_panel.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/verify/qmk_indexview_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/log/CNFLogAv.h>
#include <webui/WContainerWidget.h>
#include <webui/WScrollArea.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTreeView.h>
#include <webui/WVBoxLayout.h>

#include <cstdio>

namespace {

constexpr const char* kModule = "varn_qmv.exe";
constexpr const char* kIconFolder = "qmv/icons_o/16x16/";

std::string Loc(const std::string& text) { return qmk_loc(*qmk_app::instance(), text); }

// The trigger belongs to the type: marked owned by it.
bool OwnedBy(const C_Varnex_Shared_OCR_Trigger& trigger, const C_Varnex_Shared_Type& type) {
  // A matching guid is not enough; the owned flag must also be 1.
  return trigger.trigger_doctype_owned == 1 && varn_compare_ids(trigger.trigger_doctype_guid, type.GetGuid());
}

}  // namespace

qmk_trigger_panel::qmk_trigger_panel() : qmk_side_panel("qmk_trigger_panel") {
  CNFLogAv log(kModule, "qmk_trigger_panel::qmk_trigger_panel", 0);
}

qmk_trigger_panel::~qmk_trigger_panel() { CNFLogAv log(kModule, "qmk_trigger_panel::~qmk_trigger_panel", 0); }

std::unique_ptr<webui::WContainerWidget> qmk_trigger_panel::create_view() {
  CNFLogAv log(kModule, "qmk_trigger_panel::create_view", 0);
  auto view = std::make_unique<webui::WContainerWidget>();
  view->setObjectName("qmk_trigger_panel");
  auto* layout = view->setLayout(std::make_unique<webui::WVBoxLayout>());
  auto scroll = std::make_unique<webui::WScrollArea>();
  scroll->resize(webui::WLength(100, webui::LengthUnit::Percentage),
                 webui::WLength(100, webui::LengthUnit::Percentage));
  // Shared by the panel and the tree, so later refills through the member reach the rows on
  // screen.
  model = std::make_shared<webui::WStandardItemModel>();
  auto view_tree = std::make_unique<webui::WTreeView>();
  view_tree->setObjectName("qmk_trigger_tree");
  view_tree->setModel(model);
  // The plain pointer is taken before the move below, which leaves `view_tree` null.
  tree = view_tree.get();
  scroll->setWidget(std::move(view_tree));
  layout->addWidget(std::move(scroll), 1);
  return view;
}

void qmk_trigger_panel::SetDocumentType(C_Varnex_Shared_Type* type, varn_item*) { documentType = type; }

int qmk_trigger_panel::set_current(qmk_indexview_app* new_owner, const std::string& field_name,
                                   C_Varnex_Batch* new_batch, varn_item* new_document, varn_item* new_page) {
  CNFLogAv log(kModule, "qmk_trigger_panel::set_current", 0);
  // Held until the return, thus through the refill too. std::mutex is not recursive, so nothing
  // called from here may enter set_current again on this thread.
  std::lock_guard<std::mutex> lock(mutex_);
  owner = new_owner;
  // Owner and field name are stored even when the check below gives up and returns 0.
  fieldName = field_name;
  Remember(new_batch, new_document, new_page, field_name);
  if (!batch || !document || !batch->GetJob() || !tree) return 0;
  tree->resize(webui::WLength(95, webui::LengthUnit::Percentage), webui::WLength());
  tree->setSelectionMode(webui::SelectionMode::Single);
  tree->expandToDepth(5);
  PopulateItem();
  return 1;
}

// A page without the mark reads as "0", so it counts as not found; a document without pages gives
// false. The first marked page ends the search.
bool qmk_trigger_panel::FoundOnPages(varn_item* on_document, const std::string& name) {
  if (!on_document) return false;
  for (int p = 0; p < on_document->get_item_count(); ++p)
    if (on_document->get_item(p)->get_FieldValue("trigger_stat_" + name, "0") == "1") return true;
  return false;
}

void qmk_trigger_panel::AddItem(webui::WStandardItem* parent, const std::string& name, const std::string& id,
                                const std::string& icon) {
  CNFLogAv log(kModule, "qmk_trigger_panel::AddItem", 0);
  auto row = std::make_unique<webui::WStandardItem>(kIconFolder + icon, name);
  row->setFlags(webui::ItemFlag::Selectable);
  parent->appendRow(std::move(row));
  // The id goes in the row just appended, so rowCount() must be read after appendRow.
  parent->setChild(parent->rowCount() - 1, 1, std::make_unique<webui::WStandardItem>(id));
}

webui::WStandardItem* qmk_trigger_panel::AppendGroup(const std::string& text, const std::string& icon) {
  model->appendRow(std::make_unique<webui::WStandardItem>(kIconFolder + icon, text));
  // The model owns the row; the pointer serves for adding children and must not be kept past the
  // next clear().
  return model->item(model->rowCount() - 1);
}

int qmk_trigger_panel::PopulateItem() {
  CNFLogAv log(kModule, "qmk_trigger_panel::PopulateItem", 0);
  if (!model || !tree || !batch || !batch->GetJob()) return 1;
  model->clear();
  // Gives the cleared model a column again before the header text of column 0 is set.
  model->insertColumns(model->columnCount(), 1);
  model->setHeaderData(0, webui::Orientation::Horizontal, Loc("Triggers"));
  char engine[96];
  // The translated text is itself the format, so a translation has to keep its single %d. snprintf
  // cuts a longer result to 95 characters and the closing zero.
  std::snprintf(engine, sizeof engine, Loc("Motor triggers v%d").c_str(), batch->GetJob()->trigger_engine_version);
  AppendGroup(engine, "graph_fork2.png");
  AddDocumentTypeGroup();
  AddPageTypeGroup();
  AddGlobalGroup();
  tree->setModel(model);
  tree->setColumnWidth(0, webui::WLength(267));
  tree->setRowHeight(27);
  // Row 0 is the engine version and has no children, so expanding starts with the three groups at
  // rows 1 to 3.
  for (int row = 1; row < model->rowCount(); ++row) tree->expand(model->index(row, 0));
  // The tree outlives each refill; without this flag every refill would add another connection and
  // one click would run the handler several times.
  if (!clickConnected_) {
    clickConnected_ = true;
    tree->clicked().connect(
        [this](const webui::WModelIndex&, const webui::WMouseEvent&) { handle_trigger_tree_dblClicked(); });
  }
  return 1;
}

void qmk_trigger_panel::AddDocumentTypeGroup() {
  // The heading is added even without a type, so the group keeps its place and is just empty.
  webui::WStandardItem* group =
      AppendGroup(documentType ? documentType->GetTypeName() : Loc("Tipo documento actual"), "document_header.png");
  if (!documentType) return;
  int owned = 0;
  for (C_Varnex_Shared_OCR_Trigger* trigger : batch->GetJob()->GetTriggersVector(documentType, nullptr, owned)) {
    // The job's list for the type is narrowed to the triggers this type owns.
    if (!OwnedBy(*trigger, *documentType)) continue;
    AddItem(group, trigger->trigger_name, trigger->trigger_id,
            FoundOnPages(document, trigger->trigger_name) ? "nav_down_right.png" : "sign_warning.png");
  }
}

void qmk_trigger_panel::AddPageTypeGroup() {
  webui::WStandardItem* group = AppendGroup(Loc("Tipo página actual"), "document_text.png");
  C_Varnex_Job& job = *batch->GetJob();
  const C_Varnex_Shared_Type* doc_type = job.current_doc_type;
  const C_Varnex_Shared_Type* page_type = job.current_page_type;
  // When page and document share a type, the group stays empty, as its triggers are already listed
  // under the document type. A missing type or an empty guid ends here too.
  if (!doc_type || !page_type || page_type->GetGuid().empty() ||
      varn_compare_ids(doc_type->GetGuid(), page_type->GetGuid()))
    return;
  // Triggers kept with their types are all taken from the page type's own list. Otherwise the
  // job's list is walked and the loop drops those the page type does not own.
  const varn_trigger_list& list = job.TriggersKeptWithTypes() ? page_type->triggers : job.triggers;
  for (const auto& trigger : list) {
    if (!OwnedBy(*trigger, *page_type) && !job.TriggersKeptWithTypes()) continue;
    AddItem(group, trigger->trigger_name, trigger->trigger_id,
            FoundOnPages(document, trigger->trigger_name) ? "nav_right.png" : "sign_warning.png");
  }
}

void qmk_trigger_panel::AddGlobalGroup() {
  webui::WStandardItem* group = AppendGroup(Loc("Globales"), "graph_fork2.png");
  // Every trigger in the job's own list gets a row, with neither the owner test nor the found mark
  // of the other groups.
  for (const auto& trigger : batch->GetJob()->triggers)
    AddItem(group, trigger->trigger_name, trigger->trigger_id, "nav_right.png");
}

void qmk_trigger_panel::handle_trigger_tree_dblClicked() {
  CNFLogAv log(kModule, "qmk_trigger_panel::handle_trigger_tree_dblClicked", 0);
  // A non-zero `busy` makes clicks do nothing. It is set below before the owner is called, and
  // this method does not set it back.
  if (busy != 0 || !tree || tree->selectedIndexes().empty() || !batch || !batch->GetJob()) return;
  const webui::WModelIndex selected = tree->selectedIndexes().front();
  const webui::WStandardItem* item = model->itemFromIndex(selected);
  const std::string name = item ? item->text() : std::string();
  int owned = 0;
  for (C_Varnex_Shared_OCR_Trigger* trigger : batch->GetJob()->GetTriggersVector(documentType, nullptr, owned)) {
    // The first trigger with the row's text wins, so of two with one name the earlier opens. A
    // heading opens nothing unless a trigger has the same name.
    if (trigger->trigger_name != name) continue;
    busy = 1;
    if (owner) owner->handle_OnTriggerProperties(trigger);
    break;
  }
  // Reached without a match as well, so any click that passes the first check refreshes the
  // canvas.
  if (owner && owner->canvas) owner->canvas->UpdateObjectsView();
}
