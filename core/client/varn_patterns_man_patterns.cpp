// The pattern calls of the pattern manager: pattern tables and their Zaredor-Udus.
#include "../db/DbConnection.h"
#include "../db/DbDialect.h"
#include "../db/DbTransaction.h"
#include "../log/CoreLog.h"
#include "varn_client.h"
#include "varn_patterns_man.h"

#include <common/GuidString.h>

#include <soci/soci.h>

#include <cstdlib>

namespace {

// Space, tab, CR and LF count as blank, so "" and " \t" are blank and " a " is not. The text is
// only tested here, never trimmed.
bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// The columns a record is read from, in ReadRecord's order.
constexpr const char* kRecordSelect =
    "SELECT CAST(p.ID AS TEXT), p.PATTGUID, l.NAME, p.SEARCH_PATTERN, p.VALUE, p.OPTIONS, p.FLAG, p.REGEXP, "
    "p.TYPEID, p.ENTITY, p.MKVALUE, p.USERVAL1, p.USERVAL2, p.USERVAL3, p.ACTIVE, CAST(p.KEY_TYPE AS TEXT), "
    "CAST(p.SCORE_MIN AS TEXT) FROM varnsys_patterns p "
    "JOIN varnsys_pattern_lists l ON l.ID = p.ID_PATT_LIST ";

// A NULL column reads as an empty string. The default passed to row.get matters: without it SOCI
// throws on NULL, and one unset column would stop a whole list from loading.
std::string Text(const soci::row& row, std::size_t column) { return row.get<std::string>(column, std::string()); }

// Turns one kRecordSelect row into a record by column position, so the select list and the
// positions used here must change together. get_varn_label_pattern and fill_pattern_list both read
// through it.
varn_label_pattern ReadRecord(const soci::row& row) {
  varn_label_pattern record;
  // The index in this array is the column number. The nullptr at 5 keeps the place of OPTIONS,
  // which is parsed below instead of copied; without it FLAG and the fields after it would each
  // take the value of the column before theirs.
  std::string* const texts[] = {
      &record.id,        &record.guid,        &record.list_name,   &record.pattern,     &record.value,
      nullptr,           &record.flag,        &record.regexp,      &record.type_id,     &record.entity,
      &record.masterkey, &record.user_value1, &record.user_value2, &record.user_value3, &record.active};
  for (std::size_t column = 0; column < std::size(texts); ++column)
    if (texts[column]) *texts[column] = Text(row, column);
  // One OPTIONS text fills three fields: fuzzy, alone and flags. update_varn_label_pattern uses
  // the same parser before it writes the text back.
  varn_label_pattern::ParseOptions(Text(row, 5), record.fuzzy, record.alone, record.flags);
  // Columns 15 and 16 lie past the end of the array and arrive as text because the query casts
  // them. NULL becomes an empty string and then 0, while "3" gives key_type 3.
  record.key_type = std::atoi(Text(row, 15).c_str());
  record.score_min = std::atof(Text(row, 16).c_str());
  return record;
}

// Finds a list's ID by its name on the caller's session, so inside a transaction it also sees that
// transaction's own changes. 0 stands for "no such list", which is why callers test for greater
// than 0.
long long ListId(DbConnection& db, const std::string& name) {
  long long id = 0;
  soci::indicator null = soci::i_ok;
  db.sql() << "SELECT ID FROM varnsys_pattern_lists WHERE NAME = :n", soci::use(name, "n"), soci::into(id, null);
  // got_data tells whether a row came back and the indicator whether its ID was set. Both are
  // needed, as a query without rows is not an error in SOCI.
  return db.sql().got_data() && null == soci::i_ok ? id : 0;
}

}  // namespace

