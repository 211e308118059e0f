/*
 * Maps a role to its stored key with a plain switch; no role, or a number outside the enumeration,
 * gives an empty string.
 */
#include "varn_roles.h"

std::string varn_sys_rolname(varn_roles role) {
  switch (role) {
    case varn_role_cancreatebatches:
      return "cancreatebatches";
    case varn_role_approval:
      return "approval";
    case varn_role_preclass:
      return "preclass";
    case varn_role_postclass:
      return "postclass";
    case varn_role_index:
      return "index";
    case varn_role_template_cfg:
      return "template_cfg";
    case varn_role_none:
      break;
  }
  return "";
}
