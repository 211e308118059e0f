// Test data for the session's browser tests, written through the core into the station's
// database (VARN_DATA_DIR / VARN_DB, as varn_qmv finds it):
//   varn_session_testdata user NAME PASSWORD TYPE     prints the new user's id
//   varn_session_testdata acc ACTION USER OBJECT_KEY  prints a one-time action code
//   varn_session_testdata job NAME DESCRIPTION MODE   makes the job folder NAME, linked,
//     "unlinked" (no qmv_jobs row) or "broken" (linked, its job_config.xml unreadable), or
//     "fields" (linked, with index fields of the data template and plain ones, and capture
//     table 2 on), or "masterkey" (linked, an active master key "Clave proveedor", the OCR and
//     type-detection steps, precision 2, confidence 1001), or "odd" (linked, with stored values
//     the pages must show as they are: steps "XGRIDREAD;CROP;FOO", precision 7, confidence 5,
//     post-processing off with both its exclusions on, the administrator's mail overridden, and
//     the job parameters input_allows_deleteonindexview "2", input_view_gridonopen "yes",
//     input_view_gobackonlinks "1" and OnBatchProcessed_RecipientsActive "1"); prints the job
//     key "NAME@id"

#include <core/client/_varn_core_init.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/job/varn_user_field_info.h>
#include <core/users/qmk_acc_actions.h>
#include <core/users/qmv_user.h>

#include <TestClient.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

int CreateUser(varn_client& client, const std::vector<std::string>& args) {
  qmv_user user(client);
  if (!user.create_user(args[0], args[0] + "@example.test", args[0], args[1], args[2], 1)) return 1;
  if (!user.load_user("", args[0], "")) return 1;
  std::cout << user.id() << std::endl;
  return 0;
}

int CreateActionCode(varn_client& client, const std::vector<std::string>& args) {
  qmv_user user(client);
  if (!user.load_user("", args[1], "")) return 1;
  qmk_acc_actions actions(client);
  std::string code;
  if (!actions.create_acc(args[0], "", "single", 1, user.get_useremail(), user.id(), "batch", args[2], code)) return 1;
  std::cout << code << std::endl;
  return 0;
}

// Index fields of each kind the fields page shows: a data-template group and item, a date
// and a text field; capture table 2 switched on.
void AddFieldsAndTables(C_Varnex_Job& job) {
  varn_user_field_info* group = job.AddUserField("Emisor", varn_user_field_info::type_text);
  group->display_name = "Datos <emisor>";
  group->set_property("xsd_item", "1");
  group->set_property("xsd_group", "1");
  job.AddUserField("NIF", varn_user_field_info::type_text)->set_property("xsd_item", "1");
  job.AddUserField("Fecha", varn_user_field_info::type_date)->display_name = "Fecha factura";
  job.AddUserField("Notas", varn_user_field_info::type_text);
  job.AddXPanel("varn_xaccgridPanel.2");
}

void AddMasterKey(C_Varnex_Job& job) {
  job.AddUserField("Proveedor", varn_user_field_info::type_text);
  job.masterkey_fields = {"Proveedor"};
  job.masterkeys_title = "Clave proveedor";
  job.processing_steps = "OCR;TYPEDETECT";
  job.type_detection_active = 1;
  job.job_types_analysis = 2;
  job.job_types_confidence = 1001;
}

void AddOddValues(C_Varnex_Job& job) {
  job.processing_steps = "XGRIDREAD;CROP;FOO";
  job.job_types_analysis = 7;
  job.job_types_confidence = 5;
  job.POSTPROC_SETASINDEX = 0;
  job.POSTPROC_SETASINDEX_OMIT_USER_BATCHES = 1;
  job.POSTPROC_SETASINDEX_OMIT_NOT_CONFIGURED = 1;
  job.overrides.set_param("job_admin_email", "jefe@example.org");
}

bool StoreOddParams(varn_client& client, const std::string& job_id) {
  const std::pair<const char*, const char*> params[] = {{"input_allows_deleteonindexview", "2"},
                                                        {"input_view_gridonopen", "yes"},
                                                        {"input_view_gobackonlinks", "1"},
                                                        {"OnBatchProcessed_RecipientsActive", "1"}};
  for (const auto& [key, value] : params)
    if (!qmk_job::set_param(client, job_id, key, value)) return false;
  return true;
}

int CreateJob(varn_client& client, const std::vector<std::string>& args) {
  C_Varnex_Job job(client, 0);
  job.basedir = args[0];
  job.Name = args[0];
  job.Description = args[1];
  if (args[2] == "fields") AddFieldsAndTables(job);
  if (args[2] == "masterkey") AddMasterKey(job);
  if (args[2] == "odd") AddOddValues(job);
  if (!job.Save(0)) return 1;
  if (args[2] == "odd" && !StoreOddParams(client, job.GetGuid())) return 1;
  if (args[2] == "unlinked" && !qmk_job::unlink_job_to_varnex(client, job.GetGuid())) return 1;
  if (args[2] == "broken") std::ofstream(job.GetJobConfigDir() + "/" + C_Varnex_Job::kConfigFileName) << "<varn_job";
  std::cout << job.Name << "@" << job.GetGuid() << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 4 || (args[0] != "user" && args[0] != "acc" && args[0] != "job")) {
    std::cerr << "usage: varn_session_testdata user NAME PASSWORD TYPE | acc ACTION USER OBJECT_KEY"
                 " | job NAME DESCRIPTION linked|unlinked|broken|fields|masterkey|odd"
              << std::endl;
    return 2;
  }
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_session_testdata")) return 1;
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "job") return CreateJob(client, rest);
  return args[0] == "user" ? CreateUser(client, rest) : CreateActionCode(client, rest);
}
