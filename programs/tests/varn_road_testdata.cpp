// Test data for the road browser tests (tests/browser/road-*.test.mjs): what a site brings to
// the four programs, written through the core (VARN_DATA_DIR / VARN_DB, as varn_qmv finds it)
// or as plain files:
//   varn_road_testdata job NAME          the job folder NAME as the job designer leaves it: the
//     index fields "Referencia" and "Notas" (text), not yet linked to the web; prints "NAME@id"
//   varn_road_testdata starter           the starter job "Facturas" that the repository keeps in
//     starter/jobs (copied from the jobs folder of a scratch data folder): the index fields
//     "Referencia" and "Notas", one document type "Factura" whose zone reads the reference at
//     the top of a page like the "tiff" pages, OCR, type detection and field reading, documents
//     of no known type to the operators; not linked to the web
//   varn_road_testdata pdf PATH PAGES    a PDF of PAGES A6 pages, each with the text "Page <n>"
//   varn_road_testdata tiff PATH TEXT    a one-page grey TIFF at 200 dpi with TEXT in large letters

#include <core/client/_varn_core_init.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/job/qmk_job.h>
#include <core/job/varn_user_field_info.h>

#include <TestClient.h>
#include <TestPageImages.h>
#include <TestPdfs.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

int CreateJob(const std::string& name) {
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_road_testdata")) return 1;
  C_Varnex_Job job(client, 0);
  job.basedir = name;
  job.Name = name;
  job.AddUserField("Referencia", varn_user_field_info::type_text);
  job.AddUserField("Notas", varn_user_field_info::type_text);
  if (!job.Save(0)) return 1;
  if (!qmk_job::unlink_job_to_varnex(client, job.GetGuid())) return 1;
  std::cout << job.Name << "@" << job.GetGuid() << std::endl;
  return 0;
}

// A white A5 page at 200 dpi with the text in black, as a scanner gives it.
cv::Mat Page(const std::string& text) {
  cv::Mat page(1169, 827, CV_8UC1, cv::Scalar(255));
  cv::putText(page, text, {80, 300}, cv::FONT_HERSHEY_SIMPLEX, 2.0, cv::Scalar(0), 5);
  return page;
}

int WriteTiff(const std::string& path, const std::string& text) {
  return WriteTestTiff(path, Page(text), COMPRESSION_LZW, 200) ? 0 : 1;
}

float Millimetres(int pixels) { return pixels * 25.4f / 200; }

int CreateStarterJob() {
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_road_testdata")) return 1;
  C_Varnex_Job job(client, 0);
  job.basedir = job.Name = "Facturas";
  job.Description = "Facturas de proveedores: el trabajo de partida";
  job.AddUserField("Referencia", varn_user_field_info::type_text);
  job.AddUserField("Notas", varn_user_field_info::type_text);
  job.processing_steps = "OCR;TYPEDETECT;FIELDREAD";
  job.type_detection_active = 1;
  job.job_set_tomanualindex_after_typedetect = "1";
  if (!job.Save(0)) return 1;
  std::filesystem::create_directories(job.GetDocTypesDir());
  const std::string sample = job.GetDocTypesDir() + "/sample.png";
  if (!WriteTestPng(sample, Page("REF 0000"), 200)) return 1;
  C_Varnex_Shared_Type type(client);
  type.name = "Factura";
  C_Varnex_Shared_Type_DataField* zone = type.AddField("Referencia");
  zone->has_zone = 1;
  zone->left = Millimetres(40), zone->top = Millimetres(220);
  zone->right = Millimetres(800), zone->bottom = Millimetres(330);
  const int saved = type.SaveLocal(job, "", "", sample);
  std::filesystem::remove(sample);
  if (!saved || !qmk_job::unlink_job_to_varnex(client, job.GetGuid())) return 1;
  std::cout << job.Name << "@" << job.GetGuid() << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "job") return CreateJob(args[1]);
  if (args.size() == 1 && args[0] == "starter") return CreateStarterJob();
  if (args.size() == 3 && args[0] == "pdf") return WriteTestPdf(args[1], std::stoi(args[2]), true) ? 0 : 1;
  if (args.size() == 3 && args[0] == "tiff") return WriteTiff(args[1], args[2]);
  std::cerr << "usage: varn_road_testdata job NAME | starter | pdf PATH PAGES | tiff PATH TEXT" << std::endl;
  return 2;
}
