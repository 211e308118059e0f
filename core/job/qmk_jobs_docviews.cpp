/*
 * Reads and writes one text per view, user and key in qmv_jobs_docviews_params. Both calls form
 * the view part with ViewKey and bind the user as an id, so get_param finds what set_param stored;
 * a change to one key must be made in both.
 */
#include "qmk_jobs_docviews.h"

#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/qmk_recordset.h"
#include "db/varn_ids.h"
#include "log/CoreLog.h"

namespace {

// A view id as stored: canonical, or empty for no saved view.
std::string ViewKey(const std::string& view_id) { return view_id.empty() ? "" : varn_canonical_id(view_id); }

}  // namespace

int qmk_jobs_docviews::get_param(varn_client& client, const std::string& view_id, const std::string& user_id,
                                 const std::string& key, std::string& value, const std::string& default_value) {
  // Set before the query, because a failed query and a missing row both return 0 without touching
  // the value again.
  value = default_value;
  return CoreGuard("qmk_jobs_docviews::get_param", [&] {
    qmk_recordset rs(client);
    // An empty view id stays "", so the texts used without a saved view share one row per user and
    // key.
    rs.add_param("view", ViewKey(view_id));
    rs.add_param_id("user", user_id);
    rs.add_param("key", key);
    if (!rs.do_select("SELECT value FROM qmv_jobs_docviews_params WHERE view_id = :view AND usr_id = :user AND "
                      "property = :key") ||
        rs.is_eof())
      return 0;
    value = rs.get_val_string("value");
    return 1;
  });
}

int qmk_jobs_docviews::set_param(varn_client& client, const std::string& view_id, const std::string& user_id,
                                 const std::string& key, const std::string& value) {
  return CoreGuard("qmk_jobs_docviews::set_param", [&] {
    qmk_recordset rs(client);
    rs.add_param("view_id", ViewKey(view_id));
    rs.add_param_id("usr_id", user_id);
    rs.add_param("property", key);
    rs.add_param("value", value);
    // View, user and property identify the row, so a new text replaces the old one.
    rs.execute_or_throw(
        client.db().dialect().Upsert("qmv_jobs_docviews_params", {"view_id", "usr_id", "property"}, {"value"}));
    return 1;
  });
}
