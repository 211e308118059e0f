/*
 * Builds a job, its document type and one batch with ready-made reading results, so that tests
 * start from known words, fields and marks without running recognition. EnsureAreasJob comes
 * first, since EnsureAreasBatch looks up the type saved with the job. Both can be called again: a
 * job that loads and a batch that already holds documents are left as they are. For a new batch,
 * blank page images are written to a temporary folder and added to a document, then DressDocument
 * lays the words and results over them before the batch is saved and synchronised.
 */
#include "areas_testdata.h"
#include "processed_testdata.h"
#include "words_testdata.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/ocr/pat_res_candidate_list.h>

#include <TestPageImages.h>

#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr const char* kTypeName = "Capturas";
// Also the suffix of the result keys written in DressDocument; both places use this constant, so
// the results stay tied to the trigger saved in the job.
constexpr const char* kPatternTrigger = "itag_Proveedor";

// Returns false so that a caller can report and fail in one expression, as in "Save(...) ||
// Fail(...)".
bool Fail(const std::string& what) {
  std::cerr << what << std::endl;
  return false;
}

// The job has to be saved already, as the type is stored under it.
bool SaveType(C_Varnex_Job& job, varn_client& client) {
  C_Varnex_Shared_Type type(client);
  type.name = kTypeName;
  C_Varnex_Shared_Type_DataField* code = type.AddField("Codigo");
  code->guid = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
  code->has_zone = 1;
  code->page_rule = kPageRuleAny;
  // The zone and its template rectangle get the same numbers, so there is no offset between the
  // two.
  code->left = code->template_left = 10;
  code->top = code->template_top = 20;
  code->right = code->template_right = 60;
  code->bottom = code->template_bottom = 30;
  type.AddField("Proveedor")->guid = "3F2504E0-4F89-41D3-9A0C-0305E82C3302";
  return type.Save(job) || Fail("areas type: cannot save");
}

}  // namespace

// Returns true with the job loaded or newly created. A job that loads is returned untouched, so a
// change to the definitions below shows only where the job does not exist yet.
bool EnsureAreasJob(varn_client& client, C_Varnex_Job& job) {
  if (job.Load(kAreasJob, "", 0, 0)) return true;
  job.basedir = kAreasJob;
  job.Name = kAreasJob;
  job.db_job = 1;
  job.AddUserField("Proveedor", varn_user_field_info::type_text);
  job.AddUserField("Codigo", varn_user_field_info::type_text);
  job.AddUserField("Total", varn_user_field_info::type_amount);
  varn_user_field_info* country = job.AddUserField("Pais", varn_user_field_info::type_text);
  country->set_property("required", "1");
  country->set_property("list_name", "Paises");
  job.AddUserField("Numero", varn_user_field_info::type_integer)->set_property("required", "1");
  job.flow_stages = {"input", "process", "index", "export"};
  C_Varnex_Shared_OCR_Trigger* pattern = job.AddTrigger(kPatternTrigger);
  pattern->linked_field = "Proveedor";
  pattern->trigger_zone = {0, 0, 200, 280};
  // Saved before SaveType runs, because the type needs a stored job to belong to.
  if (!job.Save(0)) return Fail("areas job: cannot save");
  return SaveType(job, client);
}

