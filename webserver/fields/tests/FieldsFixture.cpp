/*
 * Builds a complete small installation for the field tests: a job, a shared type with zones, and a
 * batch with one document of three pages, plus two pattern lists. Create runs the steps in the
 * order of their dependencies and gives up with 0 at the first that fails. Zones are written in
 * pixels of the drawn pages and converted to millimetres when the type is made, so drawing and
 * zones can be compared directly.
 */
#include "FieldsFixture.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/client/varn_client.h>
#include <core/client/varn_patterns_man.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_user_field_info.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <tests/support/TestPdf.h>

#include <filesystem>
#include <map>
#include <vector>

namespace {

// One inch is 25.4 mm, so a pixel is 0.127 mm and x = 40 becomes 5.08 mm.
constexpr float kMmPerPixel = 25.4f / 200;  // pages at 200 dpi

void Print(cv::Mat& image, const std::string& text, cv::Point at) {
  cv::putText(image, text, at, cv::FONT_HERSHEY_SIMPLEX, 2.0, cv::Scalar(0, 0, 0), 4, cv::LINE_AA);
}

// The cross stays 12 pixels inside the frame: for the box at (100, 400) of size 60 its strokes run
// between 112 and 148 across and 412 and 448 down.
void Box(cv::Mat& image, cv::Rect box, bool ticked) {
  cv::rectangle(image, box, cv::Scalar(0, 0, 0), 3);
  if (!ticked) return;
  cv::line(image, box.tl() + cv::Point(12, 12), box.br() - cv::Point(12, 12), cv::Scalar(0, 0, 0), 7);
  cv::line(image, {box.x + box.width - 12, box.y + 12}, {box.x + 12, box.y + box.height - 12}, cv::Scalar(0, 0, 0), 7);
}

// Page 1 carries the invoice texts and both check boxes, the others a single word that tells them
// apart. If the image cannot be written, the path comes back empty.
std::string WritePage(const std::string& folder, int number) {
  // cv::Mat takes rows before columns, so the page is 1000 pixels wide and 700 high, about 127 by
  // 89 mm.
  cv::Mat image(700, 1000, CV_8UC3, cv::Scalar(255, 255, 255));
  if (number == 1) {
    Print(image, "FACTURA 4711", {60, 120});
    Print(image, "TOTAL 1.234,50", {60, 260});
    Box(image, {100, 400, 60, 60}, true);
    Box(image, {300, 400, 60, 60}, false);
  } else {
    Print(image, number == 3 ? "TRES" : "DOS", {60, 120});
  }
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/page" + std::to_string(number) + ".png";
  return cv::imwrite(path, image) ? path : std::string();
}

// Rectangles use the same pixel coordinates as the drawing calls in WritePage.
struct Zone {
  const char* field;
  cv::Rect pixels;
  std::map<std::string, std::string> properties;
};

// The zones have to follow the drawing: "Marca" starts at (95, 395) with size 70 and so leaves 5
// pixels around the ticked box. "Texto" covers roughly 30 to 120 mm across and 40 to 60 mm down,
// which takes in the text of the PDF rather than anything on the image. "Enlazado" names NOEXISTE,
// a trigger that CreateJob does not add.
const std::vector<Zone>& Zones() {
  static const std::vector<Zone> zones = {
      {"Codigo", {40, 60, 560, 90}, {{"Charset", "*"}}},
      {"Importe", {40, 200, 600, 90}, {}},
      {"Marca",
       {95, 395, 70, 70},
       {{"ocrengine", "MarkDetection"}, {"CheckMethod", "Threshold Level"}, {"TriggerLevel", "30"}}},
      {"Casilla",
       {295, 395, 70, 70},
       {{"ocrengine", "MarkDetection"},
        {"CheckMethod", "Threshold Level"},
        {"TriggerLevel", "30"},
        {"CheckTrue", "SI"},
        {"CheckFalse", "NO"}}},
      {"Texto", {236, 315, 709, 157}, {{"ocrengine", "varn_ascii2hocr"}}},
      {"Enlazado", {40, 60, 560, 90}, {{"linkedtriggers", "CABECERA|NOEXISTE|PIE"}}},
      {"Direccion", {40, 500, 700, 200}, {}},
  };
  return zones;
}

// Field names have to match those in Zones. "Proveedor", "Calle" and "Ciudad" exist in the job but
// get no zone.
int CreateJob(varn_client& client) {
  C_Varnex_Job job(client, 0);
  job.basedir = FieldsFixture::kJob;
  job.Name = FieldsFixture::kJob;
  job.AddUserField("Codigo", varn_user_field_info::type_text)->display_name = "Código de factura";
  job.AddUserField("Importe", varn_user_field_info::type_amount);
  varn_user_field_info* mark = job.AddUserField("Marca", varn_user_field_info::type_checkbox);
  mark->set_property("checked_text", "MARCADO");
  mark->set_property("unchecked_text", "LIBRE");
  for (const char* name : {"Casilla", "Texto", "Enlazado", "Direccion", "Proveedor", "Calle", "Ciudad"})
    job.AddUserField(name, varn_user_field_info::type_text);
  job.AddTrigger("CABECERA");
  job.AddTrigger("PIE");
  job.flow_stages = {"input", "index", "export"};
  return job.Save(0);
}

// Turns each pixel rectangle into edges in millimetres: "Codigo" with x 40 and width 560 runs from
// 5.08 to 76.2 mm. Right and bottom are edges, not sizes.
int CreateType(C_Varnex_Shared_Type& type, C_Varnex_Job& job) {
  type.name = FieldsFixture::kTypeName;
  for (const Zone& z : Zones()) {
    C_Varnex_Shared_Type_DataField* field = type.AddField(z.field);
    field->has_zone = 1;
    field->left = z.pixels.x * kMmPerPixel, field->top = z.pixels.y * kMmPerPixel;
    field->right = (z.pixels.x + z.pixels.width) * kMmPerPixel;
    field->bottom = (z.pixels.y + z.pixels.height) * kMmPerPixel;
    field->properties = z.properties;
  }
  return type.Save(job);
}

// "SUPPLIERS_LIST" knows the supplier of the address block; "BUYERS_LIST" does not.
int CreateZaredorUdus(varn_client& client) {
  // A positive result from add_pattern counts as success; anything else ends the setup with 0.
  varn_patterns_man& patterns = client.patterns_man();
  if (!patterns.add_pattern_list("SUPPLIERS_LIST") || !patterns.add_pattern_list("BUYERS_LIST")) return 0;
  const std::pair<const char*, const char*> entries[] = {{"SUPPLIERS_LIST", "ACME"}, {"BUYERS_LIST", "GLOBEX"}};
  for (const auto& [list, label] : entries)
    if (patterns.add_pattern(-1, 0, list, label, "", std::string(label) + " S.A.", "fuz:0", "", "", "", "", "", "", "",
                             "", "", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 0) <= 0)
      return 0;
  return 1;
}

}  // namespace

