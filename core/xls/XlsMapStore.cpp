/*
 * Stores and loads a document type's header configurations, each a header row with its column rows
 * in a second table. Load rebuilds the maps from one joined, sorted query; Save deletes everything
 * of the type and inserts the given maps anew, so it needs the complete list. FindInOtherType
 * narrows by the joined header text and then compares the column rows. Save and Delete commit as
 * their last step, and a failed statement throws before that point.
 */
#include "XlsMapStore.h"

#include "client/varn_client.h"
#include "db/DbTransaction.h"
#include "db/qmk_recordset.h"

#include <initializer_list>
#include <stdexcept>

namespace {

// The seven fields of a column record and the columns that store them, in one table so that
// reading and writing cannot drift apart.
struct Field {
  const char* column;
  std::string Cvarn_xls_map_col::*member;
};
// Each name serves both as the SQL column and as the parameter name, so a new field needs an entry
// here and a column in varnsys_xls_map_cols.
constexpr Field kFields[] = {
    {"xgrid_column", &Cvarn_xls_map_col::xgrid_column},
    {"force_read_as", &Cvarn_xls_map_col::force_read_as},
    {"extract_as", &Cvarn_xls_map_col::extract_as},
    {"ignore_if", &Cvarn_xls_map_col::ignore_if},
    {"stop_read_if", &Cvarn_xls_map_col::stop_read_if},
    {"carry_prev_value", &Cvarn_xls_map_col::carry_prev_value},
    {"send_currency_to", &Cvarn_xls_map_col::send_currency_to},
};

// Each entry starts with a comma, so the list must follow another column: "c." gives ",
// c.xgrid_column, c.force_read_as" and so on.
std::string FieldList(const char* prefix) {
  std::string list;
  for (const Field& field : kFields) list += std::string(", ") + prefix + field.column;
  return list;
}

void Select(qmk_recordset& rs, const std::string& sql) {
  if (!rs.do_select(sql)) throw std::runtime_error(rs.last_error());
}

// Runs each statement with the id bound as ":key".
void ExecuteForId(varn_client& client, const std::string& id, std::initializer_list<const char*> statements) {
  // Statements run in the given order, each on a fresh recordset with its own parameter.
  for (const char* sql : statements) {
    qmk_recordset rs(client);
    rs.add_param_id("key", id);
    rs.execute_or_throw(sql);
  }
}

void InsertMap(varn_client& client, const std::string& doctype_id, const Cvarn_xls_map& map, int position) {
  qmk_recordset header(client);
  header.add_param_id("id", map.id);
  header.add_param_id("idtype", doctype_id);
  header.add_param("header_text", map.get_header_text());
  header.add_param("header_pos", position);
  header.execute_or_throw(
      "INSERT INTO varnsys_xls_headers (id, idtype, header_text, header_pos) "
      "VALUES (:id, :idtype, :header_text, :header_pos)");
  std::string columns = "id_header, position, header_text" + FieldList("");
  std::string values = ":id_header, :position, :header_text";
  for (const Field& field : kFields) values += std::string(", :") + field.column;
  // One row is written per header position, so a repeated header text is stored twice with the
  // same record.
  for (std::size_t index = 0; index < map.headers.size(); ++index) {
    const std::string& text = map.headers[index];
    auto record = map.columns.find(text);
    // A header without a record is stored with empty fields, which keeps its place in the list.
    Cvarn_xls_map_col fields = record == map.columns.end() ? Cvarn_xls_map_col{} : record->second;
    qmk_recordset column(client);
    column.add_param_id("id_header", map.id);
    column.add_param("position", static_cast<int>(index));
    column.add_param("header_text", text);
    for (const Field& field : kFields) column.add_param(field.column, fields.*field.member);
    column.execute_or_throw("INSERT INTO varnsys_xls_map_cols (" + columns + ") VALUES (" + values + ")");
  }
}

std::vector<std::string> HeaderList(varn_client& client, const std::string& header_id) {
  qmk_recordset rs(client);
  rs.add_param_id("id", header_id);
  Select(rs, "SELECT header_text FROM varnsys_xls_map_cols WHERE id_header = :id ORDER BY position");
  std::vector<std::string> headers;
  for (; !rs.is_eof(); rs.move_next()) headers.push_back(rs.get_val_string("header_text"));
  return headers;
}

}  // namespace

