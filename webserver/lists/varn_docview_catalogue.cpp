/*
 * Builds the ordered column list of a job's document list, and the FROM clause those columns are
 * read from. varn_docview_catalogue first maps the stored types of the tables' columns, then
 * appends kTableA, the job table's own columns, the "usr$" columns of qmv_doc_status and kTableB
 * to one vector. The steps that read the database run under Guarded, so a failing one is reported
 * and the others still add their columns. The aliases jt, d, b, ue, u1 and u2 are shared: each
 * entry's SQL, the keys of the type map and varn_docview_from must agree on them.
 */
#include "varn_docview_catalogue.h"

#include <core/batch/varn_dbfs.h>
#include <core/client/varn_client.h>
#include <core/db/DbCatalog.h>
#include <core/db/DbConnection.h>

#include <cctype>
#include <exception>
#include <map>

namespace {

struct FixedColumn {
  const char* label;
  const char* dbname;  // "JT" stands for the job table
  int visible, combo_search, type;
  const char* flags;
  const char* sql;  // "table.column" of the query's aliases
};

// The order here is the order of the catalogue, and the entries with visible 1 form the default
// display. `type` is a fixed code of the entry; the type the database stores goes to db_type in
// AddFixed.
constexpr FixedColumn kTableA[] = {
    {"Lote", "[qmv_batches_status].batch_name", 1, 1, 10, "lst=userbatches", "b.batch_name"},
    {"Entidad", "[qmv_batches_status].entity_id", 1, 1, 10, "lst=entity_id", "b.entity_id"},
    {"Documento", "JT.[docpos]", 1, 1, 4, "", "jt.docpos"},
    {"Estado documento", "[qmv_doc_status].doc_status", 1, 1, 10, "lst=sys_docstatus", "d.doc_status"},
    {"Estado validación", "[qmv_doc_status].val_status", 1, 1, 10, "", "d.val_status"},
    {"Id Lote", "JT.[idbatch]", 0, 0, 15, "", "jt.idbatch"},
    {"Id Documento", "JT.[iddoc]", 0, 0, 15, "", "jt.iddoc"},
    {"Páginas", "[qmv_doc_status].doc_pages", 1, 0, 4, "", "d.doc_pages"},
    {"Creador", "[qmv_users_1].name AS doc_creator_name", 1, 1, 10, "lst=users", "u1.name"},
    {"Propietario del lote", "[qmv_users_2].name AS batch_owner_name", 1, 1, 10, "lst=users", "u2.name"},
    {"Fecha creación", "[qmv_doc_status].doc_creation", 1, 1, 23, "", "d.doc_creation"},
    {"Último editor", "[qmv_users].name AS doc_last_editor_name", 1, 1, 10, "lst=users", "ue.name"},
    {"Fecha edición", "[qmv_doc_status].last_edit_time", 1, 1, 23, "", "d.last_edit_time"},
    {"Estado lote", "[qmv_batches_status].status", 1, 1, 10, "", "b.status"},
    {"Nota validación", "[qmv_doc_status].val_status_text", 0, 1, 10, "", "d.val_status_text"},
};

// "Proceso finalizado" labels two entries, d.sys_processed_finish and b.process_ended, so entries
// are told apart by dbname and not by label.
constexpr FixedColumn kTableB[] = {
    {"Id creador", "[qmv_doc_status].doc_creator", 0, 0, 15, "", "d.doc_creator"},
    {"Versión tipo", "[qmv_doc_status].shared_type_id_version", 0, 0, 4, "", "d.shared_type_id_version"},
    {"Versión tipo procesado", "[qmv_doc_status].sys_processed_version", 0, 0, 4, "", "d.sys_processed_version"},
    {"Proceso finalizado", "[qmv_doc_status].sys_processed_finish", 0, 0, 4, "", "d.sys_processed_finish"},
    {"Idioma 1", "[qmv_doc_status].sys_lang_code1", 1, 0, 10, "", "d.sys_lang_code1"},
    {"Idioma 2", "[qmv_doc_status].sys_lang_code2", 0, 0, 10, "", "d.sys_lang_code2"},
    {"Idioma 3", "[qmv_doc_status].sys_lang_code3", 0, 0, 10, "", "d.sys_lang_code3"},
    {"Fichero origen", "[qmv_doc_status].SrcFile", 0, 1, 10, "", "d.SrcFile"},
    {"Id editor", "[qmv_doc_status].last_editor", 0, 0, 15, "", "d.last_editor"},
    {"Id type", "[qmv_doc_status].id_type", 0, 0, 15, "", "d.id_type"},
    {"Procesado", "[qmv_doc_status].doc_processed", 1, 0, 3, "", "d.doc_processed"},
    {"Lote modificado", "[qmv_batches_status].last_changes", 0, 0, 23, "", "b.last_changes"},
    {"Servidor procesado", "[qmv_batches_status].process_server", 0, 0, 10, "", "b.process_server"},
    {"Proceso iniciado", "[qmv_batches_status].process_started", 0, 0, 23, "", "b.process_started"},
    {"Proceso finalizado", "[qmv_batches_status].process_ended", 0, 0, 23, "", "b.process_ended"},
    {"Documentos lote", "[qmv_batches_status].batch_documents", 0, 0, 3, "", "b.batch_documents"},
    {"Páginas lote", "[qmv_batches_status].batch_images", 0, 0, 3, "", "b.batch_images"},
    {"Errores lote", "[qmv_batches_status].batch_errors ", 0, 0, 3, "", "b.batch_errors"},
    {"Para configurar en lote", "[qmv_batches_status].batch_toconfig", 0, 0, 3, "", "b.batch_toconfig"},
    {"Id propietario lote", "[qmv_batches_status].id_owner", 0, 0, 15, "", "b.id_owner"},
    {"Fecha creación lote", "[qmv_batches_status].date_created", 0, 0, 23, "", "b.date_created"},
    {"Id editor lote", "[qmv_batches_status].id_usr", 0, 0, 15, "", "b.id_usr"},
    {"Creador imap", "[qmv_batches_status].imap_owner", 0, 0, 10, "", "b.imap_owner"},
};

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes of accented letters can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The stored type codes of the tables the fixed columns read, by alias and lower-cased column.
using StoredTypes = std::map<std::string, int>;

// Keys join alias and lower-cased column: SrcFile of qmv_doc_status under "d" is stored as
// "d.srcfile". The same table can be added under several aliases.
void AddStoredTypes(DbCatalog& catalog, const std::string& table, const std::string& alias, StoredTypes& types) {
  for (const DbColumn& column : catalog.Columns(table)) types[alias + "." + Lower(column.name)] = column.type;
}

// A name as a bracketed identifier, "]" doubled.
std::string Bracketed(const std::string& name) {
  std::string text = "[";
  // A name such as a]b comes out as [a]]b], so the bracket inside does not end the identifier.
  for (char c : name) text += c == ']' ? std::string("]]") : std::string(1, c);
  return text + "]";
}

// Turns one fixed entry into a view_field: the job table's name goes into the key, the label is
// translated when a translator is given, and the stored type is looked up by the entry's SQL.
void AddFixed(const FixedColumn& column, const std::string& jt, const StoredTypes& types,
              const varn_docview_catalogue_input& input, std::vector<view_field>& catalogue) {
  view_field field;
  field.dbname = column.dbname;
  // Only the two leading letters are replaced: with jt "[x]", "JT.[docpos]" becomes
  // "[x].[docpos]".
  if (field.dbname.rfind("JT", 0) == 0) field.dbname = jt + field.dbname.substr(2);
  field.viewname = input.translate ? input.translate(column.label) : column.label;
  field.visible = column.visible;
  field.combo_search = column.combo_search;
  field.quick_search = 1;
  field.type = column.type;
  field.flags = column.flags;
  field.sql = column.sql;
  auto stored = types.find(Lower(column.sql));
  // A column missing from the map, for instance because reading the types failed, counts as text.
  field.db_type = stored == types.end() ? DbCatalog::kText : stored->second;
  field.text_column = field.db_type == DbCatalog::kText;
  catalogue.push_back(std::move(field));
}

// The label, list and editable flag of a user field ("usr$" parts split at "$").
void ApplyUserField(const std::string& name, bool in_doc_status, const varn_docview_catalogue_input& input,
                    view_field& field) {
  // Position 4 skips "usr$": "usr$lst$colors$Colour" gives the parts "lst", "colors" and "Colour".
  std::vector<std::string> parts;
  size_t start = 4;
  while (true) {
    const size_t dollar = name.find('$', start);
    parts.push_back(name.substr(start, dollar == std::string::npos ? std::string::npos : dollar - start));
    if (dollar == std::string::npos) break;
    start = dollar + 1;
  }
  // The last part is the label; a name that ends in "$" has an empty last part and shows whole.
  field.viewname = parts.back().empty() ? name : parts.back();
  std::string flags;
  auto add = [&](const std::string& item) { flags += (flags.empty() ? "" : "|") + item; };
  for (size_t i = 0; i < parts.size(); ++i) {
    // "lst" takes the part after it as the list's name, so "usr$lst$colors$Colour" gives
    // "usrlst=colors", and "usrlst=colors|qmv_doc_status" for a column of qmv_doc_status. An "lst"
    // that comes last or before an empty part adds no flag.
    if (parts[i] == "lst" && i + 1 < parts.size() && !parts[i + 1].empty()) {
      add("usrlst=" + parts[i + 1]);
      if (in_doc_status) add("qmv_doc_status");
      if (input.cache_list) input.cache_list(parts[i + 1]);
    } else if (parts[i] == "edt") {
      add("allowsedit");
    }
  }
  field.flags = flags;
}

// Searching backwards from position 0 tests the start of the name only; the case must match.
bool IsUserFieldName(const std::string& name) { return name.rfind("usr$", 0) == 0; }

void AddTableFields(DbCatalog& catalog, const std::string& table, const std::string& jt,
                    const varn_docview_catalogue_input& input, std::vector<view_field>& catalogue) {
  for (const DbColumn& column : catalog.Columns(table)) {
    // These three already come from kTableA under the same job table; adding them again would put
    // the same key in the catalogue twice.
    if (column.name == "iddoc" || column.name == "idbatch" || column.name == "docpos") continue;
    view_field field;
    field.dbname = jt + "." + Bracketed(column.name);
    field.viewname = column.name;
    field.visible = 1;
    field.quick_search = 1;
    field.type = field.db_type = column.type;
    field.text_column = column.type == DbCatalog::kText;
    field.sql = "jt." + DbCatalog::Quote(column.name);
    // Runs after the plain settings because it replaces the label and the flags.
    if (IsUserFieldName(column.name)) ApplyUserField(column.name, false, input, field);
    catalogue.push_back(std::move(field));
  }
}

// Takes only the "usr$" columns, since the fixed tables name the other columns of qmv_doc_status
// they offer. Unlike AddTableFields it does not set visible, which keeps view_field's default.
void AddStatusUserFields(DbCatalog& catalog, const varn_docview_catalogue_input& input,
                         std::vector<view_field>& catalogue) {
  for (const DbColumn& column : catalog.Columns("qmv_doc_status")) {
    if (!IsUserFieldName(column.name)) continue;
    view_field field;
    field.dbname = "[qmv_doc_status]." + Bracketed(column.name);
    field.quick_search = 1;
    field.type = field.db_type = column.type;
    field.text_column = column.type == DbCatalog::kText;
    field.sql = "d." + DbCatalog::Quote(column.name);
    ApplyUserField(column.name, true, input, field);
    catalogue.push_back(std::move(field));
  }
}

// Runs a step and hands the text of a std::exception to input.report, if set, instead of passing
// it on. Fields the step appended before it threw stay in the catalogue.
template <typename Step>
void Guarded(const varn_docview_catalogue_input& input, Step&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    if (input.report) input.report("qmk_viewdocuments_app::prepare_view_fields", e.what());
  }
}

}  // namespace