// A non-negative id selects by ID and guid is then ignored; a negative id selects by guid. For
// example, id 7 reads row 7 whatever the guid, and id -1 with a guid reads the row that carries
// it.
int varn_patterns_man::get_varn_label_pattern(int id, const std::string& guid, varn_label_pattern& record) {
  // Cleared before the guarded part, so a refused lookup leaves an empty record and not the one
  // the caller passed in.
  record = varn_label_pattern();
  return CoreGuard("varn_patterns_man::get_varn_label_pattern", last_error_, [&] {
    DbLease db = connection();
    // soci::use keeps a reference, not a copy, so this widened value must live as long as the
    // rowset does.
    const long long key = id;
    soci::rowset<soci::row> rows =
        id >= 0 ? (db.sql().prepare << std::string(kRecordSelect) + "WHERE p.ID = :id", soci::use(key, "id"))
                : (db.sql().prepare << std::string(kRecordSelect) + "WHERE p.PATTGUID = :g", soci::use(guid, "g"));
    // Returning from the first pass takes the first row; reaching the line after the loop means
    // that there was none.
    for (const soci::row& row : rows) {
      record = ReadRecord(row);
      return 1;
    }
    return Refuse("La etiqueta no existe");
  });
}

// Saves the editable part of a record to the row chosen by the id argument, not by record.id.
// Type, master key, active state, key type and minimum score are not in the UPDATE, so changes to
// those fields of the record are not stored.
int varn_patterns_man::update_varn_label_pattern(const std::string& table, int id, const std::string& /*unused*/,
                                                 const varn_label_pattern& record) {
  return CoreGuard("varn_patterns_man::update_varn_label_pattern", last_error_, [&] {
    DbLease db = connection();
    DbTransaction transaction(db);
    const long long key = id;
    // OPTIONS is read first because only its fuzzy part is replaced; the rest of the stored text
    // has to be carried over into the new one.
    std::string options;
    soci::indicator null = soci::i_ok;
    db.sql() << "SELECT p.OPTIONS FROM varnsys_patterns p JOIN varnsys_pattern_lists l ON l.ID = p.ID_PATT_LIST "
                "WHERE p.ID = :id AND (l.NAME = :t OR :t2 = '')",
        soci::use(key, "id"), soci::use(table, "t"), soci::use(table, "t2"), soci::into(options, null);
    // This must come before options is used: a missing row and a row whose OPTIONS is NULL both
    // leave no text, but only the first is refused.
    if (!db.sql().got_data()) return Refuse("La etiqueta no existe");
    int fuzzy = 0, alone = 0;
    std::vector<std::string> flags;
    varn_label_pattern::ParseOptions(null == soci::i_ok ? options : "", fuzzy, alone, flags);
    // fuzzy comes from the record, alone and flags from the stored row. If the row parses to fuzzy
    // 0 and alone 1 and the record holds fuzzy 2 and alone 0, the new text is built from 2, true
    // and the stored flags.
    const std::string new_options = varn_label_pattern::OptionsText(record.fuzzy, alone != 0, flags);
    db.sql() << "UPDATE varnsys_patterns SET FLAG = :f, VALUE = :v, SEARCH_PATTERN = :p, REGEXP = :r, OPTIONS = :o, "
                "ENTITY = :e, USERVAL1 = :u1, USERVAL2 = :u2, USERVAL3 = :u3 WHERE ID = :id",
        soci::use(record.flag, "f"), soci::use(record.value, "v"), soci::use(record.pattern, "p"),
        soci::use(record.regexp, "r"), soci::use(new_options, "o"), soci::use(record.entity, "e"),
        soci::use(record.user_value1, "u1"), soci::use(record.user_value2, "u2"), soci::use(record.user_value3, "u3"),
        soci::use(key, "id");
    transaction.Commit();
    return 1;
  });
}

