// The advanced-extraction page: the field's steps as a tree (added, edited, deleted and moved
// through the step dialogs), the presets of the field, and a preview of the steps on the
// current document that changes nothing.

#include "qmk_dlg_advfld_addextract.h"
#include "qmk_dlg_advfld_addzaredorudusearch.h"
#include "qmk_dlg_advfld_loadsave.h"
#include "qmk_dlg_field_properties.h"

#include <webserver/session/qmk_app.h>

#include <common/FileUtils.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_advanced_field.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/log/CNFLogAv.h>
#include <webui/WContainerWidget.h>
#include <webui/WImage.h>
#include <webui/WMenuItem.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTable.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>
#include <webui/WTreeView.h>

#include <pugixml.hpp>

namespace {

// Module name given to each CNFLogAv trace opened in these methods.
constexpr const char* kModule = "varn_qmv.exe";
constexpr const char* kIcons16 = "qmv/icons_o/16x16/";

// Replaces whatever the cell held, so filling the same cell twice leaves one text. The text is
// added as plain text because previews show values read from documents, and a value such as "<b>"
// must appear literally instead of being taken as markup.
void SetCellText(webui::WTableCell* cell, const std::string& text) {
  cell->clear();
  cell->addNew<webui::WText>(text, webui::TextFormat::Plain);
}

}  // namespace

// The bar takes ownership of the new button; the returned pointer only lets the caller attach a
// click handler or a menu. The tooltip arrives untranslated and is translated here, so callers
// must not pass it through tr first. The object name is set as given and is not translated.
webui::WPushButton* qmk_dlg_field_properties::AddToolButton(webui::WToolBar* bar, const char* icon,
                                                            const std::string& tooltip, const std::string& name) {
  auto* button = bar->addButton(std::make_unique<webui::WPushButton>());
  button->setIcon(webui::WLink(std::string("qmv/icons_o/24x24/") + icon));
  button->setToolTip(tr(tooltip));
  button->setStyleClass("btn-light btn-sm");
  button->setObjectName(name);
  return button;
}

