#include "qmk_batch_holder.h"

#include <core/client/varn_client.h>
#include <core/db/DbConnection.h>
#include <core/db/DbDialect.h>
#include <core/db/DbError.h>
#include <core/db/qmk_recordset.h>

namespace {

constexpr const char* kBatchMarker = "|batch=";

// LIKE narrows the rows to those whose status ends with the key; the exact comparison
// afterwards drops what LIKE lets through (SQLite's LIKE ignores the case of letters).
std::string HolderPattern(const std::string& batch_key) {
  std::string pattern = DbDialect::LikeContains(kBatchMarker + batch_key);
  pattern.pop_back();  // no trailing "%": the batch part ends the status text
  return pattern;
}

}  // namespace

std::string qmk_status_batch_key(const std::string& status_text) {
  auto at = status_text.find(kBatchMarker);
  if (at == std::string::npos) return {};
  return status_text.substr(at + std::char_traits<char>::length(kBatchMarker));
}

std::optional<qmk_batch_holder> qmk_find_batch_holder(varn_client& client, const std::string& batch_key) {
  if (batch_key.empty()) return std::nullopt;
  qmk_recordset rs(client);
  rs.add_param("pattern", HolderPattern(batch_key));
  const int found = rs.do_select(
      "SELECT qmv_users.name AS name, qmv_session_man.sessionid AS sessionid, "
      "qmv_session_man.admstat1 AS admstat1 FROM qmv_session_man "
      "JOIN qmv_users ON qmv_session_man.userid = qmv_users.id "
      "WHERE qmv_session_man.admstat1 LIKE :pattern ESCAPE '\\'");
  if (!found) throw DbError(rs.last_error());
  for (; !rs.is_eof(); rs.move_next()) {
    if (qmk_status_batch_key(rs.get_val_string("admstat1")) != batch_key) continue;
    return qmk_batch_holder{rs.get_val_string("sessionid"), rs.get_val_string("name")};
  }
  return std::nullopt;
}