// Inserts a pattern and returns its new ID, 0 when the same pattern is already in the list, or -1
// when it is refused or fails. Callers have to tell 0 from -1, as import_single_item does.
int varn_patterns_man::add_pattern(int id, int list_id, const std::string& table, const std::string& pattern,
                                   const std::string& alias, const std::string& value, const std::string& options,
                                   const std::string& flag, const std::string& regexp, const std::string& description,
                                   const std::string& type_id, const std::string& source_document,
                                   const std::string& entity, const std::string& masterkey,
                                   const std::string& source_page, const std::string& text_rect,
                                   const std::string& data_rect, const std::string& language,
                                   const std::string& user_value1, const std::string& user_value2,
                                   const std::string& user_value3, int key_type, int priority, int hits, int misses,
                                   double score_min, double weight, int locked) {
  if (id != -1) {
    Refuse("Solo se pueden añadir etiquetas nuevas");
    return -1;
  }
  long long created = -1;
  const int ok = CoreGuard("varn_patterns_man::add_pattern", last_error_, [&] {
    DbLease db = connection();
    DbTransaction transaction(db);
    // A positive list_id wins and table is then not looked at; otherwise the list is found by
    // name. A given list_id is not looked up here.
    long long list = list_id > 0 ? list_id : ListId(*db, table);
    if (list <= 0) return Refuse("La lista de etiquetas no existe");
    long long same = 0;
    // Two patterns are the same when list, search pattern, value, type, master key and entity all
    // agree. Alias, options, flag and regexp do not count, so a call that differs only in those
    // adds nothing and changes nothing. A NULL in one of the compared columns never equals a bound
    // value.
    db.sql() << "SELECT COUNT(*) FROM varnsys_patterns WHERE ID_PATT_LIST = :l AND SEARCH_PATTERN = :p AND "
                "VALUE = :v AND TYPEID = :t AND MKVALUE = :m AND ENTITY = :e",
        soci::use(list, "l"), soci::use(pattern, "p"), soci::use(value, "v"), soci::use(type_id, "t"),
        soci::use(masterkey, "m"), soci::use(entity, "e"), soci::into(same);
    if (same > 0) {
      // 0 marks the duplicate, and returning 1 makes the call count as done. Nothing has been
      // written yet, so there is nothing to commit.
      created = 0;
      return 1;
    }
    // The GUID is made here so that the new row can be found again after the INSERT, whose ID the
    // database assigns.
    const std::string guid = NewGuidString();
    const std::string active = "1";
    // The values are bound by name, so the order of the use calls is free but each name must match
    // its placeholder. The current time is an SQL expression that differs by engine, so it is
    // joined into the text; bound, it would be stored as a plain string.
    db.sql() << "INSERT INTO varnsys_patterns (PATTGUID, ID_PATT_LIST, SEARCH_PATTERN, SEARCH_ALIAS, VALUE, OPTIONS, "
                "FLAG, REGEXP, DESCRIPTION, TYPEID, SRC_DOC, ENTITY, MKVALUE, SRC_PAGE, SRC_TEXT_RECT, SRC_DATA_RECT, "
                "SRC_LANG, USERVAL1, USERVAL2, USERVAL3, KEY_TYPE, PRIORITY, HITS, MISSES, SCORE_MIN, WEIGHT, LOCKED, "
                "ACTIVE, CREATED) VALUES (:g, :l, :p, :a, :v, :o, :f, :r, :d, :t, :sd, :e, :m, :sp, :tr, :dr, :lg, "
                ":u1, :u2, :u3, :kt, :pr, :h, :mi, :sm, :w, :lk, :ac, " +
                    db.dialect().Now() + ")",
        soci::use(guid, "g"), soci::use(list, "l"), soci::use(pattern, "p"), soci::use(alias, "a"),
        soci::use(value, "v"), soci::use(options, "o"), soci::use(flag, "f"), soci::use(regexp, "r"),
        soci::use(description, "d"), soci::use(type_id, "t"), soci::use(source_document, "sd"), soci::use(entity, "e"),
        soci::use(masterkey, "m"), soci::use(source_page, "sp"), soci::use(text_rect, "tr"), soci::use(data_rect, "dr"),
        soci::use(language, "lg"), soci::use(user_value1, "u1"), soci::use(user_value2, "u2"),
        soci::use(user_value3, "u3"), soci::use(key_type, "kt"), soci::use(priority, "pr"), soci::use(hits, "h"),
        soci::use(misses, "mi"), soci::use(score_min, "sm"), soci::use(weight, "w"), soci::use(locked, "lk"),
        soci::use(active, "ac");
    // Reads the assigned ID through the GUID, which works alike on both engines. The row is
    // visible before Commit because the same session inserted it.
    db.sql() << "SELECT ID FROM varnsys_patterns WHERE PATTGUID = :g", soci::use(guid, "g"), soci::into(created);
    transaction.Commit();
    return 1;
  });
  // created is filled before Commit, so ok has to decide whether the ID is reported. After a
  // missing list created is still -1.
  return ok ? static_cast<int>(created) : -1;
}

