/*
 * Maps batch query rows to compact records and builds each cell from them on demand. ReadFrom
 * installs a page source whose rows pass through FromRow; data() then finds a record with ShownRow
 * and makes the text, icon, tool tip or key for its column. Rows can also be added whole after
 * Clear, and SortRecords serves that case by taking the records out of the window, ordering them
 * and appending them again. The column numbers in kHeaders, DisplayText and Decoration must agree.
 */
#include "varn_JobBatches_Model.h"

#include <webserver/session/qmk_helpers.h>

#include <algorithm>
#include <array>
#include <map>

namespace {

// Each text is the key that headerData passes to translate_. A column without an entry would leave
// a null pointer here, which std::string cannot be built from.
constexpr std::array<const char*, varn_JobBatches_Model::kColumns> kHeaders = {
    "Trabajo", "Lote",           "Entidad", "Documentos",  "Errores", "Para configurar",
    "Creado",  "Última edición", "Estado",  "Propietario", "Editor"};

std::time_t TimeOf(const std::optional<std::tm>& when) {
  if (!when) return 0;
  std::tm copy = *when;
  // -1 lets mktime work out whether daylight saving applied on that date. It works on a copy
  // because mktime rewrites its argument.
  copy.tm_isdst = -1;
  return std::mktime(&copy);
}

}  // namespace

varn_JobBatches_Record varn_JobBatches_Record::FromRow(const BatchGridRow& row) {
  varn_JobBatches_Record record;
  record.job_name = row.job_name;
  record.job_id = row.job_id;
  record.batch_id = row.batch_id;
  record.batch_name = row.batch_name;
  // Id "12" with the name "Norte" gives "12(Norte)"; without a name the id stands alone.
  record.entity = row.entity_name.empty() ? row.entity_id : row.entity_id + "(" + row.entity_name + ")";
  record.status = row.status;
  record.owner = row.owner;
  record.editor = row.editor;
  record.documents = row.documents;
  record.errors = row.errors;
  record.toconfig = row.toconfig;
  record.created = TimeOf(row.created);
  record.changed = TimeOf(row.changed);
  return record;
}

varn_JobBatches_Model::varn_JobBatches_Model(std::function<std::string(const std::string&)> translate)
    : translate_(std::move(translate)) {}

