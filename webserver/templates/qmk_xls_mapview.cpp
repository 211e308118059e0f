/*
 * Fills an editable grid from a header configuration and writes accepted edits back into that
 * configuration's records. SetMap rebuilds the model row by row with AppendRow, then installs
 * combo boxes for the list columns; while it runs, ready_ is false so that cells being filled are
 * not taken for user edits. Later edits reach handle_item_changed, which finds the record by the
 * header text in column 0, stores the value, logs it and emits changed_. kMapColumns ties these
 * steps together: a column's header, record field and choice list are looked up there by model
 * column.
 */
#include "qmk_xls_mapview.h"

#include "varn_xlsmap_Combo.h"

#include <webserver/session/qmk_app.h>

#include <core/users/qmv_user.h>
#include <webui/ItemValue.h>
#include <webui/WStringListModel.h>

namespace {

// One column of the view: its header, the name its change is logged under, the record field
// it edits and its choice list (-1: typed text).
struct MapColumn {
  const char* header;
  const char* log_name;
  // Pointer to a member of the column record, applied with .* so that one piece of code serves all
  // seven editable columns.
  std::string Cvarn_xls_map_col::*field;
  // Position in lists_ and list_indexes_, which BuildChoiceLists fills in this same order; 0 and 4
  // both hold the capture table's columns.
  int list;
};

// Indexed by model column, so the order here is the order on screen. The first entry has no field
// and no log name, which is why the loops over fields start at 1 and handle_item_changed turns
// column 0 away.
const MapColumn kMapColumns[qmk_xls_mapview::kColumns] = {
    {"XLS column", nullptr, nullptr, -1},
    {"XGrid column", "XGrid_column", &Cvarn_xls_map_col::xgrid_column, 0},
    {"Force read as", "Force_read_as", &Cvarn_xls_map_col::force_read_as, 1},
    {"Convert fun", "Extract_as", &Cvarn_xls_map_col::extract_as, 2},
    {"Ignore row if", "Ignore_if", &Cvarn_xls_map_col::ignore_if, -1},
    {"Stop read if", "Stop_read_if", &Cvarn_xls_map_col::stop_read_if, -1},
    {"Carry prev value", "Carry_prev_value", &Cvarn_xls_map_col::carry_prev_value, 3},
    {"Extract currency to", "send_currency_to", &Cvarn_xls_map_col::send_currency_to, 4},
};

constexpr int kXgridColumn = 1;

const std::vector<std::string> kReadAs = {"text", "date", "number"};
// NewValue stores these texts themselves in the record, so after rewording one, configurations
// saved with the old wording match no entry and get choice 0.
const std::vector<std::string> kConversions = {"Text",
                                               "Number (without decimals)",
                                               "Number|.|-",
                                               "Number|.|()",
                                               "Number|.|CD",
                                               "Number|,|-",
                                               "Number|,|()",
                                               "Number|,|CD",
                                               "Number|auto|auto",
                                               "Date|dd/mm/yyyy",
                                               "Date|mm/dd/yyyy",
                                               "Date|yyyy/mm/dd"};
const std::vector<std::string> kCarry = {"true", "false"};

// The empty entry at index 0 lets the user clear a field, and 0 is also the index ChoiceIndex
// gives a text it does not know.
std::vector<std::string> WithEmptyFirst(const std::vector<std::string>& entries) {
  std::vector<std::string> list = {""};
  list.insert(list.end(), entries.begin(), entries.end());
  return list;
}

}  // namespace

const char* const qmk_xls_mapview::kConditionSyntax =
    "null value\r\nfollowing null values|2\r\nfollowing null values|3\r\nfollowing null values|n\r\nregexp "
    "found|write your regexp here\r\nregexp not found|write your regexp here\r\n";

qmk_xls_mapview::qmk_xls_mapview() { setObjectName("xls_mapview"); }

qmk_xls_mapview::~qmk_xls_mapview() = default;

void qmk_xls_mapview::SetXgridColumns(std::vector<std::string> names) {
  xgrid_columns_ = std::move(names);
  BuildChoiceLists();
}

// Has to run again whenever xgrid_columns_ changes, since lists 0 and 4 are copied from it. When a
// name occurs twice, emplace keeps the first index.
void qmk_xls_mapview::BuildChoiceLists() {
  lists_ = {WithEmptyFirst(xgrid_columns_), WithEmptyFirst(kReadAs), WithEmptyFirst(kConversions),
            WithEmptyFirst(kCarry), WithEmptyFirst(xgrid_columns_)};
  for (std::size_t l = 0; l < lists_.size(); ++l) {
    list_indexes_[l].clear();
    for (std::size_t i = 0; i < lists_[l].size(); ++i) list_indexes_[l].emplace(lists_[l][i], static_cast<int>(i));
  }
}

// Emplace returns the existing entry when the text is known and otherwise adds it with index 0,
// the empty choice. A record that names a column the table lacks, say "Gone", thus gets choice 0
// while its cell still shows the stored text.
int qmk_xls_mapview::ChoiceIndex(int list, const std::string& text) {
  return list_indexes_[list].emplace(text, 0).first->second;
}