// Returns 1 when the list exists, 0 when it does not, and -1 when the lookup did not finish. A
// name that was found is also left in last_error_, so after this call that field may hold text
// that is not an error.
int varn_patterns_man::exist_pattern_List(const std::string& name) {
  int exists = -1;
  CoreGuard("varn_patterns_man::exist_pattern_List", last_error_, [&] {
    // The lease is a temporary that lives to the end of this full expression, long enough for
    // ListId to finish with the connection.
    exists = ListId(*connection(), name) > 0 ? 1 : 0;
    if (exists) last_error_ = name;
    return 1;
  });
  return exists;
}

// The name is checked before a connection is borrowed and is stored as given, with any outer
// blanks kept.
int varn_patterns_man::add_pattern_list(const std::string& name) {
  if (Blank(name)) return Refuse("El nombre de la lista es obligatorio");
  return CoreGuard("varn_patterns_man::add_pattern_list", last_error_, [&] {
    DbLease db = connection();
    DbTransaction transaction(db);
    // Check and INSERT run in one transaction, and a name that is already taken is refused instead
    // of counted as success, unlike a duplicate in add_pattern.
    if (ListId(*db, name) > 0) return Refuse("La lista ya existe");
    db.sql() << "INSERT INTO varnsys_pattern_lists (NAME) VALUES (:n)", soci::use(name, "n");
    transaction.Commit();
    return 1;
  });
}

// Replaces the contents of list with the matching patterns in ID order. The unnamed parameters
// have no effect on the result.
int varn_patterns_man::fill_pattern_list(const std::string& table, varn_patterns_list& list, const std::string& type_id,
                                         const std::string& masterkey, const std::string& entity, const std::string&,
                                         int, const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&) {
  list.items.clear();
  return CoreGuard("varn_patterns_man::fill_pattern_list", last_error_, [&] {
    DbLease db = connection();
    // Checked separately because the query gives no rows both for an unknown list and for one
    // without matches; the first is refused, the second returns 1 with no items.
    if (ListId(*db, table) <= 0) return Refuse("La lista de etiquetas no existe");
    // Each filter is bound twice under two names: one placeholder tests whether the filter is set,
    // the other compares it with the column. One statement thus serves all combinations of
    // filters.
    soci::rowset<soci::row> rows =
        (db.sql().prepare << std::string(kRecordSelect) +
                                 "WHERE l.NAME = :n AND (:t = '' OR p.TYPEID = :t2) AND (:m = '' OR p.MKVALUE = :m2) "
                                 "AND (:e = '' OR p.ENTITY = '' OR p.ENTITY = :e2) ORDER BY p.ID",
         soci::use(table, "n"), soci::use(type_id, "t"), soci::use(type_id, "t2"), soci::use(masterkey, "m"),
         soci::use(masterkey, "m2"), soci::use(entity, "e"), soci::use(entity, "e2"));
    for (const soci::row& row : rows) list.items.push_back(ReadRecord(row));
    return 1;
  });
}

