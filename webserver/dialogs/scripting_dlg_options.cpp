/*
 * Shows a script's rows in a table and returns the value of the chosen one. ShowDialog builds the
 * parts, fills the table through Populate and then blocks in exec until the user accepts or
 * cancels. Typing in the filter box refills the table from the state, which itself is never
 * changed. The state shared by these steps is selected_value: selection sets it, refilling clears
 * it, and OK, Enter and a double click work only while it is not empty.
 */
#include "scripting_dlg_options.h"

#include "qmk_loc_current.h"

#include <common/TextUtils.h>

#include <webui/ItemValue.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>

#include <charconv>

namespace {

// Bootstrap's alignment class for the column's cells (the kit's table view has no column
// alignment of its own).
std::string AlignClass(const std::string& align) {
  if (align == "Right") return "text-end";
  if (align == "Center") return "text-center";
  // Left is the normal alignment and needs no class; AppendRow skips the empty string.
  return {};
}

void ApplySetting(const std::string& key, const std::string& value, scripting_dlg_options::ColumnLook& look) {
  if (key == "sz") {
    int number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The width is twice the given number: "sz:60" gives 120 pixels. Zero, negative numbers and
    // values with other characters, such as "60px", leave the default of 100.
    if (error == std::errc() && end == value.data() + value.size() && number > 0) look.width = 2 * number;
    return;
  }
  if (key == "align" && (value == "Left" || value == "Right" || value == "Center")) look.align = value;
}

}  // namespace

scripting_dlg_options::ColumnLook scripting_dlg_options::ParseColumnFormat(const std::string& format) {
  ColumnLook look;
  std::vector<std::string> entries;
  SplitString("|", format, entries);
  for (const auto& entry : entries) {
    std::vector<std::string> setting;
    // An entry that is not exactly a name and a value is skipped, so a partly wrong format still
    // applies its other settings. For example, "sz:60|x|align:Right" gives 120 pixels, aligned
    // right.
    if (SplitString(":", entry, setting) == 2) ApplySetting(setting[0], setting[1], look);
  }
  return look;
}

// The state is kept by reference, not copied, so it has to outlive the dialog.
scripting_dlg_options::scripting_dlg_options(const std::string& title, const qmk_seloption_state& state)
    : webui::WDialog(title), state_(state) {
  setObjectName("seloption_dialog");
}

scripting_dlg_options::~scripting_dlg_options() = default;

std::string scripting_dlg_options::ShowDialog() {
  auto* box = contents()->addNew<webui::WContainerWidget>();
  // The order matters: the tool bar is added to the box before the table and so stands above it,
  // activation() needs the OK button, and Populate needs the model and the table.
  BuildToolBar(box);
  BuildButtons();
  auto* scroll = box->addNew<webui::WScrollArea>();
  BuildTable(scroll);
  activation();
  Populate("");
  return exec() == webui::DialogCode::Accepted ? selected_value : std::string();
}

void scripting_dlg_options::BuildTable(webui::WScrollArea* scroll) {
  model = std::make_shared<webui::WStandardItemModel>(0, static_cast<int>(state_.seloption_columns.size()));
  auto view = std::make_unique<webui::WTableView>();
  // The plain pointer is taken before the scroll area becomes the owner of the view.
  table = view.get();
  scroll->setWidget(std::move(view));
  table->setObjectName("seloption_table");
  table->setModel(model);
  for (std::size_t c = 0; c < state_.seloption_columns.size(); ++c) {
    const auto& [title, format] = state_.seloption_columns[c];
    ColumnLook look = ParseColumnFormat(format);
    model->setHeaderData(static_cast<int>(c), webui::Orientation::Horizontal, title);
    table->setColumnWidth(static_cast<int>(c), look.width);
    // One entry per column, in column order; AppendRow reads it by position and relies on that.
    aligns_.push_back(AlignClass(look.align));
  }
  table->setSelectionMode(webui::SelectionMode::Single);
  table->resize(600, 320);
  table->selectionChanged().connect([this] { table_selectionChanged(); });
  table->doubleClicked().connect([this](const webui::WModelIndex&, const webui::WMouseEvent&) { handleOk(); });
}