void qmk_xls_mapview::ResetModel() {
  const bool first = !model_;
  if (first) model_ = std::make_shared<varn_xlsmap_Model>();
  setAlternatingRowColors(true);
  setSortingEnabled(false);
  setSelectionMode(webui::SelectionMode::Extended);
  setDragEnabled(false);
  model_->clear();
  model_->insertColumns(0, kColumns);
  for (int c = 0; c < kColumns; ++c)
    model_->setHeaderData(c, webui::Orientation::Horizontal, std::string(kMapColumns[c].header),
                          webui::ItemDataRole::Display);
  // WithEmptyFirst gives at least one entry, so an empty list 0 means that the lists were not
  // built yet.
  if (lists_[0].empty()) BuildChoiceLists();
  // Connected just once, because the model object is kept and refilled; connecting on each reset
  // would add one more handler call per edit for every map shown.
  if (first) model_->itemChanged().connect([this](webui::WStandardItem* item) { handle_item_changed(item); });
}

void qmk_xls_mapview::SetMap(Cvarn_xls_map* map) {
  map_ = map;
  ready_ = false;
  ResetModel();
  if (map_)
    for (const std::string& header : map_->headers) AppendRow(header);
  setModel(model_);
  setEditTriggers(webui::EditTrigger::SingleClicked);
  InstallDelegates();
  ready_ = true;
}

void qmk_xls_mapview::ClearMap() { SetMap(nullptr); }

void qmk_xls_mapview::AppendRow(const std::string& header) {
  const Cvarn_xls_map_col& record = map_->get_col(header);
  webui::WStandardItem::Items row;
  row.push_back(std::make_unique<webui::WStandardItem>(header));
  for (int c = 1; c < kColumns; ++c) {
    const std::string& value = record.*kMapColumns[c].field;
    auto item = std::make_unique<webui::WStandardItem>(value);
    item->setEditable(true);
    if (kMapColumns[c].list >= 0)
      item->setData(std::to_string(ChoiceIndex(kMapColumns[c].list, value)), webui::ItemDataRole::User);
    else
      item->setToolTip(kConditionSyntax);
    row.push_back(std::move(item));
  }
  model_->appendRow(std::move(row));
}

void qmk_xls_mapview::InstallDelegates() {
  for (int c = 1; c < kColumns; ++c) {
    const int list = kMapColumns[c].list;
    setItemDelegateForColumn(
        c, list < 0 ? nullptr
                    : std::make_shared<varn_xlsmap_Combo>(std::make_shared<webui::WStringListModel>(lists_[list])));
  }
}

bool qmk_xls_mapview::NewValue(const webui::WStandardItem& item, int column, std::string& value) const {
  const int list = kMapColumns[column].list;
  if (list < 0) {
    value = item.text();
    return true;
  }
  const int index = varn_xlsmap_Combo::StoredChoice(item.index());
  // An index outside the list is refused rather than clamped, so the record keeps its value.
  if (index < 0 || index >= static_cast<int>(lists_[list].size())) return false;
  value = lists_[list][index];
  return true;
}

void qmk_xls_mapview::handle_item_changed(webui::WStandardItem* item) {
  if (!ready_ || !map_ || !item) return;
  const int column = item->column();
  if (column < 1 || column >= kColumns) return;
  const webui::WStandardItem* first = model_->item(item->row(), 0);
  if (!first) return;
  const std::string header = webui::asString(first->data(webui::ItemDataRole::Edit));
  std::string value;
  if (!NewValue(*item, column, value)) return;
  std::string& field = map_->get_col(header).*kMapColumns[column].field;
  // ChooseXgridColumn makes two setData calls for one choice; this test lets that choice be logged
  // and announced once.
  if (field == value) return;
  field = value;
  qmk_app* app = qmk_app::instance();
  if (app && app->has_user())
    qmv_user::log_user_activity(
        app->client(), app->user().id(), "XLS_activity",
        std::string("XLS map changed ") + kMapColumns[column].log_name + " '" + header + "' set to '" + value + "'", 1,
        map_->id, "xsd_template", 0);
  // Emitted after the record is written, so listeners already read the new value, and emitted even
  // when there is no user to log the change for.
  changed_.emit();
}

void qmk_xls_mapview::ChooseXgridColumn(int row, const std::string& name) {
  if (!model_ || row < 0 || row >= model_->rowCount()) return;
  const int index = ChoiceIndex(kMapColumns[kXgridColumn].list, name);
  // The index is stored as text under the User role, just as AppendRow does. The visible text is a
  // separate role and must be set as well, or the cell would go on showing the old name.
  model_->setData(model_->index(row, kXgridColumn), std::to_string(index), webui::ItemDataRole::User);
  model_->setData(model_->index(row, kXgridColumn), name, webui::ItemDataRole::Display);
}
