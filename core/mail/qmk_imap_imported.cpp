/*
 * Remembers which mail messages were already taken into a batch, so that an import can ask before
 * it takes one again. Both functions bind the same four key values through AddKey and do their
 * database work inside CoreGuard.
 */
#include "qmk_imap_imported.h"

#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbDialect.h"
#include "db/DbTime.h"
#include "db/qmk_recordset.h"
#include "log/CoreLog.h"

#include <stdexcept>

namespace {

void AddKey(qmk_recordset& rs, const ImapMessageKey& key) {
  rs.add_param("cfg_name", key.cfg_name);
  rs.add_param("folder", key.folder);
  rs.add_param("uidvalidity", static_cast<long long>(key.uidvalidity));
  rs.add_param("uid", static_cast<long long>(key.uid));
}

}  // namespace

namespace qmk_imap_imported {

int is_imported(varn_client& client, const ImapMessageKey& key) {
  // Stays -1 when the select throws before the assignment below, so an unreadable table is not
  // mistaken for a message that is absent (0).
  int found = -1;
  CoreGuard("qmk_imap_imported::is_imported", [&] {
    qmk_recordset rs(client);
    AddKey(rs, key);
    if (!rs.do_select("SELECT uid FROM qmv_imap_imported WHERE cfg_name = :cfg_name AND folder = :folder AND "
                      "uidvalidity = :uidvalidity AND uid = :uid"))
      throw std::runtime_error(rs.last_error());
    found = rs.is_eof() ? 0 : 1;
    return 1;
  });
  return found;
}

int record(varn_client& client, const ImapMessageKey& key, const std::string& batch_id) {
  return CoreGuard("qmk_imap_imported::record", [&] {
    qmk_recordset rs(client);
    AddKey(rs, key);
    rs.add_param_id("id_batch", batch_id);
    rs.add_param("imported", NowLocalTm());
    // The first list holds the key columns that decide whether the row exists, the second the
    // values stored beside them.
    rs.execute_or_throw(client.db().dialect().InsertIfAbsent(
        "qmv_imap_imported", {"cfg_name", "folder", "uidvalidity", "uid"}, {"id_batch", "imported"}));
    return 1;
  });
}

}  // namespace qmk_imap_imported