// The inner joins leave out documents without a status row or a batch row. The user joins are left
// joins, so a document whose editor, creator or batch owner is not in qmv_users still appears,
// with a null name. The table name is inserted as given, so the caller must quote it.
std::string varn_docview_from(const std::string& quoted_job_table) {
  return " FROM " + quoted_job_table +
         " jt INNER JOIN qmv_doc_status d ON jt.iddoc = d.id_doc INNER JOIN qmv_batches_status b ON d.id_batch = "
         "b.id_batch LEFT JOIN qmv_users ue ON d.last_editor = ue.id LEFT JOIN qmv_users u1 ON d.doc_creator = u1.id "
         "LEFT JOIN qmv_users u2 ON b.id_owner = u2.id";
}

std::vector<view_field> varn_docview_catalogue(varn_client& client, const varn_docview_catalogue_input& input) {
  std::vector<view_field> catalogue;
  const std::string table = varn_dbfs::job_table(input.job_name);
  const std::string jt = Bracketed(table);
  // The catalog works on the leased connection, so the lease is declared before it and outlives
  // it.
  DbLease lease = client.db();
  DbCatalog catalog(*lease);
  StoredTypes types;
  // One guard covers all these reads: if one throws, the later tables are not read, but the types
  // found so far are kept.
  Guarded(input, [&] {
    AddStoredTypes(catalog, "qmv_doc_status", "d", types);
    AddStoredTypes(catalog, "qmv_batches_status", "b", types);
    AddStoredTypes(catalog, table, "jt", types);
    // The query joins qmv_users three times, so its types are stored once under each alias.
    for (const char* alias : {"ue", "u1", "u2"}) AddStoredTypes(catalog, "qmv_users", alias, types);
  });
  for (const FixedColumn& column : kTableA) {
    // Compares the untranslated label, so the choice does not depend on the language.
    if (std::string(column.label) == "Entidad" && !input.entities) continue;
    AddFixed(column, jt, types, input, catalogue);
  }
  Guarded(input, [&] {
    // Thrown so that Guarded reports the missing table; the catalogue then goes on without the
    // index fields.
    if (catalog.FindTable(table).empty()) throw std::runtime_error("The job's document table does not exist");
    AddTableFields(catalog, table, jt, input, catalogue);
  });
  // Has its own guard, so a failure over the job table does not cost the user fields of
  // qmv_doc_status.
  Guarded(input, [&] { AddStatusUserFields(catalog, input, catalogue); });
  for (const FixedColumn& column : kTableB) AddFixed(column, jt, types, input, catalogue);
  return catalogue;
}

// Returns keys, not labels, in catalogue order.
std::vector<std::string> varn_docview_default_display(const std::vector<view_field>& catalogue) {
  std::vector<std::string> shown;
  for (const view_field& field : catalogue)
    if (field.visible) shown.push_back(field.dbname);
  return shown;
}
