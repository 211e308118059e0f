// Test data for the output page's browser test, written through the core (VARN_DATA_DIR,
// VARN_MACHINE_SETTINGS as varn_qmv finds them):
//   varn_output_testdata register                    registers the test output components
//   varn_output_testdata job NAME                    a job whose chain has three levels below
//     the root ("PDF" fed by the batch, "Texto" fed by "PDF", the output module "Carpeta" fed
//     by "Texto"), an output module "Huérfano" whose source is no converter, an output module
//     named like the converter "PDF", and the finish list "XDELETEEXPORTEDDOCSX;FOO"; prints
//     "NAME@id"
//   varn_output_testdata batch JOB NAME DOCUMENTS ERRORS   a batch of one-page documents, the
//     first ERRORS of them with validation errors
//   varn_output_testdata shipped                     lists the core's own components as installed
//   varn_output_testdata ftpjob NAME PORT USER PASSWORD FOLDER   a job whose chain holds the
//     e-invoice converter "Facturae" and the converter "PDF" below the root, a converter without
//     a name below "PDF", and the file transfer module "Servidor FTP" below the root sending to
//     127.0.0.1:PORT as USER into "/FOLDER/%batch_name%" as "doc.png"; prints "NAME@id"
//   varn_output_testdata mfiles on|off               registers the test document management
//     server's interface (or removes it)
//   varn_output_testdata mfilesjob NAME PASSWORD     a job whose chain holds the converter "PDF"
//     and the document management module "Gestor M-FILES" below the root, with stored
//     connection values (the kind "LoggedOnWindowsUser", the password PASSWORD), empty
//     true/false options and a row list of an owner row group, two properties and an entry
//     without "|"; prints "NAME@id"

#include <core/batch/C_Varnex_Batch.h>
#include <core/client/_varn_core_init.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/output/MFilesRowNames.h>
#include <core/output/ShippedComponents.h>
#include <core/output/varn_out_ftp.h>
#include <core/output/varn_out_mfiles.h>

#include <common/CSettingsFile.h>
#include <tests/outputplugins/TestOutputPlugins.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <TestClient.h>

#include <filesystem>
#include <iostream>

