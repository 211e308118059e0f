/*
 * Keeps the header configurations of one document type in `maps`, moves them to and from the
 * database through XlsMapStore, and applies them to workbooks. A caller loads, lets
 * find_map_header pick an index into `maps`, and passes that configuration to execute_map_on_book.
 * The result buffer needs its columns from read_xgrid_configuration first, because the run keeps
 * them and replaces only the header row and rows. Database work runs inside CoreGuard.
 */
#include "Cvarn_xls_mapping_cfg.h"

#include "ExcelDates.h"
#include "XlsMapStore.h"
#include "XlsMappingRun.h"
#include "XlsWorkbook.h"
#include "ocr/XgridDefinition.h"

#include "client/varn_client.h"
#include "log/CoreLog.h"

#include <common/GuidString.h>

int Cvarn_xls_mapping_cfg::read_xgrid_configuration(const C_Varnex_Job& job, Cvarn_xls_map_res_buffer& buffer) {
  buffer.clear();
  std::vector<std::string> names;
  std::string error;
  // Table 1 is the job's first capture table. The buffer was emptied above, so a failed read
  // leaves it without columns.
  if (!XgridDefinition::ReadColumnNames(XgridDefinition::Path(job, 1), names, error)) {
    LogCoreError("Cvarn_xls_mapping_cfg::read_xgrid_configuration", error);
    return 0;
  }
  for (std::string& name : names) buffer.columns.push_back({std::move(name)});
  return 1;
}

bool Cvarn_xls_mapping_cfg::is_excel_date(int format_id, const std::string& format_text) {
  return IsExcelDateFormat(format_id, format_text);
}

bool Cvarn_xls_mapping_cfg::load(const C_Varnex_Job&, const std::string& doctype_id) {
  // Emptied before the database is asked, so a failed load leaves no configurations of the
  // previous document type under the new id.
  maps.clear();
  doctype_id_ = doctype_id;
  return CoreGuard("Cvarn_xls_mapping_cfg::load", [&] {
    maps = XlsMapStore::Load(client_, doctype_id);
    return 1;
  });
}

bool Cvarn_xls_mapping_cfg::save(const C_Varnex_Job&, const std::string& doctype_id) {
  // cfg_exist_in_other_type leaves this document type out of its search, so the id has to follow
  // the last save as well as the last load.
  doctype_id_ = doctype_id;
  bool saved = CoreGuard("Cvarn_xls_mapping_cfg::save", [&] {
    XlsMapStore::Save(client_, doctype_id, maps);
    return 1;
  });
  // After a failed save `modified` keeps its value, so unsaved changes stay marked.
  if (saved) modified = 0;
  return saved;
}

void Cvarn_xls_mapping_cfg::create_cfg(const std::vector<std::string>& headers) {
  // The new configuration has no column records yet; get_col creates them on first use.
  maps.emplace_back(NewGuidString(), headers);
  modified = 1;
}

bool Cvarn_xls_mapping_cfg::cfg_exist(const std::vector<std::string>& headers) const {
  for (const Cvarn_xls_map& map : maps)
    if (map.headers == headers) return true;
  return false;
}

bool Cvarn_xls_mapping_cfg::cfg_exist_in_other_type(const std::vector<std::string>& headers, std::string& header_id,
                                                    std::string& doctype_id) {
  header_id.clear();
  doctype_id.clear();
  return CoreGuard("Cvarn_xls_mapping_cfg::cfg_exist_in_other_type", [&] {
    auto found = XlsMapStore::FindInOtherType(client_, headers, doctype_id_);
    // No match is a plain 0, with both output ids left empty.
    if (!found) return 0;
    header_id = found->first;
    doctype_id = found->second;
    return 1;
  });
}

int Cvarn_xls_mapping_cfg::find_map_header(const C_Varnex_Job&, const XlsWorkbook* book) const {
  const XlsSheet* sheet = book ? book->getSheet(book->activeSheet()) : nullptr;
  if (!sheet) return -1;
  // The first match wins, so when several configurations fit the sheet their order in `maps`
  // decides.
  for (std::size_t index = 0; index < maps.size(); ++index)
    if (XlsMappingRun::FindHeaderRow(*sheet, maps[index].headers)) return static_cast<int>(index);
  return -1;
}

void Cvarn_xls_mapping_cfg::execute_map_on_book(const C_Varnex_Job&, const Cvarn_xls_map& map, const XlsWorkbook* book,
                                                Cvarn_xls_map_res_buffer& buffer, int row_limit) {
  // buffer.clear() would also drop the columns, which the run needs.
  buffer.header_row = -1;
  buffer.rows.clear();
  if (!book || !book->loaded()) return;
  XlsCurrencyTable currencies;
  // The currencies are loaded before any row is read. If that fails, the buffer stays at header
  // row -1 with no rows, just as when no workbook is loaded.
  if (!CoreGuard("Cvarn_xls_mapping_cfg::execute_map_on_book", [&] {
        currencies = XlsCurrencyTable::Load(client_);
        return 1;
      }))
    return;
  XlsMappingRun run(currencies, client_.getDateFormat(), [this](const std::string& key) { return client_._loc(key); });
  run.Run(map, book, buffer, row_limit);
}