std::vector<Cvarn_xls_map> XlsMapStore::Load(varn_client& client, const std::string& doctype_id) {
  qmk_recordset rs(client);
  rs.add_param_id("idtype", doctype_id);
  // The left join keeps configurations without columns, and h.id in the order keeps each one's
  // rows together when two share a header_pos.
  Select(rs, "SELECT h.id AS id, c.position AS position, c.header_text AS column_header" + FieldList("c.") +
                 " FROM varnsys_xls_headers h LEFT JOIN varnsys_xls_map_cols c ON c.id_header = h.id "
                 "WHERE h.idtype = :idtype ORDER BY h.header_pos, h.id, c.position");
  std::vector<Cvarn_xls_map> maps;
  for (; !rs.is_eof(); rs.move_next()) {
    std::string id = rs.get_val_string("id");
    // A change of id starts a new map, which works only because the rows come grouped by id.
    if (maps.empty() || maps.back().id != id) maps.emplace_back(id, std::vector<std::string>{});
    if (!rs.get_value("position")) continue;  // a configuration without columns
    Cvarn_xls_map& map = maps.back();
    std::string header = rs.get_val_string("column_header");
    map.headers.push_back(header);
    if (map.columns.count(header)) continue;  // equal header texts share the first record
    Cvarn_xls_map_col& record = map.columns[header];
    for (const Field& field : kFields) record.*field.member = rs.get_val_string(field.column);
  }
  return maps;
}

void XlsMapStore::Save(varn_client& client, const std::string& doctype_id, const std::vector<Cvarn_xls_map>& maps) {
  DbTransaction transaction(client.db());
  // The column rows go first, since they are found through the header rows that the second
  // statement removes.
  ExecuteForId(
      client, doctype_id,
      {"DELETE FROM varnsys_xls_map_cols WHERE id_header IN (SELECT id FROM varnsys_xls_headers WHERE idtype = :key)",
       "DELETE FROM varnsys_xls_headers WHERE idtype = :key"});
  // Positions are renumbered from 0 in list order, whatever they were before.
  for (std::size_t position = 0; position < maps.size(); ++position)
    InsertMap(client, doctype_id, maps[position], static_cast<int>(position));
  transaction.Commit();
}

// The remaining configurations keep their header_pos; Load only sorts by it, so a gap does not
// change their order.
void XlsMapStore::Delete(varn_client& client, const std::string& header_id) {
  DbTransaction transaction(client.db());
  ExecuteForId(
      client, header_id,
      {"DELETE FROM varnsys_xls_map_cols WHERE id_header = :key", "DELETE FROM varnsys_xls_headers WHERE id = :key"});
  transaction.Commit();
}

std::optional<std::pair<std::string, std::string>> XlsMapStore::FindInOtherType(varn_client& client,
                                                                                const std::vector<std::string>& headers,
                                                                                const std::string& doctype_id) {
  // A map with no id, built only to get the same joined text that InsertMap stores.
  Cvarn_xls_map wanted("", headers);
  qmk_recordset rs(client);
  rs.add_param("header_text", wanted.get_header_text());
  rs.add_param_id("idtype", doctype_id);
  // The joined text finds the candidates; the column rows decide, since a header text may
  // itself hold a ",".
  Select(rs,
         "SELECT id, idtype FROM varnsys_xls_headers WHERE header_text = :header_text AND idtype <> :idtype "
         "ORDER BY idtype, header_pos");
  std::vector<std::pair<std::string, std::string>> candidates;
  for (; !rs.is_eof(); rs.move_next()) candidates.emplace_back(rs.get_val_string("id"), rs.get_val_string("idtype"));
  // The candidates are copied out and the recordset closed before HeaderList queries the same
  // client.
  rs.close();
  // Count, order and exact text must agree: with "," between the texts, {"a,b"} and {"a", "b"}
  // join to the same text but differ here.
  for (const auto& candidate : candidates)
    if (HeaderList(client, candidate.first) == headers) return candidate;
  return std::nullopt;
}
