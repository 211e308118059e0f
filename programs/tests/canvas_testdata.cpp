/*
 * Fills one batch with pages of differing formats, resolutions and conditions, and a type whose
 * zones cover different page rules, for tests that display them. EnsureCanvasBatch does the work
 * only when the batch is empty: it saves the type and trigger, writes the images to a temporary
 * folder, adds them as three documents and removes the folder. DressPages then puts words and
 * calibrations beside the pages and spoils two of them, which has to wait until they have been
 * added as sound images. Saving and synchronising come last.
 */
#include "canvas_testdata.h"
#include "processed_testdata.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>

#include <TestPageImages.h>

#include <opencv2/core/persistence.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr const char* kJobName = "Facturas";
constexpr const char* kTypeName = "Lienzo";

bool Fail(const std::string& what) {
  std::cerr << what << std::endl;
  return false;
}

// One row of the zone table, in millimetres; an empty linked name means the zone hangs on no
// trigger.
struct Zone {
  const char* name;
  int rule;
  float left, top, right, bottom;
  const char* linked;
};

// The zones stand in two columns, 10 to 40 and 50 to 80 mm across, with 10 mm between rows, so no
// two overlap when shown on the same page.
constexpr Zone kZones[] = {
    {"Cero", 0, 10, 10, 40, 20, ""},         {"Uno", 1, 10, 30, 40, 40, ""},
    {"MenosDos", -2, 10, 50, 40, 60, ""},    {"Todas", 99999, 50, 10, 80, 20, ""},
    {"Extremos", 88888, 50, 30, 80, 40, ""}, {"Enlazada", 99999, 50, 50, 80, 60, "NIF"},
};

// Saves the type first and then the job again, since the trigger belongs to the job and not to the
// type. The job passed in must already be loaded.
bool SaveCanvasType(C_Varnex_Job& job, C_Varnex_Shared_Type& type) {
  type.name = kTypeName;
  type.description = "Zonas en cada regla de página";
  for (const Zone& zone : kZones) {
    C_Varnex_Shared_Type_DataField* field = type.AddField(zone.name);
    field->has_zone = 1;
    field->page_rule = zone.rule;
    field->left = field->template_left = zone.left;
    field->top = field->template_top = zone.top;
    field->right = field->template_right = zone.right;
    field->bottom = field->template_bottom = zone.bottom;
    // Tests the first character, so the property is left unset for an empty name.
    if (*zone.linked) field->properties["linkedtriggers"] = zone.linked;
  }
  if (!type.Save(job)) return Fail("canvas type: cannot save");
  // The name has to match the linked name in the zone table, or "Enlazada" would point at no
  // trigger.
  C_Varnex_Shared_OCR_Trigger* trigger = job.AddTrigger("NIF");
  // Covers the word "NIF" in kWords: at 200 dpi its box 393,100 to 493,150 is about 49.9,12.7 to
  // 62.6,19.1 mm, inside 40,10 to 140,20.
  trigger->trigger_zone = {40, 10, 140, 20};
  trigger->trigger_showonpage = 0;
  trigger->trigger_textexist = "NIF";
  return job.Save(0) || Fail("job: cannot save the trigger");
}

// Takes width first and swaps, as cv::Mat wants rows first. Despite the name the page gets
// whatever colour is passed, in OpenCV's blue, green, red order.
cv::Mat WhitePage(int width, int height, const cv::Scalar& colour) { return cv::Mat(height, width, CV_8UC3, colour); }

// The pages as a scanner leaves them, in a folder of their own.
struct CanvasPageFiles {
  // The last two start as ordinary images; DressPages deletes one and overwrites the other inside
  // the batch.
  std::string g4, jpeg, png, calibrated, gone, broken;
};

bool WritePages(const std::filesystem::path& folder, CanvasPageFiles& files) {
  std::filesystem::create_directories(folder);
  // CCITT G4 holds only black and white, so this page is drawn in one channel with nothing but 0
  // and 255.
  cv::Mat grey(2200, 1700, CV_8UC1, cv::Scalar(255));
  cv::rectangle(grey, cv::Rect(200, 300, 500, 200), cv::Scalar(0), cv::FILLED);
  cv::Mat jpeg = WhitePage(1000, 1300, cv::Scalar(240, 220, 200));
  cv::rectangle(jpeg, cv::Rect(100, 100, 300, 200), cv::Scalar(20, 20, 140), cv::FILLED);
  cv::Mat png = WhitePage(1275, 1650, cv::Scalar(200, 240, 220));
  cv::Mat calibrated = WhitePage(800, 1000, cv::Scalar(255, 255, 255));
  files.g4 = (folder / "g4.tif").string();
  files.jpeg = (folder / "colour.jpg").string();
  files.png = (folder / "colour.png").string();
  files.calibrated = (folder / "calibrated.png").string();
  files.gone = (folder / "gone.png").string();
  files.broken = (folder / "broken.png").string();
  // The chain stops at the first file that cannot be written, leaving the later ones absent.
  return WriteTestTiff(files.g4, grey, COMPRESSION_CCITTFAX4, 200) && WriteTestJpeg(files.jpeg, jpeg, 0) &&
         WriteTestPng(files.png, png, 150) && WriteTestPng(files.calibrated, calibrated, 100) &&
         WriteTestPng(files.gone, calibrated, 100) && WriteTestPng(files.broken, calibrated, 100);
}

