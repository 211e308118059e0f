/*
 * Builds a job and a three-document batch for table capture tests, and reuses them once they
 * exist. EnsureXgridJob comes first: it saves the job, its type and the table definition file, and
 * EnsureXgridBatch looks that type up in the job again. The batch function draws page images into
 * a temporary folder, adds them document by document, then writes the files that belong to the
 * finished tree and saves. The constant word list feeds both the printed page and its words file,
 * so the two agree. Each failing step prints its reason and returns false.
 */
#include "xgrid_testdata.h"
#include "processed_testdata.h"
#include "words_testdata.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/qmk_job.h>
#include <core/ocr/XgridDefinition.h>

#include <TestPageImages.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kTypeName = "Facturas";

// Returns false after printing, so a caller can report and give up in one return statement.
bool Fail(const std::string& what) {
  std::cerr << what << std::endl;
  return false;
}

// Positions are in millimetres, while the page words are in pixels at 150 dpi (px * 25.4 / 150).
// The header band runs from 48 to 60 mm, and the header words at 300-340 px fall at 50.8-57.6 mm,
// inside it. The last line ends at 600 px, or 101.6 mm, above the bottom edge of 110. Moving a
// word or an edge means checking this again.
constexpr const char* kDefinition =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xaccgrid page_rule=\"3\" left=\"20\" top=\"48\" right=\"195\" bottom=\"110\" header=\"12\" "
    "stop_trigger=\"Total\">"
    "<xaccfields><xaccfield name=\"Concepto\" type=\"string\" left=\"20\" right=\"140\"/>"
    "<xaccfield name=\"Importe\" type=\"amount\" left=\"140\" right=\"195\"/></xaccfields></xaccgrid>\n";

// Values go into the XML unescaped, so they must not hold quotes, ampersands or angle brackets.
// The column names must match those in kDefinition.
std::string StoredRow(int row, const char* item, const char* amount) {
  const std::string r = std::to_string(row);
  return "<row page=\"1\"><col colname=\"Concepto\" type=\"string\" value=\"" + std::string(item) + "\" irow=\"" + r +
         "\" itemid=\"1\"/><col colname=\"Importe\" type=\"amount\" value=\"" + amount + "\" irow=\"" + r +
         "\" itemid=\"2\"/></row>";
}

bool WriteDefinition(const C_Varnex_Job& job) {
  const std::string path = XgridDefinition::Path(job, 1);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the file is written out before
  // the check below.
  std::ofstream(path, std::ios::binary) << kDefinition;
  return std::filesystem::exists(path) || Fail("xgrid job: cannot write the table definition");
}

}  // namespace

bool EnsureXgridJob(varn_client& client, C_Varnex_Job& job) {
  // A job that loads is taken as it is; nothing below is applied to it again, so a changed fixture
  // needs the old job removed first.
  if (job.Load(kXgridJob, "", 0, 0)) return true;
  job.basedir = kXgridJob;
  job.Name = kXgridJob;
  job.db_job = 1;
  job.AddUserField("Proveedor", varn_user_field_info::type_text);
  job.AddXPanel("varn_xaccgridPanel.1");
  job.flow_stages = {"input", "process", "index", "export"};
  if (!job.Save(0)) return Fail("xgrid job: cannot save");
  // The parameters are filed under the job's GUID and the type is saved into the job, so both
  // follow the job's own save.
  qmk_job::set_param(client, job.GetGuid(), "job_capturegrid_1_alias", "Lineas");
  qmk_job::set_param(client, job.GetGuid(), "input_view_viewalldocs_on_open", "1");  // the indexed one too
  C_Varnex_Shared_Type type(client);
  type.name = kTypeName;
  type.AddField("Proveedor")->guid = "6A1F0C2E-3B7D-4C55-9E10-2A4B6C8D0E01";
  if (!type.Save(job)) return Fail("xgrid type: cannot save");
  return WriteDefinition(job);
}

