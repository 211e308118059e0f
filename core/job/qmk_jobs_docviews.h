#pragma once
// The per-view, per-user texts of the document list (its search boxes' texts): addressed by
// view id (empty for no saved view), user id and key. They stay when the view is deleted.

#include <string>

class varn_client;

class qmk_jobs_docviews {
 public:
  // Nonzero when stored; `value` is the stored text, else the default.
  static int get_param(varn_client& client, const std::string& view_id, const std::string& user_id,
                       const std::string& key, std::string& value, const std::string& default_value);
  // Nonzero when stored.
  static int set_param(varn_client& client, const std::string& view_id, const std::string& user_id,
                       const std::string& key, const std::string& value);
};