int varn_patterns_man::delete_pattern(int id) {
  return CoreGuard("varn_patterns_man::delete_pattern", last_error_, [&] {
    DbLease db = connection();
    const long long key = id;
    // A prepared statement object is used because the number of affected rows is read from it
    // after it has run.
    soci::statement statement = (db.sql().prepare << "DELETE FROM varnsys_patterns WHERE ID = :id", soci::use(key));
    statement.execute(true);
    // Deleting a missing ID is not an SQL error, so the row count is the only sign of it.
    return statement.get_affected_rows() > 0 ? 1 : Refuse("La etiqueta no existe");
  });
}

int varn_patterns_man::activate_pattern(int id, const std::string& active) {
  return CoreGuard("varn_patterns_man::activate_pattern", last_error_, [&] {
    DbLease db = connection();
    const long long key = id;
    // Only the exact text "0" deactivates; "1", "2" and "false" all store "1".
    const std::string value = active == "0" ? "0" : "1";
    soci::statement statement = (db.sql().prepare << "UPDATE varnsys_patterns SET ACTIVE = :a WHERE ID = :id",
                                 soci::use(value, "a"), soci::use(key, "id"));
    statement.execute(true);
    // Both engines count matched rows, changed or not, so activating a pattern that is already
    // active still succeeds.
    return statement.get_affected_rows() > 0 ? 1 : Refuse("La etiqueta no existe");
  });
}

// The same as activate_pattern, with the row found by its GUID.
int varn_patterns_man::activate_pattern_guid(const std::string& guid, const std::string& active) {
  return CoreGuard("varn_patterns_man::activate_pattern_guid", last_error_, [&] {
    DbLease db = connection();
    const std::string value = active == "0" ? "0" : "1";
    soci::statement statement = (db.sql().prepare << "UPDATE varnsys_patterns SET ACTIVE = :a WHERE PATTGUID = :g",
                                 soci::use(value, "a"), soci::use(guid, "g"));
    statement.execute(true);
    return statement.get_affected_rows() > 0 ? 1 : Refuse("La etiqueta no existe");
  });
}

// Returns 0 both for an unknown list and for a lookup that did not finish; exist_pattern_List
// keeps these apart.
long long varn_patterns_man::get_pattern_List_ID(const std::string& name) {
  long long id = 0;
  CoreGuard("varn_patterns_man::get_pattern_List_ID", last_error_, [&] {
    id = ListId(*connection(), name);
    return 1;
  });
  return id;
}

// The flag changes nothing: the names of all lists are returned in the database's sort order. If
// reading stops early, the result holds the names read up to then.
std::vector<std::string> varn_patterns_man::get_patterns_list(int /*flag*/) {
  std::vector<std::string> names;
  CoreGuard("varn_patterns_man::get_patterns_list", last_error_, [&] {
    DbLease db = connection();
    soci::rowset<std::string> rows = db.sql().prepare << "SELECT NAME FROM varnsys_pattern_lists ORDER BY NAME";
    for (const std::string& name : rows) names.push_back(name);
    return 1;
  });
  return names;
}

// Adds value as both the search pattern and the value of a new pattern. The test on the list stops
// at 0 and at -1, so an unknown list and a failed lookup both give 0.
int varn_patterns_man::import_single_item(const std::string& pattern_list, const std::string& value) {
  if (pattern_list.empty() || value.empty() || exist_pattern_List(pattern_list) <= 0) return 0;
  // The -1 asks for a new pattern and the list ID 0 makes add_pattern find the list by name.
  // Importing the same value twice succeeds both times: the second call gets 0, which still passes
  // the test, and only -1 fails.
  return add_pattern(-1, 0, pattern_list, value, "", value, "fuz:0", "", "", "", "", "", "", "", "", "", "", "", "", "",
                     "", 0, 0, 0, 0, 0, 0, 0) >= 0;
}
