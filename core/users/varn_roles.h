#pragma once
// The roles a user can hold on a job (qmv_job_user_roles.role, qmk_job_users_role_view), by
// the numbers the screens use, and the key stored for each.

#include <string>

enum varn_roles {
  varn_role_none = 0,
  varn_role_cancreatebatches = 1,
  varn_role_approval = 2,
  varn_role_preclass = 3,
  varn_role_postclass = 4,
  varn_role_index = 5,
  varn_role_template_cfg = 6,
};

// The stored key of the role ("cancreatebatches", "approval", "preclass", "postclass", "index",
// "template_cfg"); "" for any other value.
std::string varn_sys_rolname(varn_roles role);