namespace {

// Fills the three paths in page order and stops at the first page that cannot be written. Only the
// third page has anything drawn on it; the words of the others exist just in their words files.
bool WritePages(const std::filesystem::path& folder, std::string paths[3]) {
  std::filesystem::create_directories(folder);
  for (int p = 0; p < 3; ++p) {
    // cv::Mat takes rows before columns, so this is 1240 wide and 1754 high. At 150 dpi that is
    // 210 x 297 mm, an A4 page: 1240 / 150 * 25.4 = 210.
    cv::Mat page(1754, 1240, CV_8UC3, cv::Scalar(255, 255, 255));
    if (p == 2)
      cv::putText(page, "48210", cv::Point(220, 540), cv::FONT_HERSHEY_SIMPLEX, 4.5, cv::Scalar(0, 0, 0), 10,
                  cv::LINE_AA);
    paths[p] = (folder / ("areas_" + std::to_string(p + 1) + ".png")).string();
    if (!WriteTestPng(paths[p], page, 150)) return false;
  }
  return true;
}

// Needs the three pages to be in the document already, as it addresses them by index 0 to 2.
void DressDocument(C_Varnex_Batch& batch, varn_item* document) {
  for (int p = 0; p < document->get_item_count(); ++p) document->get_item(p)->set_FieldValue("ImageDpi", "150", 0);
  // The stream is a temporary, so the file is flushed and closed at the end of the statement. Word
  // boxes are given as left, top, right, bottom.
  std::ofstream(document->get_item(0)->get_WordsFile(), std::ios::binary)
      << FixtureWords(FixtureWord("ACME", "150 150 330 210") + FixtureWord("SOCIEDAD", "350 150 650 210") +
                      FixtureWord("LIMITADA", "670 150 950 210") + FixtureWord("TOTAL", "150 600 330 660"));
  std::ofstream(document->get_item(1)->get_WordsFile(), std::ios::binary)
      << FixtureWords(FixtureWord("CODIGO", "100 140 300 190"));
  std::ofstream(document->get_item(2)->get_WordsFile(), std::ios::binary)
      << FixtureWords(FixtureWord("48210", "220 420 760 545"));
  // cv::Rect takes width and height, unlike the word boxes: 100,200,300,60 ends at 400,260. The 2
  // is the page counted from one, the item at index 1.
  batch.SetFieldValue_FromOCR(document, "Codigo", "C-77", 2, cv::Rect(100, 200, 300, 60), nullptr, 1, 1, 0);
  for (const char* valid : {"Codigo", "Total", "Proveedor"})
    document->set_FieldValue(std::string("sysval_") + valid, "1", 0);
  for (const char* invalid : {"Pais", "Numero"}) document->set_FieldValue(std::string("sysval_") + invalid, "0", 0);
  // The Zaredor-Udu result of "Proveedor": label "ACME", value "SOCIEDAD".
  varn_item* first = document->get_item(0);
  const std::string t = kPatternTrigger;
  // The trigger's result is split: what was found on the page goes to the page item, and which
  // page it was goes to the document.
  first->set_FieldValue("trigger_stat_" + t, "1", 0);
  first->set_FieldValue("trigger_condition_" + t, "pat:ACME", 0);
  first->set_FieldValue("trigger_rect_" + t, "150,150,330,210", 0);
  first->set_FieldValue("pat_dt_rect_" + t, "350,150,650,210", 0);
  // The first page is 0 here, but 1 in the rectangle's prefix and in the candidate below.
  document->set_FieldValue("trigger_page_" + t, "0", 0);
  document->set_FieldValue("sysval_dbLookupField_Proveedor", "B12345678", 0);
  document->set_FieldValue("FIELD_OCR_RECT_Proveedor", "1:350,150,650,210", 0);
  pat_res_candidate candidate;
  candidate.label = "ACME";
  candidate.text = "ACME";
  candidate.result = "SOCIEDAD";
  candidate.page = 1;
  candidate.score = 0.9;
  candidate.selected = 1;
  save_pat_res_candidate_vector("Proveedor", document, {candidate});
}

}  // namespace

// Returns true when the batch is there with its document, whether found or newly built. A batch
// that loads but is empty is filled.
bool EnsureAreasBatch(varn_client& client, C_Varnex_Job& job) {
  C_Varnex_Batch batch(client, 0, &job);
  if (!batch.Load(kAreasJob, kAreasBatch, 0, 0, "created")) return Fail("areas batch: " + batch.GetLastErrorText());
  if (batch.GetFS().get_item_count() > 0) return true;
  C_Varnex_Shared_Type type(client);
  // The type is found by name because its id is not fixed here; an empty id means no such type.
  const std::string type_id = FixtureTypeId(job, kTypeName);
  if (type_id.empty() || !type.Load(job, type_id)) return Fail("areas type: cannot load");
  const std::filesystem::path folder = std::filesystem::path(client.folders().temp_folder) / "areas_testdata";
  std::string pages[3];
  if (!WritePages(folder, pages)) return Fail("areas batch: cannot write the pages");
  varn_item* document = batch.StartNewDoc();
  document->set_FieldValue("doc_status", "manual_index", 0);
  batch.SetDocumentType(document, &type, 0);
  MarkProcessed(document, type);
  // The call names no document: pages go in between StartNewDoc and EndLastDocument, in the order
  // of the array, which DressDocument relies on.
  for (const std::string& page : pages)
    if (batch.AddElementToJob(0, page, "") != 1) return Fail("areas batch: cannot add " + page);
  batch.EndLastDocument();
  // The source images are dropped only after the last page is added; from here on page files are
  // reached through the items.
  std::filesystem::remove_all(folder);
  DressDocument(batch, document);
  if (!batch.Save("")) return Fail("areas batch: cannot save: " + batch.GetLastErrorText());
  return batch.db_sync_batch() || Fail("areas batch: cannot synchronise");
}