int varn_JobBatches_Model::columnCount(const webui::WModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

std::string varn_JobBatches_Model::DateText(std::time_t when) {
  if (when == 0) return "";
  std::tm local{};
  // Local time reverses the mktime in TimeOf, so the date shows as it was read. Year first and
  // zero-padded, the texts also sort in date order, which SortRecords relies on for columns 6 and
  // 7.
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

std::string varn_JobBatches_Model::StatusIcon(const std::string& state, int errors) {
  static const std::map<std::string, std::string> icons = {{"reprocess", "hourglass"},
                                                           {"increation", "server_into"},
                                                           {"in_process", "eye_scan"},
                                                           {"ready_to_export", "cd_burn"},
                                                           {"exported", "cd"},
                                                           {"export_error_status", "sign_warning"},
                                                           {"parked", "lock"},
                                                           {"processing_error", "sign_warning"},
                                                           {"unknow", "question"},
                                                           {"processed", "eye"},
                                                           {"created", "box_open"},
                                                           {"pre_class", "documents_exchange"},
                                                           {"post_class", "documents_exchange"}};
  auto found = icons.find(state);
  // A listed state wins over the error count: "exported" with 5 errors still gives "cd". A state
  // not in the map gives "check" for 0 errors and "error" from 1 up.
  const std::string name = found != icons.end() ? found->second : (errors < 1 ? "check" : "error");
  return "qmv/icons_o/24x24/" + name + ".png";
}

std::string varn_JobBatches_Model::DisplayText(const varn_JobBatches_Record& record, int column) const {
  switch (column) {
    case 0:
      return record.job_name;
    case 1:
      return record.batch_name;
    case 2:
      return record.entity;
    case 3:
      return std::to_string(record.documents);
    case 4:
      return std::to_string(record.errors);
    case 5:
      return std::to_string(record.toconfig);
    case 6:
      return DateText(record.created);
    case 7:
      return DateText(record.changed);
    case 8:
      return record.status;
    case 9:
      return record.owner;
    case 10:
      return record.editor;
    default:
      return "";
  }
}

std::any varn_JobBatches_Model::Decoration(const varn_JobBatches_Record& record, int column) const {
  if (column == 0) return StatusIcon(record.status, record.errors);
  // This column goes by the errors alone, so a "processed" batch with 2 errors shows the eye in
  // column 0 and the error icon here.
  if (column == 1)
    return std::string(record.errors > 0 ? "qmv/icons_o/24x24/error.png" : "qmv/icons_o/24x24/check.png");
  if (column == 2 && !record.entity.empty()) return std::string("qmv/icons_o/24x24/office_building2.png");
  return {};
}

std::any varn_JobBatches_Model::data(const webui::WModelIndex& index, int role) const {
  // The column is not checked here: one out of range falls to DisplayText's default and gives an
  // empty text.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const varn_JobBatches_Record* held = ShownRow(index.row());
  if (!held) return {};
  const varn_JobBatches_Record& record = *held;
  const int column = index.column();
  if (role == webui::ItemDataRole::Display) return DisplayText(record, column);
  if (role == webui::ItemDataRole::Decoration) return Decoration(record, column);
  if (column != 0) return {};
  // The pattern is translated before the state is filled in, so one translation entry serves all
  // states.
  if (role == webui::ItemDataRole::ToolTip) return qmk_fill_text(translate_("Estado del lote: %s"), {record.status});
  if (role == kKeyRole) return record.batch_key();
  if (role == kIdRole) return record.batch_id;
  return {};
}

std::any varn_JobBatches_Model::headerData(int section, webui::Orientation orientation, int role) const {
  if (orientation != webui::Orientation::Horizontal || role != webui::ItemDataRole::Display || section < 0 ||
      section >= kColumns)
    return {};
  return translate_(kHeaders[static_cast<size_t>(section)]);
}

void varn_JobBatches_Model::ReadFrom(varn_client& client, BatchGridFilter filter) {
  // The filter is moved into the source, so pages read later, or read again, keep the same
  // conditions and order. The client is held by reference.
  ReadFrom([&client, filter = std::move(filter)](const std::optional<BatchGridPosition>& after, int limit) {
    Window::Page page;
    const std::vector<BatchGridRow> rows = BatchGridQuery::Page(client, filter, after, limit);
    for (const BatchGridRow& row : rows) page.rows.push_back(varn_JobBatches_Record::FromRow(row));
    // The last row's position marks where the following page begins. An empty page has no last
    // row, and back() on it would be undefined.
    if (!rows.empty()) page.last = rows.back().position;
    return page;
  });
}

void varn_JobBatches_Model::Clear() { ReadFrom(Window::Source()); }

void varn_JobBatches_Model::SortRecords(int column, bool descending) {
  // The two layout signals must enclose the whole change, since the window is empty between
  // TakeAll and Append.
  layoutAboutToBeChanged().emit();
  std::vector<varn_JobBatches_Record> records = window_.TakeAll();
  // Counts compare as text too, so "10" comes before "9". Descending swaps the operands instead of
  // negating the result, because a comparison that holds for equal texts would break the ordering
  // stable_sort needs. Rows with equal texts keep their order.
  std::stable_sort(records.begin(), records.end(), [&](const auto& a, const auto& b) {
    const std::string left = DisplayText(a, column), right = DisplayText(b, column);
    return descending ? right < left : left < right;
  });
  window_.Append(std::move(records));
  layoutChanged().emit();
}

int varn_JobBatches_Model::RowOf(const std::string& batch_key) const {
  // Records store the key's parts, so it is put together for each comparison, as in
  // "Ventas@7\L01".
  return window_.FindHeld([&](const varn_JobBatches_Record& record) { return record.batch_key() == batch_key; });
}
