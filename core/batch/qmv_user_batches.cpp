// The batch lists of a user: the batches waiting in the user's roles, being processed and at
// the export stage, in the jobs where the user holds a role.
#include "batch/BatchListQuery.h"
#include "batch/qmk_batch_entry.h"
#include "db/qmk_recordset.h"
#include "log/CoreLog.h"
#include "users/qmv_user.h"
#include "users/varn_roles.h"

#include <map>

namespace {

// What a role's list selects: the batch states and whether only batches with documents to
// configure count.
struct RoleList {
  // Left empty for a role that has no list of its own; ReadUserBatches then succeeds without a
  // query.
  std::vector<std::string> states;
  bool needs_documents_to_configure = false;
};

// Built once, on the first call. The indexing and template configuration roles both look at
// "processed" batches, and the flag narrows the second to those with something to configure. The
// role for creating batches is listed without states so that it counts as known and gives an empty
// list instead of a failure.
const std::map<std::string, RoleList>& RoleLists() {
  static const std::map<std::string, RoleList> lists = {
      {varn_sys_rolname(varn_role_cancreatebatches), {{}, false}},
      {varn_sys_rolname(varn_role_approval), {{"ready_to_approval"}, false}},
      {varn_sys_rolname(varn_role_preclass), {{"pre_class"}, false}},
      {varn_sys_rolname(varn_role_postclass), {{"post_class"}, false}},
      {varn_sys_rolname(varn_role_index), {{"processed"}, false}},
      {varn_sys_rolname(varn_role_template_cfg), {{"processed"}, true}},
  };
  return lists;
}

// Binds the states as :state0, :state1, … and returns the condition on the batch row; the
// user's jobs are those where the user holds `role` (any role when empty).
std::string UserBatchCondition(qmk_recordset& rs, const qmv_user& user, const std::string& role,
                               const std::vector<std::string>& states) {
  rs.add_param_id("usr", user.id());
  std::string condition = "b.id_job IN (SELECT job_id FROM qmv_job_user_roles WHERE usr_id = :usr";
  // The role parameter is bound only when the condition names it, so the bound parameters match
  // the SQL text.
  if (!role.empty()) {
    rs.add_param("role", role);
    condition += " AND role = :role";
  }
  condition += ") AND b.status IN (";
  // Two states produce ":state0, :state1". The list must not be empty, since "IN ()" is not valid
  // in standard SQL; ReadUserBatches returns before this point in that case.
  for (size_t i = 0; i < states.size(); ++i) {
    rs.add_param("state" + std::to_string(i), states[i]);
    condition += (i ? ", :state" : ":state") + std::to_string(i);
  }
  return condition + ")";
}

int ReadUserBatches(const char* where, varn_client& client, const qmv_user& user, const std::string& role,
                    const RoleList& selection, std::vector<qmk_batch_entry>& list) {
  list.clear();
  // The order decides the result: an invalid user gives 0 even for a role without states, while a
  // valid one gets 1 and an empty list.
  if (!user.IsValid()) return 0;
  if (selection.states.empty()) return 1;
  return CoreGuard(where, [&] {
    qmk_recordset rs(client);
    // The condition refers to parameters bound in this recordset, so the same one has to be passed
    // on to Read.
    std::string condition = UserBatchCondition(rs, user, role, selection.states);
    if (selection.needs_documents_to_configure) condition += " AND b.batch_toconfig > 0";
    list = BatchListQuery::Read(client, rs, condition);
    return 1;
  });
}

}  // namespace

int qmv_user::get_batch_list_by_user_role(varn_client& client, const qmv_user& user, const std::string& role,
                                          std::vector<qmk_batch_entry>& list) {
  // Cleared here too, because an unknown or empty role returns before ReadUserBatches would do it.
  list.clear();
  auto found = RoleLists().find(role);
  if (role.empty() || found == RoleLists().end()) return 0;
  return ReadUserBatches("qmv_user::get_batch_list_by_user_role", client, user, role, found->second, list);
}

int qmv_user::get_user_batch_in_process_list(varn_client& client, const qmv_user& user,
                                             std::vector<qmk_batch_entry>& list) {
  // The empty role means any role: a batch is listed when the user holds at least one role in its
  // job.
  return ReadUserBatches("qmv_user::get_user_batch_in_process_list", client, user, "", {{"in_process"}, false}, list);
}

int qmv_user::get_user_batch_in_export_list(varn_client& client, const qmv_user& user,
                                            std::vector<qmk_batch_entry>& list) {
  return ReadUserBatches("qmv_user::get_user_batch_in_export_list", client, user, "",
                         {{"ready_to_export", "exported", "export_error_status"}, false}, list);
}

int qmv_user::get_user_batch_list(varn_client& client, const qmv_user& user, const std::string& role,
                                  const std::string& job_id, std::vector<qmk_batch_entry>& list, int count) {
  list.clear();
  if (!user.IsValid()) return 0;
  return CoreGuard("qmv_user::get_user_batch_list", [&] {
    qmk_recordset rs(client);
    // A neutral start, so that the job condition can be appended with AND even for an
    // administrator, who is not limited to jobs with a role.
    std::string condition = "1 = 1";
    if (!user.IsAdministrator()) {
      rs.add_param_id("usr", user.id());
      rs.add_param("role", role);
      // Unlike in UserBatchCondition, an empty role is compared as it stands and does not mean any
      // role.
      condition = "b.id_job IN (SELECT job_id FROM qmv_job_user_roles WHERE usr_id = :usr AND role = :role)";
    }
    // "*" stands for all jobs; every other value, an empty one included, is matched as a job id.
    if (job_id != "*") {
      rs.add_param_id("job", job_id);
      condition += " AND b.id_job = :job";
    }
    // Newest batches come first, and the name in descending order settles equal creation dates.
    list = BatchListQuery::Read(client, rs, condition, "b.date_created DESC, b.batch_name DESC", count);
    return 1;
  });
}