// What earlier steps saved is not undone when a later one fails.
int FieldsFixture::Create(varn_client& client, const std::string& image_folder) {
  if (!CreateJob(client)) return 0;
  // The batch is loaded under the job's name, so CreateJob has to have saved the job before.
  C_Varnex_Batch batch(client, 0, nullptr);
  if (!batch.Load(kJob, kBatch, 0, 0, "created")) return 0;
  C_Varnex_Shared_Type type(client);
  // Saved before the document is filled, since the document refers to the type by its GUID.
  if (!CreateType(type, *batch.GetJob())) return 0;
  const std::string pdf = image_folder + "/source.pdf";
  std::filesystem::create_directories(image_folder);
  // "INV-2024-77" about 35 mm from the left and 50 mm from the top.
  if (!WriteTextPdf(pdf, "INV-2024-77", 100, 700)) return 0;
  varn_item* document = batch.StartNewDoc();
  document->set_FieldValue("doc_status", "manual_index", 0);
  document->set_FieldValue("shared_type_id", type.GetGuid(), 0);
  // The pages have to be in the document before get_item(0) below can return the first one.
  for (int page = 1; page <= 3; ++page)
    if (batch.AddElementToJob(0, WritePage(image_folder, page), "") != 1) return 0;
  varn_item* first = document->get_item(0);
  first->set_FieldValue("pdf_source_file", pdf, 0);
  first->set_FieldValue("pdf_source_page", "1", 0);
  // One trigger is marked 1 and the other 0, so tests have both cases. CABECERA's position is
  // pixel (40, 60), stored as "5.080000" and "7.620000", the top left corner of the "Codigo" and
  // "Enlazado" zones.
  first->set_FieldValue("trigger_stat_CABECERA", "1", 0);
  first->set_FieldValue("trigger_stat_PIE", "0", 0);
  first->set_FieldValue("trigger_tx_CABECERA", std::to_string(40 * kMmPerPixel), 0);
  first->set_FieldValue("trigger_ty_CABECERA", std::to_string(60 * kMmPerPixel), 0);
  // The address block that the advanced extraction's preview cuts up, and a city already read.
  document->set_FieldValue("Direccion", "ACME Suministros S.L.\nCalle Mayor 5\n28001 Madrid", 0);
  document->set_FieldValue("Ciudad", "Sevilla", 0);
  // Evaluation stops at the first failure, so the database is synchronised only after the batch
  // was saved.
  return batch.Save("") && batch.db_sync_batch() && CreateZaredorUdus(client);
}
