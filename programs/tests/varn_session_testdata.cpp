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
//     input_view_gobackonlinks "1" and OnBatchProcessed_RecipientsActive "1"), or "input"
//     (linked, with the input page's stored values: input_allow_create_batches "01",
//     split_user_override "01", hotfolder_opt_imageextraction "extract", the older
//     hotfolder_SaveOriginalPDF "0", job_force_pdf_import_opts/save_original_pdf "1",
//     job_force_pdf_import_opts/extract_mode "other", a base name for new batches and
//     separation every 7 pages); prints the job key "NAME@id"
//   varn_session_testdata imap NAME JOB USER           stores the IMAP account NAME of the job
//     folder JOB (server "imap.example.test", mailbox check off for a USER starting "off")
//   varn_session_testdata members JOB                  prints the input members of the job
//     folder JOB as "name=value" lines

#include <core/client/_varn_core_init.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/job/varn_user_field_info.h>
#include <core/mail/qmk_imap_cfg.h>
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

void AddInputValues(C_Varnex_Job& job) {
  job.batch_basename = "Lote_%job_batch_counter%";
  job.separation.Choose(JobSeparation::Mode::every_n_pages);
  job.separation.num_pages = 7;
  job.KeepSeparation();
}

bool StoreInputParams(varn_client& client, const std::string& job_id) {
  const std::pair<const char*, const char*> params[] = {{"input_allow_create_batches", "01"},
                                                        {"split_user_override", "01"},
                                                        {"hotfolder_opt_imageextraction", "extract"},
                                                        {"hotfolder_SaveOriginalPDF", "0"},
                                                        {"job_force_pdf_import_opts/save_original_pdf", "1"},
                                                        {"job_force_pdf_import_opts/extract_mode", "other"}};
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
  if (args[2] == "input") AddInputValues(job);
  if (!job.Save(0)) return 1;
  if (args[2] == "odd" && !StoreOddParams(client, job.GetGuid())) return 1;
  if (args[2] == "input" && !StoreInputParams(client, job.GetGuid())) return 1;
  if (args[2] == "unlinked" && !qmk_job::unlink_job_to_varnex(client, job.GetGuid())) return 1;
  if (args[2] == "broken") std::ofstream(job.GetJobConfigDir() + "/" + C_Varnex_Job::kConfigFileName) << "<varn_job";
  std::cout << job.Name << "@" << job.GetGuid() << std::endl;
  return 0;
}

int CreateImapAccount(varn_client& client, const std::vector<std::string>& args) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(args[1], "", 0, 0)) return 1;
  qmk_imap_cfg cfg(client);
  cfg.job_guid = job.GetGuid();
  cfg.server = "imap.example.test";
  cfg.cfguser = args[2];
  cfg.password = "secret";
  cfg.active = args[2].rfind("off", 0) == 0 ? 0 : 1;
  return cfg.toXml(args[0]) ? 0 : 1;
}

int PrintInputMembers(varn_client& client, const std::string& folder) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(folder, "", 0, 0)) return 1;
  const JobSeparation& s = job.separation;
  std::cout << "batch_basename=" << job.batch_basename << "\nmanual=" << s.manual
            << "\nevery_n_pages=" << s.every_n_pages << "\nnum_pages=" << s.num_pages
            << "\npatch_code=" << s.patch_code_1 << "\npatch_type=" << s.patch_type << "\neach_file=" << s.each_file
            << "\nfurther=" << s.blank_page + s.barcode + s.patch_code_2
            << "\nnew_module_config=" << job.new_module_config << "\n";
  for (const auto& module : job.job_modules)
    std::cout << "module=" << module.progid << " " << module.active << " " << module.config << "\n";
  return 0;
}

// The number of arguments each command takes after its name.
size_t ArgumentCount(const std::string& command) {
  if (command == "user" || command == "acc" || command == "job" || command == "imap") return 3;
  if (command == "members") return 1;
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || ArgumentCount(args[0]) == 0 || args.size() != ArgumentCount(args[0]) + 1) {
    std::cerr << "usage: varn_session_testdata user NAME PASSWORD TYPE | acc ACTION USER OBJECT_KEY"
                 " | job NAME DESCRIPTION linked|unlinked|broken|fields|masterkey|odd|input"
                 " | imap NAME JOB USER | members JOB"
              << std::endl;
    return 2;
  }
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_session_testdata")) return 1;
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "job") return CreateJob(client, rest);
  if (args[0] == "imap") return CreateImapAccount(client, rest);
  if (args[0] == "members") return PrintInputMembers(client, rest[0]);
  return args[0] == "user" ? CreateUser(client, rest) : CreateActionCode(client, rest);
}