namespace {

int Fail(const std::string& text) {
  std::cerr << "varn_output_testdata: " << text << std::endl;
  return 1;
}

int CreateJob(varn_client& client, const std::string& name) {
  C_Varnex_Job job(client, 0);
  job.basedir = name;
  job.Name = name;
  std::string pdf = "PDF", text = "Texto";
  if (!job.AddConversionModule("ScannedImageFormat", "VarnTest.ConvPdf.1", pdf, nullptr) ||
      !job.AddConversionModule("PDF", "VarnTest.ConvText.1", text, nullptr) ||
      !job.AddOutputModule("Texto", "VarnTest.OutFolder.1", "Carpeta", nullptr) ||
      !job.AddOutputModule("Nadie", "VarnTest.OutFolder.1", "Huérfano", nullptr) ||
      !job.AddOutputModule("ScannedImageFormat", "VarnTest.OutFolder.1", "PDF", nullptr))
    return Fail(job.GetModuleError());
  job.converters[1].active = false;
  job.task_OnExportFinish_cfg = "XDELETEEXPORTEDDOCSX;FOO";
  if (!job.Save(0)) return Fail("cannot save the job");
  std::cout << job.Name << "@" << job.GetGuid() << std::endl;
  return 0;
}

// A job whose one converter was linked without an instance name.
int CreateNamelessJob(varn_client& client, const std::string& name) {
  C_Varnex_Job job(client, 0);
  job.basedir = name;
  job.Name = name;
  std::string nameless;
  if (!job.AddConversionModule("ScannedImageFormat", "VarnTest.ConvPdf.1", nameless, nullptr))
    return Fail(job.GetModuleError());
  if (!job.Save(0)) return Fail("cannot save the job");
  std::cout << job.Name << "@" << job.GetGuid() << std::endl;
  return 0;
}

int CreateFtpJob(varn_client& client, const std::vector<std::string>& args) {
  C_Varnex_Job job(client, 0);
  job.basedir = args[1];
  job.Name = args[1];
  std::string facturae = "Facturae", pdf = "PDF";
  if (!job.AddConversionModule("ScannedImageFormat", ShippedComponents::kFacturaeProgId, facturae, nullptr) ||
      !job.AddConversionModule("ScannedImageFormat", "VarnTest.ConvPdf.1", pdf, nullptr) ||
      !job.AddOutputModule("ScannedImageFormat", ShippedComponents::kFtpProgId, "Servidor FTP", nullptr))
    return Fail(job.GetModuleError());
  job.converters.push_back({"", "VarnTest.ConvText.1", "PDF", "", true});
  varn_out_ftp module(client);
  module.LoadConfiguration(job.output_modules[0].config);
  const std::pair<const char*, std::string> values[] = {
      {"host", "127.0.0.1"},       {"port", args[2]}, {"username", args[3]}, {"password", args[4]},
      {"MainPath", "/" + args[5]}, {"File", "doc"},   {"Extension", "png"},  {"source", "PDF"}};
  for (const auto& [name, value] : values) module.SetParameter(name, value);
  job.output_modules[0].config = module.GetConfiguration();
  if (!job.Save(0)) return Fail("cannot save the job");
  std::cout << job.Name << "@" << job.GetGuid() << std::endl;
  return 0;
}

int CreateMFilesJob(varn_client& client, const std::vector<std::string>& args) {
  C_Varnex_Job job(client, 0);
  job.basedir = args[1];
  job.Name = args[1];
  std::string pdf = "PDF";
  if (!job.AddConversionModule("ScannedImageFormat", "VarnTest.ConvPdf.1", pdf, nullptr) ||
      !job.AddOutputModule("ScannedImageFormat", ShippedComponents::kMFilesProgId, "Gestor M-FILES", nullptr))
    return Fail(job.GetModuleError());
  varn_out_mfiles module(client);
  module.LoadConfiguration(job.output_modules[0].config);
  const std::string owner = MFilesRowNames::OwnerLabel("Cliente");
  const std::pair<std::string, std::string> values[] = {
      {"source", "PDF"},
      {"host", "mfiles.example"},
      {"CredentialsType", "LoggedOnWindowsUser"},
      {"username", "admin"},
      {"password", args[2]},
      {"domain", "EMPRESA"},
      {"ProtocolSequence", "ncacn_http"},
      {"Endpoint", "4466"},
      {"AllowAnonymousConnection", ""},
      {"Vault", "Demo"},
      {"ObjectType", "[0]Documento"},
      {"ObjectClass", "[1]Factura"},
      {"AppsDocUpdate", ""},
      {"AddToId", "ID-1"},
      {"AppsExternalDB", ""},
      {"IdOverwrite", ""},
      {"AddToIdDeletePrevious", ""},
      {"stopOnErrors", "true"},
      {"AppsDocUpload", ""},
      {"SingleFile", ""},
      {"FileName", "%batch_name%.pdf"},
      {MFilesRowNames::kAdd, MFilesRowNames::Parameter("[2]Contrato laboral", "value", owner)},
      {MFilesRowNames::Parameter("[2]Contrato laboral", "OwnerId", owner), "101"},
      {MFilesRowNames::Parameter("[2]Contrato laboral", "OwnerPropDef", owner), "1102"},
      {MFilesRowNames::Parameter("[2]Contrato laboral", "value", owner), "%cliente%"},
      {MFilesRowNames::kAdd, "[1]Factura|value|Importe"},
      {"[1]Factura|value|Importe", "100"},
      {"[1]Factura|include|Importe", "true"},
      {"[1]Factura|type|Importe", "double-precision floating point."},
      {"[1]Factura|id|Importe", "1001"},
      {MFilesRowNames::kAdd, "[1]Factura|value|Notas"},
      {"[1]Factura|include|Notas", "false"},
      {"[1]Factura|type|Notas", "Multi-line text."},
      {"[1]Factura|id|Notas", "1007"},
      {MFilesRowNames::kAdd, "Suelto"}};
  for (const auto& [name, value] : values) module.SetParameter(name, value);
  job.output_modules[0].config = module.GetConfiguration();
  if (!job.Save(0)) return Fail("cannot save the job");
  std::cout << job.Name << "@" << job.GetGuid() << std::endl;
  return 0;
}

int CreateBatch(varn_client& client, const std::string& job_name, const std::string& name, int documents, int errors) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(job_name)) return Fail("no job " + job_name);
  C_Varnex_Batch batch(client, 0, &job);
  if (!batch.Load(job_name, name, 0, 0, "created")) return Fail("batch: " + batch.GetLastErrorText());
  const std::filesystem::path page = std::filesystem::path(client.folders().temp_folder) / "output_page.png";
  std::filesystem::create_directories(page.parent_path());
  cv::Mat image(300, 200, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::rectangle(image, cv::Rect(20, 20, 160, 40), cv::Scalar(0, 0, 0), cv::FILLED);
  cv::imwrite(page.string(), image);
  for (int d = 0; d < documents; ++d) {
    varn_item* document = batch.StartNewDoc();
    document->set_FieldValue("doc_status", "manual_index", 0);
    if (batch.AddElementToJob(0, page.string(), "") != 1) return Fail("cannot add a page");
    document->val_error = d < errors ? 1 : 0;
    batch.EndLastDocument();
  }
  if (!batch.Save("")) return Fail("cannot save the batch: " + batch.GetLastErrorText());
  return batch.db_sync_batch() ? 0 : Fail("cannot synchronise the batch");
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "register")
    return test_output_plugins::Register(MachineSettingsPath(), VARN_TEST_OUTPUT_PLUGIN) ? 0 : Fail("register");
  if (args.size() == 2 && args[0] == "mfiles")
    return test_output_plugins::RegisterMFilesServer(MachineSettingsPath(), VARN_TEST_OUTPUT_PLUGIN, args[1] == "on")
               ? 0
               : Fail("mfiles");
  if (args.size() == 1 && args[0] == "shipped")
    return ShippedComponents::List(MachineSettingsPath()) ? 0 : Fail("list");
  const bool job = args.size() == 2 && args[0] == "job";
  const bool nameless_job = args.size() == 2 && args[0] == "namelessjob";
  const bool batch = args.size() == 5 && args[0] == "batch";
  const bool ftp_job = args.size() == 6 && args[0] == "ftpjob";
  const bool mfiles_job = args.size() == 3 && args[0] == "mfilesjob";
  if (!job && !nameless_job && !batch && !ftp_job && !mfiles_job) {
    std::cerr << "usage: varn_output_testdata register | shipped | job NAME | namelessjob NAME | batch JOB NAME "
                 "DOCUMENTS ERRORS | "
                 "ftpjob NAME PORT USER PASSWORD FOLDER | mfiles on|off | mfilesjob NAME PASSWORD"
              << std::endl;
    return 2;
  }
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_output_testdata")) return 1;
  if (job) return CreateJob(client, args[1]);
  if (nameless_job) return CreateNamelessJob(client, args[1]);
  if (ftp_job) return CreateFtpJob(client, args);
  if (mfiles_job) return CreateMFilesJob(client, args);
  return CreateBatch(client, args[1], args[2], std::stoi(args[3]), std::stoi(args[4]));
}