void scripting_dlg_options::BuildToolBar(webui::WContainerWidget* box) {
  auto* toolbar = box->addNew<webui::WToolBar>();
  if (!state_.seloption_text.empty())
    toolbar->addWidget(std::make_unique<webui::WText>(state_.seloption_text, webui::TextFormat::Plain));
  auto edit = std::make_unique<webui::WLineEdit>();
  edit->setObjectName("seloption_filter");
  edit->setPlaceholderText(qmk_loc_current("Escriba filtro..."));
  edit->setWidth(220);
  search_edit = toolbar->addWidget(std::move(edit), webui::AlignmentFlag::Right);
  search_edit->keyWentUp().connect([this](const webui::WKeyEvent&) { Handle_SearchBoxEdited(); });
}

void scripting_dlg_options::BuildButtons() {
  ok_button = footer()->addNew<webui::WPushButton>(qmk_loc_current("Aceptar"));
  ok_button->setObjectName("seloption_ok");
  ok_button->setIcon(webui::WLink("qmv/icons_o/24x24/check.png"));
  ok_button->setDefault(true);
  ok_button->clicked().connect([this] { handleOk(); });
  cancel_button = footer()->addNew<webui::WPushButton>(qmk_loc_current("Cancelar"));
  cancel_button->setObjectName("seloption_cancel");
  cancel_button->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));
  cancel_button->clicked().connect([this] { reject(); });
  // Enter and Escape do the same as the two buttons.
  contents()->enterPressed().connect([this] { handleOk(); });
  contents()->escapePressed().connect([this] { reject(); });
}

bool scripting_dlg_options::RowMatches(int row, const std::string& lower_filter) const {
  // Columns count from 1 in the state, and one matching cell is enough. The filter must already be
  // in lower case, since only the cell's text is converted here.
  for (int c = 1; c <= static_cast<int>(state_.seloption_columns.size()); ++c)
    if (ToLowerAscii(state_.Cell(row, c)).find(lower_filter) != std::string::npos) return true;
  return false;
}

void scripting_dlg_options::AppendRow(int row) {
  webui::WStandardItem::Items items;
  for (int c = 1; c <= static_cast<int>(state_.seloption_columns.size()); ++c) {
    auto item = std::make_unique<webui::WStandardItem>(state_.Cell(row, c));
    // Columns count from 1 here, but aligns_ counts from 0.
    if (!aligns_[c - 1].empty()) item->setStyleClass(aligns_[c - 1]);
    item->setEditable(false);
    items.push_back(std::move(item));
  }
  // Without columns there would be no item to carry the row's value, and front() below needs one.
  if (items.empty()) items.push_back(std::make_unique<webui::WStandardItem>());
  // The value travels with the row because table positions change with the filter: if only row 3
  // matches, it stands at position 0 and still gives its own value.
  items.front()->setData(state_.seloption_rows[row - 1], webui::ItemDataRole::User);
  model->appendRow(std::move(items));
}

void scripting_dlg_options::Populate(const std::string& filter) {
  filter_text = filter;
  // The chosen row may not be among the new ones, so the choice is dropped before the table is
  // refilled.
  selected_value.clear();
  if (model->rowCount() > 0) model->removeRows(0, model->rowCount());
  const std::string lower_filter = ToLowerAscii(filter);
  for (int r = 1; r <= static_cast<int>(state_.seloption_rows.size()); ++r)
    if (lower_filter.empty() || RowMatches(r, lower_filter)) AppendRow(r);
  // While filtering, the first match is selected at once; with an empty filter the user has to
  // pick a row.
  if (!lower_filter.empty() && model->rowCount() > 0) table->select(model->index(0, 0));
  activation();
}

void scripting_dlg_options::Handle_SearchBoxEdited() {
  // Keys such as the arrows also arrive here without changing the text; refilling then would lose
  // the selection.
  if (search_edit->text() != filter_text) Populate(search_edit->text());
}

void scripting_dlg_options::table_selectionChanged() {
  auto selected = table->selectedIndexes();
  if (!selected.empty()) {
    // The value is read from column 0 whichever cell was clicked, because AppendRow stores it
    // there.
    std::string value = webui::asString(model->index(selected.front().row(), 0).data(webui::ItemDataRole::User));
    if (!value.empty()) selected_value = value;
  }
  activation();
}

// Has to run after each change of selected_value, or the OK button would show an old state.
void scripting_dlg_options::activation() { ok_button->setDisabled(selected_value.empty()); }

void scripting_dlg_options::handleOk() {
  // Enter and a double click come here without passing through the OK button, so its disabled
  // state does not stop them; this test does.
  if (!selected_value.empty()) accept();
}
