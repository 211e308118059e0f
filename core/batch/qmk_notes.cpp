/*
 * Reads, counts, adds and changes the status of notes in one of two tables named by the caller.
 * Each public method first sorts its arguments with TableAndObject, then binds the values and runs
 * one SQL statement. Failures are thrown inside CoreGuard, so the error handling sits in one
 * place.
 */
#include "qmk_notes.h"

#include "db/DbTime.h"
#include "db/qmk_recordset.h"
#include "log/CoreLog.h"

#include <common/GuidString.h>

#include <stdexcept>
#include <utility>

namespace {

// A table name cannot be bound as a parameter, so it is joined into the SQL text. This exact match
// is what limits which names get there, and another notes table would have to be added here.
bool IsNotesTable(const std::string& name) { return name == "qmv_notes_document" || name == "qmv_notes_document_type"; }

// The table and the object id in that order; callers pass them either way round.
std::pair<std::string, std::string> TableAndObject(const std::string& first, const std::string& second) {
  // For example, ("42", "qmv_notes_document") comes back as {"qmv_notes_document", "42"}. When
  // neither argument is a known table, the call throws before any SQL runs.
  if (IsNotesTable(first)) return {first, second};
  if (IsNotesTable(second)) return {second, first};
  throw std::runtime_error("'" + first + "' is not a notes table");
}

}  // namespace

int qmk_notes::get_notes(varn_client& client, const std::string& table, const std::string& object_id,
                         std::vector<qmk_note>& notes) {
  // Cleared outside the guard, so a failed call does not leave the notes of an earlier object in
  // the list.
  notes.clear();
  return CoreGuard("qmk_notes::get_notes", [&] {
    auto [name, object] = TableAndObject(table, object_id);
    qmk_recordset rs(client);
    rs.add_param_id("id", object);
    // The note id breaks ties between notes with the same time, which keeps their order the same
    // from one read to the next.
    if (!rs.do_select("SELECT noteguid, username, datetime, note_text, status FROM " + name +
                      " WHERE parentid = :id ORDER BY datetime, noteguid"))
      throw std::runtime_error(rs.last_error());
    // A note without a date gets a zeroed time rather than stopping the read.
    for (; !rs.is_eof(); rs.move_next())
      notes.push_back({rs.get_val_string("noteguid"), rs.get_val_string("username"),
                       rs.get_val_date("datetime").value_or(std::tm{}), rs.get_val_string("note_text"),
                       rs.get_val_string("status")});
    return 1;
  });
}

int qmk_notes::get_notes_count(varn_client& client, const std::string& table, const std::string& object_id) {
  return CoreGuard("qmk_notes::get_notes_count", [&] {
    auto [name, object] = TableAndObject(table, object_id);
    qmk_recordset rs(client);
    rs.add_param_id("id", object);
    // COUNT yields a row even when nothing matches, so an object without notes gives 0. Notes of
    // every status are counted.
    if (!rs.do_select("SELECT COUNT(*) AS n FROM " + name + " WHERE parentid = :id"))
      throw std::runtime_error(rs.last_error());
    return std::atoi(rs.get_val_string("n").c_str());
  });
}

int qmk_notes::save_note(varn_client& client, const std::string& table, const std::string& object_id,
                         const std::string& user, const std::string& text, const std::string& state) {
  return CoreGuard("qmk_notes::save_note", [&] {
    auto [name, object] = TableAndObject(table, object_id);
    qmk_recordset rs(client);
    rs.add_param("id", NewGuidString());
    rs.add_param_id("parent", object);
    rs.add_param("user", user);
    rs.add_param("now", NowLocalTm());
    rs.add_param("text", text);
    rs.add_param("state", state);
    // Exactly one inserted row is success; any other result is thrown as an error.
    if (rs.do_execute("INSERT INTO " + name +
                      " (noteguid, parentid, username, datetime, note_text, status) "
                      "VALUES (:id, :parent, :user, :now, :text, :state)") != 1)
      throw std::runtime_error(rs.last_error());
    return 1;
  });
}

int qmk_notes::set_note_status(varn_client& client, const std::string& table, const std::string& note_id,
                               const std::string& state, const std::string& user) {
  return CoreGuard("qmk_notes::set_note_status", [&] {
    // Here the id is that of a note, not of its parent object; the sorting works alike because it
    // recognises only the table name.
    auto [name, note] = TableAndObject(table, note_id);
    qmk_recordset rs(client);
    rs.add_param("state", state);
    rs.add_param("user", user);
    rs.add_param("now", NowLocalTm());
    rs.add_param_id("id", note);
    long long rows = rs.do_execute("UPDATE " + name +
                                   " SET status = :state, status_changed_by = :user, status_changed_at = :now "
                                   "WHERE noteguid = :id");
    // A negative count is a database failure, while zero means no note has this id and returns 0
    // without an error.
    if (rows < 0) throw std::runtime_error(rs.last_error());
    return rows > 0 ? 1 : 0;
  });
}