// Builds the page from top to bottom: toolbar, tree, preview table. The step list is loaded first
// and the tree is filled last, since PopulateTreeAdvExtract uses adv_, adv_model_ and adv_tree_
// and tests none of them for null. The handlers capture this and reach the widgets through the
// members set here.
std::unique_ptr<webui::WContainerWidget> qmk_dlg_field_properties::BuildAdvancedPage() {
  auto page = std::make_unique<webui::WContainerWidget>();
  page->resize(webui::WLength(400), webui::WLength(400));
  page->setMargin(webui::WLength(0));
  page->setObjectName("field_page_advanced");
  adv_ = std::make_unique<varn_advanced_field>(qmk_app::instance()->client());
  // The first argument is XML text and the second a file path. The field's own steps come from its
  // property, so the path stays empty; TreeAdvLoadPreset makes the opposite call.
  adv_->fromXML(Property("advextract"), "");

  auto* bar = page->addNew<webui::WToolBar>();
  bar->setObjectName("advfld_toolbar");
  AddToolButton(bar, "folder3_document.png", "Cargar plantilla", "advfld_load")->clicked().connect([this] {
    TreeAdvLoadPreset();
  });
  AddToolButton(bar, "save_as.png", "Salvar como plantilla", "advfld_save")->clicked().connect([this] {
    TreeAdvSavePreset();
  });
  bar->addSeparator();
  auto search_menu = std::make_unique<webui::WPopupMenu>();
  search_menu->setAutoHide(true);
  search_menu->addItem(tr("Añadir búsqueda en Zaredorudus"))->triggered().connect([this](webui::WMenuItem*) {
    AddAdvStep(kAdvStepZaredorUdu, tr("Búsqueda en Zaredorudus"));
  });
  AddToolButton(bar, "table_selection_row.png", "Buscar valores", "advfld_search")->setMenu(std::move(search_menu));
  auto extract_menu = std::make_unique<webui::WPopupMenu>();
  extract_menu->setAutoHide(true);
  const std::pair<int, const char*> extractions[] = {{kAdvStepLine, "Copiar una línea del resultado"},
                                                     {kAdvStepFirstWord, "Primera palabra de una línea"},
                                                     {kAdvStepLastWord, "Última palabra de una línea"}};
  for (const auto& [type, text] : extractions) {
    // Sets the line extraction apart from the two word extractions, so the separator falls between
    // the first entry and the second.
    if (type == kAdvStepFirstWord) extract_menu->addSeparator();
    // Translated once and captured by value, because the menu entry is triggered long after the
    // loop has ended. The same text serves as menu entry and as title of the step dialog.
    const std::string title = tr(text);
    extract_menu->addItem(title)->triggered().connect(
        [this, type, title](webui::WMenuItem*) { AddAdvStep(type, title); });
  }
  AddToolButton(bar, "text_field.png", "Extraer valores", "advfld_extract")->setMenu(std::move(extract_menu));
  bar->addSeparator();
  AddToolButton(bar, "arrow_barrier.png", "Mover arriba", "advfld_up")->clicked().connect([this] { TreeAdvMoveUp(); });
  AddToolButton(bar, "arrow_barrier_down.png", "Mover abajo", "advfld_down")->clicked().connect([this] {
    TreeAdvMoveDown();
  });
  AddToolButton(bar, "pencil.png", "Editar", "advfld_edit")->clicked().connect([this] { TreeAdvEditItem(); });
  AddToolButton(bar, "delete.png", "Eliminar", "advfld_delete")->clicked().connect([this] { TreeAdvDeleteItem(); });
  bar->addSeparator();
  AddToolButton(bar, "refresh.png", "Refrescar resultados", "advfld_preview")->clicked().connect([this] {
    PopulateTreeAdvExtractPreview();
  });

  auto* tree_area = page->addNew<webui::WScrollArea>();
  tree_area->setHeight(webui::WLength(200));
  adv_model_ = std::make_shared<webui::WStandardItemModel>();
  auto tree = std::make_unique<webui::WTreeView>();
  tree->setObjectName("advfld_tree");
  tree->setHeight(webui::WLength(200));
  tree->setSelectionMode(webui::SelectionMode::Single);
  // The model is shared between the view and adv_model_, so later rebuilds change its content and
  // never need to set it on the view again.
  tree->setModel(adv_model_);
  adv_tree_ = tree.get();
  tree_area->setWidget(std::move(tree));

  auto* preview_area = page->addNew<webui::WScrollArea>();
  preview_area->setHeight(webui::WLength(190));
  auto preview = std::make_unique<webui::WTable>();
  preview->setObjectName("advfld_preview_table");
  preview->setStyleClass("table form-inline table-bordered table-hover table-condensed");
  preview->resize(webui::WLength(100, webui::LengthUnit::Percentage), webui::WLength(200));
  preview->setHeaderCount(1);
  const char* headers[] = {"Descripción", "Campo", "Valor"};
  for (int c = 0; c < 3; ++c) SetCellText(preview->elementAt(0, c), tr(headers[c]));
  adv_preview_ = preview.get();
  preview_area->setWidget(std::move(preview));

  // Comes after the model and the view exist; the steps loaded from the property show as soon as
  // the page does.
  PopulateTreeAdvExtract();
  return page;
}

// A search step with itag_list "A,B" and target_field "Total" reads "Zaredor-Udu A,B(Total)"; a
// line step with the same target reads "Extraer línea as Total", its first part translated. The
// last wording is also the fallback for a type not tested here, so a new kind needs its own case;
// PopulateTreeAdvExtract filters out such types before asking for a label.
std::string qmk_dlg_field_properties::AdvStepLabel(const advfld_search_funtion& step) const {
  if (step.type == kAdvStepZaredorUdu) return "Zaredor-Udu " + step.itag_list + "(" + step.target_field + ")";
  const char* kind = step.type == kAdvStepLine        ? "Extraer línea"
                     : step.type == kAdvStepFirstWord ? "Extraer primera palabra"
                                                      : "Extraer última palabra";
  return tr(kind) + " as " + step.target_field;
}