namespace {

// The words of the first document's page, printed on it and in its words file.
struct PageWord {
  const char* text;
  int left, top, right, bottom;
};
const PageWord kFirstPageWords[] = {{"Concepto", 150, 300, 400, 340},  {"Importe", 900, 300, 1100, 340},
                                    {"Tornillos", 150, 400, 450, 440}, {"12.50", 900, 400, 1050, 440},
                                    {"Tuercas", 150, 480, 400, 520},   {"7.25", 900, 480, 1030, 520},
                                    {"Arandelas", 150, 560, 450, 600}, {"3", 900, 560, 950, 600}};

// putText takes the left end of the baseline, so the text starts 6 px above the box's bottom: a
// box ending at 340 has its baseline at 334.
void PrintWords(cv::Mat& image) {
  for (const PageWord& word : kFirstPageWords)
    cv::putText(image, word.text, cv::Point(word.left, word.bottom - 6), cv::FONT_HERSHEY_SIMPLEX, 1.2,
                cv::Scalar(0, 0, 0), 3, cv::LINE_AA);
}

std::string FirstPageWords() {
  std::string spans;
  for (const PageWord& word : kFirstPageWords) {
    const std::string box = std::to_string(word.left) + " " + std::to_string(word.top) + " " +
                            std::to_string(word.right) + " " + std::to_string(word.bottom);
    spans += FixtureWord(word.text, box.c_str());
  }
  return FixtureWords(spans);
}

// A document of its pages; without a type when `type` is null.
bool AddDocument(C_Varnex_Batch& batch, C_Varnex_Shared_Type* type, const std::vector<std::string>& pages,
                 const char* status) {
  // The pages are added between StartNewDoc and EndLastDocument, which bracket one document;
  // status and type are set before the first page.
  varn_item* document = batch.StartNewDoc();
  document->set_FieldValue("doc_status", status, 0);
  if (type) {
    batch.SetDocumentType(document, type, 0);
    MarkProcessed(document, *type);
  }
  for (const std::string& page : pages)
    if (batch.AddElementToJob(0, page, "") != 1) return Fail("xgrid batch: cannot add " + page);
  batch.EndLastDocument();
  return true;
}

// Needs the documents already in the tree, in the order they were added. The second document's
// page is blank, so its rows can come only from the data file written here. The third document is
// left untouched.
void DressDocuments(varn_fs& tree) {
  varn_item* first = tree.get_item(0);
  first->get_item(0)->set_FieldValue("ImageDpi", "150", 0);
  std::ofstream(first->get_item(0)->get_WordsFile(), std::ios::binary) << FirstPageWords();
  varn_item* second = tree.get_item(1);
  second->get_item(0)->set_FieldValue("ImageDpi", "150", 0);
  std::ofstream(XgridDefinition::DataPath(*second, 1), std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xaccdata><rows>" + StoredRow(1, "Clavos", "1.00") +
             StoredRow(2, "Tacos", "2.00") + "</rows></xaccdata>\n";
}

}  // namespace

bool EnsureXgridBatch(varn_client& client, C_Varnex_Job& job) {
  C_Varnex_Batch batch(client, 0, &job);
  if (!batch.Load(kXgridJob, kXgridBatch, 0, 0, "created")) return Fail("xgrid batch: " + batch.GetLastErrorText());
  // A batch that already has documents is kept, so repeated calls do not add them twice.
  if (batch.GetFS().get_item_count() > 0) return true;
  C_Varnex_Shared_Type type(client);
  const std::string type_id = FixtureTypeId(job, kTypeName);
  if (type_id.empty() || !type.Load(job, type_id)) return Fail("xgrid type: cannot load");
  const std::filesystem::path folder = std::filesystem::path(client.folders().temp_folder) / "xgrid_testdata";
  std::filesystem::create_directories(folder);
  const char* statuses[] = {"manual_index", "user_indexed", "manual_index"};
  const int page_counts[] = {1, 1, 2};
  // Counts pages across the documents, not within one: they get 1, then 2, then 3 and 4. The file
  // names therefore stay distinct, and only page 1 gets the printed words.
  int written = 0;
  for (int d = 0; d < 3; ++d) {
    std::vector<std::string> pages;
    for (int p = 0; p < page_counts[d]; ++p) {
      pages.push_back((folder / ("xgrid_" + std::to_string(++written) + ".png")).string());
      // OpenCV takes rows before columns: 1754 high, 1240 wide.
      cv::Mat image(1754, 1240, CV_8UC3, cv::Scalar(255, 255, 255));
      if (written == 1) PrintWords(image);
      if (!WriteTestPng(pages.back(), image, 150)) return Fail("xgrid batch: cannot write the pages");
    }
    if (!AddDocument(batch, d == 1 ? nullptr : &type, pages, statuses[d])) return false;
  }
  // The images go only after the last AddDocument, which is given their paths.
  std::filesystem::remove_all(folder);
  DressDocuments(batch.GetFS());
  if (!batch.Save("")) return Fail("xgrid batch: cannot save: " + batch.GetLastErrorText());
  return batch.db_sync_batch() || Fail("xgrid batch: cannot synchronise");
}
