#pragma once
// The pending notes a user may see: the notes in state "PENDING" of document types (one row
// per document of that type) and of documents, in batches of the jobs where the user holds a
// role, newest first; narrowed by the user's own-only and batch-name filters.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

class qmv_user;
class varn_client;

class qmk_pending_notes {
 public:
  static constexpr const char* kTypeNotes = "qmv_notes_document_type";
  static constexpr const char* kDocumentNotes = "qmv_notes_document";

  struct Row {
    std::string id_type, typeguid, usrname, note, noteguid, id_batch, id_job, job_name, batch_name, owner_id;
    std::optional<std::tm> notedate;
  };

  // The user's filters: "view_only_own_batches" exactly "1", "uservar.batches_regex_filter".
  struct Filter {
    std::string user_id;
    bool own_only = false;
    std::string batch_regex;
    bool Accepts(const Row& row) const;
  };
  static Filter FilterOf(qmv_user& user);

  // The rows of one notes table (kTypeNotes or kDocumentNotes) for the user, in order; the
  // ids without braces. Throws on a database error.
  static std::vector<Row> Read(varn_client& client, const std::string& table, const std::string& user_id);
};