// Rebuilds the whole tree from adv_->steps instead of patching it. Every change to the order or
// number of steps must be followed by this call, because adv_nodes_ holds indexes into that list
// and they go stale as soon as it changes.
void qmk_dlg_field_properties::PopulateTreeAdvExtract(int select) {
  CNFLogAv log(kModule, "qmk_dlg_field_properties::PopulateTreeAdvExtract");
  adv_model_->clear();
  // The keys are raw pointers to nodes owned by the model just cleared, so the map has to be
  // emptied together with it.
  adv_nodes_.clear();
  auto root = std::make_unique<webui::WStandardItem>(tr("Extracción avanzada"));
  webui::WStandardItem* top = root.get();
  adv_model_->appendRow(std::move(root));
  // These two nodes frame the extraction and belong to no step. They are not entered in
  // adv_nodes_, so editing, deleting or moving does nothing while one is selected.
  top->appendRow(std::make_unique<webui::WStandardItem>("OnExtractBegins"));
  top->appendRow(std::make_unique<webui::WStandardItem>("OnExtractEnds"));
  webui::WStandardItem* selected = nullptr;
  for (size_t i = 0; i < adv_->steps.size(); ++i) {
    const advfld_search_funtion& step = adv_->steps[i];
    const bool zaredorudu = step.type == kAdvStepZaredorUdu;
    // A step of another type stays in the list, and is still passed on by toXML and execute, but
    // gets no node. Node rows and step indexes can therefore differ.
    if (!zaredorudu && step.type != kAdvStepLine && step.type != kAdvStepFirstWord && step.type != kAdvStepLastWord)
      continue;
    auto node = std::make_unique<webui::WStandardItem>(
        std::string(kIcons16) + (zaredorudu ? "table_selection_all.png" : "selection.png"), AdvStepLabel(step));
    webui::WStandardItem* shown = node.get();
    top->appendRow(std::move(node));
    std::vector<const char*> events = {"OnExtract"};
    // A search or a line copy can end in two ways and shows both events; the word extractions show
    // a single one.
    if (zaredorudu || step.type == kAdvStepLine) events = {"OnFound", "OnNotFound"};
    for (const char* event : events)
      shown->appendRow(std::make_unique<webui::WStandardItem>(std::string(kIcons16) + "scroll.png", event));
    // Stores the index in the list, not the row. With steps of types line, unlisted and last word,
    // the two nodes map to 0 and 2, while their rows under the root are 2 and 3.
    adv_nodes_[shown] = static_cast<int>(i);
    if (static_cast<int>(i) == select) selected = shown;
  }
  // Only the root is opened, so the steps are visible while their event nodes stay folded.
  adv_tree_->expand(adv_model_->indexFromItem(top));
  // An empty index is passed when no step was asked for, or when the step asked for has no node.
  adv_tree_->select(selected ? adv_model_->indexFromItem(selected) : webui::WModelIndex());
}

// Looks the selected node up by its address in adv_nodes_. The root, the two frame nodes and the
// event nodes under a step are not in the map and give -1, as an empty selection does; callers
// must test for that before indexing the list.
int qmk_dlg_field_properties::SelectedAdvStep() const {
  const std::vector<webui::WModelIndex> selection = adv_tree_->selectedIndexes();
  if (selection.empty()) return -1;
  auto found = adv_nodes_.find(adv_model_->itemFromIndex(selection.front()));
  return found == adv_nodes_.end() ? -1 : found->second;
}

