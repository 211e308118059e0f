// The test server of the users-by-role tree: the real session object with a test screen in
// the dashboard's slot (RolesTreeTestScreen) on a fresh data folder. The job "Facturas" has
// the post-classification stage on and the data entry stage off; "ana" (administrator,
// password "ana-pass") signs in; "bruno" (editor) and "carla" (operator) hold the data entry
// role, "elena" (cloud) the batch creation role; "dario" (indexer) and "fabio" (editor) hold
// none. Prints the bound port for the browser tests; ends on SIGTERM or SIGINT.

#include "RolesTreeTestScreen.h"

#include <webserver/session/tests/qmv_test_server.h>

#include <core/client/varn_client.h>
#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/users/qmv_user.h>

#include <iostream>
#include <utility>

namespace {

constexpr const char* kProgram = "roles_tree_test_server";
std::string job_id;

void GiveRole(varn_client& client, const std::string& user_name, const char* role) {
  qmv_user user(client);
  if (!user.load_user("", user_name, "")) throw std::runtime_error("no user " + user_name);
  qmk_recordset rs(client);
  rs.add_param_id("j", job_id);
  rs.add_param_id("u", user.id());
  rs.add_param("r", role);
  rs.execute_or_throw("INSERT INTO qmv_job_user_roles (job_id, usr_id, role) VALUES (:j, :u, :r)");
}

bool PrepareData() {
  varn_client client;
  if (!ConnectTestClient(client, kProgram)) return false;
  const std::pair<const char*, const char*> users[] = {{"ana", "admin"},     {"bruno", "editor"}, {"carla", "operator"},
                                                       {"dario", "indexer"}, {"elena", "cloud"},  {"fabio", "editor"}};
  for (const auto& [name, type] : users) EnsureTestUser(client, name, type);
  C_Varnex_Job job(client, 0);
  job.basedir = job.Name = "Facturas";
  if (!job.Save(0)) {
    std::cerr << kProgram << ": the job was not saved\n";
    return false;
  }
  job_id = job.GetGuid();
  if (!qmk_job::set_param(client, job_id, "job_flow_post_class_stage", "1") ||
      !qmk_job::set_param(client, job_id, "job_flow_index", "0"))
    return false;
  GiveRole(client, "carla", "index");
  GiveRole(client, "bruno", "index");
  GiveRole(client, "elena", "cancreatebatches");
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  return RunQmvTestServer(argc, argv, kProgram, PrepareData,
                          [] { return std::make_unique<RolesTreeTestScreen>(job_id); });
}
