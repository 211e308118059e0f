#pragma once
// Notes that users leave on a document ("qmv_notes_document") or a document type
// ("qmv_notes_document_type"), keyed by the object's id. Only those two tables are accepted.

#include <ctime>
#include <string>
#include <vector>

class varn_client;

// One note as the notes dialog shows it.
struct qmk_note {
  std::string id;
  std::string author;
  std::tm datetime{};
  std::string text;
  std::string state;
};

class qmk_notes {
 public:
  // The object's notes, oldest first (every state, "DELETED" included). The table and the
  // object id may come in either order. Nonzero on success.
  static int get_notes(varn_client& client, const std::string& table, const std::string& object_id,
                       std::vector<qmk_note>& notes);
  static int get_notes_count(varn_client& client, const std::string& table, const std::string& object_id);
  // A new note by `user`, dated now; nonzero on success.
  static int save_note(varn_client& client, const std::string& table, const std::string& object_id,
                       const std::string& user, const std::string& text, const std::string& state);
  static int set_note_status(varn_client& client, const std::string& table, const std::string& note_id,
                             const std::string& state, const std::string& user);
};