// Adds one document with its pages in the given order. A failed page returns at once with the
// document still open, and the caller then gives up the batch without saving.
bool AddDocument(C_Varnex_Batch& batch, const C_Varnex_Shared_Type& type, std::initializer_list<std::string> pages) {
  varn_item* document = batch.StartNewDoc();
  document->set_FieldValue("doc_status", "manual_index", 0);
  batch.SetDocumentType(document, &type, 0);
  MarkProcessed(document, type);
  for (const std::string& page : pages)
    if (batch.AddElementToJob(0, page, "") != 1) return Fail("canvas batch: cannot add " + page);
  batch.EndLastDocument();
  return true;
}

// Replaces any existing content; an empty text leaves a file of zero length, which is how the
// empty calibration is made.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Boxes are in pixels of the first page, whose 1700 x 2200 size the page box repeats.
constexpr const char* kWords =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
    "<div class='ocr_page' title='bbox 0 0 1700 2200'>"
    "<span class='ocrx_word' title='bbox 200 100 600 180; x_wconf 95'>FACTURA</span> "
    "<span class='ocrx_word' title='bbox 393 100 493 150; x_wconf 92'>NIF</span> "
    "<span class='ocrx_word' title='bbox 800 1000 1000 1060; x_wconf 90'>TOTAL</span></div></body></html>\n";

// What lies beside the pages in the batch: words (the trigger's text among them, which the
// workspace's trigger finder finds when it shows the page, where the linked zone lies: the
// zone keeps its place), the calibrations, and the two pages that cannot be shown.
void DressPages(C_Varnex_Batch& batch) {
  // Indexes here follow the order in which EnsureCanvasBatch adds documents and pages; a change
  // there has to be matched here.
  varn_item* first = batch.GetFS().get_item(0)->get_item(0);
  WriteText(first->get_WordsFile(), kWords);
  WriteText(batch.GetFS().get_item(0)->get_item(2)->get_ImageFile() + ".esm.xml", "");
  // OpenCV picks the format from the file name, so the .xml ending makes this an XML file.
  cv::FileStorage calibration(batch.GetFS().get_item(1)->get_item(0)->get_ImageFile() + ".esm.xml",
                              cv::FileStorage::WRITE);
  // The two matrices are inverses, a plain shift of 100 pixels: template point 50,20 lands at
  // 150,20 on the document, and the second takes it back.
  calibration << "H_template2doc" << (cv::Mat_<double>(3, 3) << 1, 0, 100, 0, 1, 0, 0, 0, 1);
  calibration << "H_doc2template" << (cv::Mat_<double>(3, 3) << 1, 0, -100, 0, 1, 0, 0, 0, 1);
  calibration << "cv_factor" << 1.0 << "res_factor" << 1.0;
  // Completes and closes the file; until then the XML may be unfinished.
  calibration.release();
  varn_item* third = batch.GetFS().get_item(2);
  std::filesystem::remove(third->get_item(0)->get_ImageFile());
  WriteText(third->get_item(1)->get_ImageFile(), "not an image");
}

}  // namespace

// Needs the job loaded, and returns true at once for a batch that already has documents, without
// saving the type or trigger again.
bool EnsureCanvasBatch(varn_client& client, C_Varnex_Job& job) {
  C_Varnex_Batch batch(client, 0, &job);
  if (!batch.Load(kJobName, kCanvasBatch, 0, 0, "created")) return Fail("canvas batch: " + batch.GetLastErrorText());
  if (batch.GetFS().get_item_count() > 0) return true;
  C_Varnex_Shared_Type type(client);
  if (!SaveCanvasType(job, type)) return false;
  const std::filesystem::path folder = std::filesystem::path(client.folders().temp_folder) / "canvas_testdata";
  CanvasPageFiles files;
  if (!WritePages(folder, files)) return Fail("canvas batch: cannot write the pages");
  // Stops at the first document that fails; the result is tested only after the folder is removed,
  // so the images are cleaned up either way.
  const bool added = AddDocument(batch, type, {files.g4, files.jpeg, files.png}) &&
                     AddDocument(batch, type, {files.calibrated}) &&
                     AddDocument(batch, type, {files.gone, files.broken});
  std::filesystem::remove_all(folder);
  if (!added) return false;
  // Comes before Save, so the batch is stored with its page files in their final state.
  DressPages(batch);
  if (!batch.Save("")) return Fail("canvas batch: cannot save: " + batch.GetLastErrorText());
  return batch.db_sync_batch() || Fail("canvas batch: cannot synchronise");
}