// Both kinds of step dialog are driven through their common base, so only the construction depends
// on the type. On a cancelled dialog it returns false and leaves result untouched.
bool qmk_dlg_field_properties::RunStepDialog(int type, const std::string& title, advfld_search_funtion* step,
                                             advfld_search_funtion& result) {
  std::unique_ptr<qmk_dlg_advfld_step> dialog;
  if (type == kAdvStepZaredorUdu) {
    dialog = std::make_unique<qmk_dlg_advfld_addzaredorudusearch>(title);
  } else {
    auto extract = std::make_unique<qmk_dlg_advfld_addextract>(title);
    // Set while the pointer still has the derived type; after the move only the base class is
    // reachable. The one extraction dialog serves the line, first word and last word kinds.
    extract->step_type = type;
    dialog = std::move(extract);
  }
  dialog->batch = batch;
  dialog->step = step;
  if (!dialog->ShowDialog()) return false;
  // Copied before the dialog is destroyed at the end of this method. An accepted dialog must leave
  // its step pointing at a record, also when it was opened with null for a new step.
  result = *dialog->step;
  return true;
}

// A new step goes to the end of the list, and the rebuilt tree selects nothing. Only adv_ changes
// here; the field's property receives the steps through WriteAdvExtract.
void qmk_dlg_field_properties::AddAdvStep(int type, const std::string& title) {
  CNFLogAv log(kModule, "qmk_dlg_field_properties::AddAdvStep");
  advfld_search_funtion added;
  if (!RunStepDialog(type, title, nullptr, added)) return;
  adv_->steps.push_back(added);
  PopulateTreeAdvExtract();
}

void qmk_dlg_field_properties::TreeAdvEditItem() {
  CNFLogAv log(kModule, "qmk_dlg_field_properties::TreeAdvEditItem");
  const int index = SelectedAdvStep();
  if (index < 0) return;
  advfld_search_funtion& step = adv_->steps[static_cast<size_t>(index)];
  // Only chooses the title: the three extraction kinds share one, and the search has its own.
  const bool zaredorudu = step.type == kAdvStepZaredorUdu;
  advfld_search_funtion edited;
  if (!RunStepDialog(step.type, tr(zaredorudu ? "Búsqueda en Zaredorudus" : "Editar línea"), &step, edited)) return;
  PopulateTreeAdvExtract();
}

// Removes the selected step without asking. The steps after it move down by one index, which the
// rebuild then records in adv_nodes_.
void qmk_dlg_field_properties::TreeAdvDeleteItem() {
  CNFLogAv log(kModule, "qmk_dlg_field_properties::TreeAdvDeleteItem");
  const int index = SelectedAdvStep();
  if (index < 0) return;
  adv_->steps.erase(adv_->steps.begin() + index);
  PopulateTreeAdvExtract();
}

void qmk_dlg_field_properties::MoveAdvStep(int offset) {
  const int index = SelectedAdvStep();
  const int target = index + offset;
  // The index needs its own test: with nothing selected it is -1, and moving down would give
  // target 0, which the range test alone would accept. A first step moved up or a last step moved
  // down stays where it is.
  if (index < 0 || target < 0 || target >= static_cast<int>(adv_->steps.size())) return;
  // A copy, since the erase destroys the element.
  const advfld_search_funtion moved = adv_->steps[static_cast<size_t>(index)];
  adv_->steps.erase(adv_->steps.begin() + index);
  // The target needs no correction after the erase in either direction. From A, B, C, moving A
  // down erases it to B, C and inserts at 1, giving B, A, C; moving C up leaves A, B and inserts
  // at 1, giving A, C, B.
  adv_->steps.insert(adv_->steps.begin() + target, moved);
  // Keeps the moved step selected, so repeated clicks carry it further.
  PopulateTreeAdvExtract(target);
}

void qmk_dlg_field_properties::TreeAdvMoveUp() {
  CNFLogAv log(kModule, "qmk_dlg_field_properties::TreeAdvMoveUp");
  MoveAdvStep(-1);
}

void qmk_dlg_field_properties::TreeAdvMoveDown() {
  CNFLogAv log(kModule, "qmk_dlg_field_properties::TreeAdvMoveDown");
  MoveAdvStep(1);
}

// The dialog runs in mode 1 to load and in mode 0 to save, and gives back the chosen file in its
// path. Cancelling leaves the steps and the tree as they were.
void qmk_dlg_field_properties::TreeAdvLoadPreset() {
  CNFLogAv log(kModule, "qmk_dlg_field_properties::TreeAdvLoadPreset");
  qmk_dlg_advfld_loadsave dialog(tr("Cargar plantilla"));
  dialog.field_name = datafield->datafield;
  dialog.batch = batch;
  if (!dialog.ShowDialog(1)) return;
  // With empty XML text the steps are read from the file at the path.
  adv_->fromXML("", dialog.path);
  PopulateTreeAdvExtract();
}

void qmk_dlg_field_properties::TreeAdvSavePreset() {
  CNFLogAv log(kModule, "qmk_dlg_field_properties::TreeAdvSavePreset");
  qmk_dlg_advfld_loadsave dialog(tr("Guardar plantilla"));
  dialog.field_name = datafield->datafield;
  dialog.batch = batch;
  if (dialog.ShowDialog(0)) {
    // Takes the steps as they stand in adv_, including changes not yet written into the field.
    const std::string xml = adv_->toXML(0);
    pugi::xml_document document;
    // Passing the text through pugixml means a file is written only when the XML parses.
    if (document.load_buffer(xml.data(), xml.size())) document.save_file(dialog.path.c_str());
  }
  PopulateTreeAdvExtract();
}

// Runs the steps in adv_ on the current document and lists one row per result. It uses the edited
// list directly, so a step can be tried before it is written into the field.
void qmk_dlg_field_properties::PopulateTreeAdvExtractPreview() {
  CNFLogAv log(kModule, "qmk_dlg_field_properties::PopulateTreeAdvExtractPreview");
  adv_preview_->clear();
  // Set again, along with the heading texts, because the table has just been cleared.
  adv_preview_->setHeaderCount(1);
  const std::string headers[] = {"#", tr("Descripción"), tr("Campo"), tr("Valor")};
  for (int c = 0; c < 4; ++c) SetCellText(adv_preview_->elementAt(0, c), headers[c]);
  std::string value, rect;
  // Fills value and rect by reference, and is called again after a refresh. It dereferences
  // datafield, so the pointer must be tested before the second call.
  auto read = [&] {
    batch->GetUserFieldValue(document, datafield->datafield, value, "");
    document->get_FieldValue("FIELD_OCR_RECT_" + datafield->datafield, rect, "");
  };
  read();
  // Without a stored value there is nothing for the steps to work on, so the zone is read first.
  // If it is still empty afterwards, the steps run on the empty value.
  if (value.empty()) {
    handle_refresh_results();
    // The refresh can end with the dialog no longer referring to its field; reading on would then
    // dereference null.
    if (!datafield) return;
    read();
  }
  std::vector<advfld_search_results> results;
  adv_->execute(batch, document, value, rect, results, 0);
  for (size_t i = 0; i < results.size(); ++i) {
    // Row 0 holds the headings, so result 0 goes to row 1.
    const int row = static_cast<int>(i) + 1;
    const advfld_search_results& result = results[i];
    // Only status 1 gets the check mark; any other status shows the error icon.
    adv_preview_->elementAt(row, 0)->addNew<webui::WImage>(
        webui::WLink(std::string(kIcons16) + (result.status == 1 ? "check.png" : "error.png")));
    SetCellText(adv_preview_->elementAt(row, 1), result.description);
    SetCellText(adv_preview_->elementAt(row, 2), result.field);
    SetCellText(adv_preview_->elementAt(row, 3), result.value);
  }
}

// Does nothing once the dialog has let go of its field, or when the advanced page was not built
// and there are no steps to write. Without the second test, a dialog lacking that page could not
// call it.
void qmk_dlg_field_properties::WriteAdvExtract() {
  if (datafield && adv_) SetProperty("advextract", adv_->toXML(0));
}
