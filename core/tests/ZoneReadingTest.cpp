/*
 * Tests the reading of page zones from a drawn image to the values stored on a document. The first
 * tests use the reader alone; later ones add the image to a batch, define zones on a shared type
 * and let the type or the batch processing read them. A reading leaves its text in a field and its
 * engine, confidence and rectangle in FIELD_OCR_ fields beside it, which is where the tests look.
 * Zones are laid out in pixels at 200 dpi but stored in millimetres. Further tests cover
 * straightening, multipage files and finding triggers.
 */
#include "BatchTestSupport.h"

#include <core/image/PageImage.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/ocr/CBatch_processing.h>
#include <core/ocr/varn_HOCR.h>
#include <core/ocr/varn_zone_reader.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <pugixml.hpp>

#include <omp.h>

#include <thread>

#include <tests/support/TestPageImages.h>
#include <tests/support/TestPdf.h>

namespace {

// An inch is 25.4 mm and 200 pixels, so 850 pixels give 107.95 mm. The float factor comes before
// the division, which keeps fractions of a millimetre.
float Millimetres(int pixels) { return pixels * 25.4f / 200; }

// A zone of the type in millimetres from a rectangle of page pixels at 200 dpi.
C_Varnex_Shared_Type_DataField* AddZone(C_Varnex_Shared_Type& type, const std::string& name, const cv::Rect& px,
                                        int page_rule) {
  // The type keeps the field; the pointer is returned so that a caller can set the properties in
  // the same statement.
  C_Varnex_Shared_Type_DataField* zone = type.AddField(name);
  zone->has_zone = 1;
  // A zone stores its four edges, not a width and height, hence the sums for right and bottom.
  zone->left = Millimetres(px.x), zone->top = Millimetres(px.y);
  zone->right = Millimetres(px.x + px.width), zone->bottom = Millimetres(px.y + px.height);
  // In the tests below -3 reads the third of three pages, and 0 the first unless a linked trigger
  // points to another.
  zone->page_rule = page_rule;
  return zone;
}

// A page at 200 dpi (1654 x 2339 px, A4) with two words far apart.
class ZoneReadingTest : public BatchTest {
 protected:
  std::string MakeInvoicePage(const std::string& name) {
    // cv::Mat takes rows before columns, so the height comes first.
    cv::Mat page(2339, 1654, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::putText(page, "FACTURA", cv::Point(200, 400), cv::FONT_HERSHEY_SIMPLEX, 4.0, cv::Scalar(0, 0, 0), 10,
                cv::LINE_AA);
    cv::putText(page, "12345", cv::Point(900, 1500), cv::FONT_HERSHEY_SIMPLEX, 4.0, cv::Scalar(0, 0, 0), 10,
                cv::LINE_AA);
    std::string path = (folder_ / name).string();
    // An ASSERT macro returns without a value and would not compile in a function that returns a
    // string, so this one is an EXPECT.
    EXPECT_TRUE(cv::imwrite(path, page));
    return path;
  }
  // The zone around "FACTURA": the text's baseline is y = 400 and it is about 120 px high.
  const cv::Rect kTitleZone{150, 230, 800, 230};
};

TEST_P(ZoneReadingTest, TesseractReadsTheWordInTheZone) {
  std::string image = MakeInvoicePage("page.png");
  // Tesseract's notation for loading two languages together, Spanish and English.
  varn_zone_reader reader("spa+eng");
  struct Case {
    cv::Rect zone;
    std::string text;
  } cases[] = {
      {kTitleZone, "FACTURA"},
      {cv::Rect(850, 1330, 700, 250), "12345"},
      {cv::Rect(100, 800, 600, 300), ""},    // blank paper
      {cv::Rect(5000, 5000, 100, 100), ""},  // outside the page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.empty() ? "empty" : c.text);
    // A new result for each case, so words left by the one before cannot pass for a reading.
    OcrResult result;
    // The count is 1 for a zone with text and 0 both for blank paper and for a zone that lies
    // wholly off the page.
    EXPECT_EQ(reader.ReadZone(image, c.zone, result), c.text.empty() ? 0 : 1);
    EXPECT_EQ(result.text, c.text);
    if (c.text.empty()) {
      EXPECT_EQ(result.confidence, 0);
      continue;
    }
    EXPECT_GE(result.confidence, 60);
    EXPECT_LE(result.confidence, 100);
    // Has to stop the test when it fails, because words[0] is used next.
    ASSERT_EQ(result.words.size(), 1u);
    const OcrWord& word = result.words[0];
    EXPECT_EQ(word.text, c.text);
    // Boxes are in page pixels, not counted from the zone's corner. "12345" is printed at x = 900
    // in a zone that starts at 850, so a box relative to the zone would begin near 50 and fail
    // here.
    EXPECT_GE(word.left, c.zone.x);
    EXPECT_GE(word.top, c.zone.y);
    EXPECT_LE(word.right, c.zone.x + c.zone.width);
    EXPECT_LE(word.bottom, c.zone.y + c.zone.height);
  }
}

// A reader is lent to whichever thread needs it (a session's fiber moves between workers):
// a reading on another thread than the one that made the engine also runs on that thread
// alone, not on one OpenMP thread per core.
TEST_P(ZoneReadingTest, AReadingOnAnotherThreadKeepsToThatThread) {
  std::string image = MakeInvoicePage("page.png");
  varn_zone_reader reader("spa+eng");
  OcrResult result;
  ASSERT_EQ(reader.ReadZone(image, kTitleZone, result), 1);
  // Starts at 0, a value OpenMP does not return, so 1 can only come from the thread below.
  int threads = 0;
  // The thread is joined before the checks, so its writes to the captured variables are complete
  // when they are read.
  std::thread([&] {
    reader.ReadZone(image, kTitleZone, result);
    // Asked inside the thread, right after the reading, because OpenMP keeps this setting for each
    // thread separately. The main thread would answer for itself.
    threads = omp_get_max_threads();
  }).join();
  EXPECT_EQ(result.text, "FACTURA");
  EXPECT_EQ(threads, 1);
}

// A zone read into a field, and the page's words beside its image; then the same through
// processing by the document's type.
TEST_P(ZoneReadingTest, ZonesFillFieldsAndPageWordsAreKeptBesideTheImage) {
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote ocr", 0, 0, "created"));
  batch.StartNewDoc();
  // Returns the number of pages added: 1 for a plain image, 3 for a TIFF of three frames, and a
  // negative number for a missing file.
  ASSERT_EQ(batch.AddElementToJob(0, MakeInvoicePage("invoice.png"), ""), 1);
  varn_item* document = batch.GetFS().get_item(0);
  varn_item* page = document->get_item(0);

  varn_zone_reader reader;
  OcrResult result;
  ASSERT_TRUE(reader.ReadZoneToField(batch, document, "Codigo", page, kTitleZone, result));
  EXPECT_EQ(document->get_FieldValue("Codigo"), "FACTURA");
  EXPECT_EQ(document->get_FieldValue("FIELD_STATUS_Codigo"), "OCR");
  // The page number, counted from 1, then left, top, right and bottom in pixels: 150 + 800 = 950
  // and 230 + 230 = 460.
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_RECT_Codigo"), "1:150,230,950,460");
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_CONF_Codigo"), std::to_string(result.confidence));

  ASSERT_TRUE(reader.WritePageWords(page));
  pugi::xml_document words;
  // Loading it with an XML parser also proves that the words file is well formed.
  ASSERT_TRUE(words.load_file(page->get_WordsFile().c_str())) << "hOCR is XHTML";
  std::vector<std::string> found;
  // ocrx_word is the class that hOCR gives to a single word.
  for (auto node : words.select_nodes("//*[@class='ocrx_word']")) found.push_back(node.node().text().get());
  EXPECT_EQ(found, (std::vector<std::string>{"FACTURA", "12345"}));
  EXPECT_EQ(page->get_FieldValue("OCR"), "tesseract");
  // The canvas's reader gives the same words, with boxes where they were printed.
  varn_HOCR hocr;
  ASSERT_EQ(hocr.load(page->get_WordsFile(), 1), 1);
  ASSERT_EQ(hocr.words().size(), 2u);
  std::string text;
  int box[4] = {};
  // The point lies inside "FACTURA", which starts at x = 200 on the baseline y = 400. The box
  // comes back as left, top, right, bottom.
  EXPECT_EQ(hocr.get_word_at_point(500, 350, text, box), 1);
  EXPECT_EQ(text, "FACTURA");
  EXPECT_TRUE(kTitleZone.contains({box[0], box[1]}) && kTitleZone.contains({box[2], box[3]}));

  C_Varnex_Shared_Type type(*client_);
  type.name = "Factura";
  C_Varnex_Shared_Type_DataField* zone = type.AddField("Unidades");
  zone->has_zone = 1;
  // The same pixels as the "12345" zone of the first test: 850 + 700 = 1550 and 1330 + 250 = 1580.
  zone->left = 850 * 25.4f / 200, zone->top = 1330 * 25.4f / 200;
  zone->right = 1550 * 25.4f / 200, zone->bottom = 1580 * 25.4f / 200;
  // The type is saved in the job before processing, since process_batch is not handed it and has
  // to reach it through the batch and its document.
  ASSERT_TRUE(type.Save(*batch.GetJob()));
  ASSERT_TRUE(batch.SetDocumentType(document, &type, 1));
  CBatch_processing processing(*client_);
  varn_event done;
  processing.completion_event = &done;
  ASSERT_TRUE(processing.process_batch(&batch, nullptr, 0, "TYPEDETECT;FIELDREAD"));
  // A wait of zero milliseconds succeeds only if the event is already set, so processing must have
  // finished before process_batch returned.
  EXPECT_TRUE(done.Wait(std::chrono::milliseconds(0)));
  EXPECT_EQ(document->get_FieldValue("Unidades"), "12345");
  EXPECT_TRUE(batch.Validate_Item(document, "Unidades"));

  ASSERT_TRUE(batch.ResetFieldStatus(document, "Codigo"));
  // The default "none" tells a removed field from an empty one. The reset drops what the reading
  // recorded but keeps the value itself.
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_RECT_Codigo", "none"), "none");
  EXPECT_EQ(document->get_FieldValue("Codigo"), "FACTURA");
  ASSERT_TRUE(batch.RemoveDocumentType(document));
  EXPECT_EQ(document->get_FieldValue("shared_type_id"), "");
}

// A page scanned at a slant is turned straight; a straight one is left alone.
TEST_P(ZoneReadingTest, SlantedPagesAreStraightened) {
  // Twelve lines of text, with baselines from y = 120 to 1220, give the skew estimate long rows to
  // work on.
  cv::Mat straight(1400, 1000, CV_8UC3, cv::Scalar(255, 255, 255));
  for (int line = 0; line < 12; ++line)
    cv::putText(straight, "Linea de texto " + std::to_string(line), cv::Point(80, 120 + line * 100),
                cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(0, 0, 0), 4, cv::LINE_AA);
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote deskew", 0, 0, "created"));
  batch.StartNewDoc();
  // Both directions are tried, and 0.0 is the control that must not be touched.
  for (double tilt : {3.0, -4.5, 0.0}) {
    SCOPED_TRACE("tilt " + std::to_string(tilt));
    // Ten times the tilt gives each file its own name: 30, -45 and 0.
    std::string path = (folder_ / ("tilt" + std::to_string(static_cast<int>(tilt * 10)) + ".png")).string();
    ASSERT_TRUE(cv::imwrite(path, RotatePageImage(straight, tilt)));
    // Checks the estimate against the known tilt first, because the same function then judges the
    // straightened page.
    EXPECT_NEAR(EstimateSkewDegrees(LoadPageImage(path)), tilt, 0.3);
    ASSERT_EQ(batch.AddElementToJob(0, path, ""), 1);
    varn_item* document = batch.GetFS().get_item(0);
    // The pages gather in one document, so the one just added is the last.
    varn_item* page = document->get_item(document->get_item_count() - 1);
    // The result is 1 for a page that was turned and 0 for one left alone, which compares equal to
    // the bool.
    EXPECT_EQ(batch.DeSkewPage(page, 0, 0), tilt != 0.0);
    // The file name is asked for again after the straightening, since the page may by then point
    // to another file.
    EXPECT_NEAR(EstimateSkewDegrees(LoadPageImage(page->get_ImageFile())), 0.0, 0.3);
  }
  // The straightened file records no resolution: the page keeps the one its scan recorded.
  const std::string scan = (folder_ / "tilt_240dpi.png").string();
  // 240 differs from the 200 dpi used for the other pages, so a resolution filled in from there
  // would be noticed.
  ASSERT_TRUE(WriteTestPng(scan, RotatePageImage(straight, 2.0), 240));
  ASSERT_EQ(batch.AddElementToJob(0, scan, ""), 1);
  varn_item* page = batch.GetFS().get_item(0)->get_item(batch.GetFS().get_item(0)->get_item_count() - 1);
  ASSERT_EQ(batch.DeSkewPage(page, 0, 0), 1);
  EXPECT_EQ(page->get_FieldValue("ImageDpi"), "240");
}

// Each frame of a multipage TIFF becomes a page of its own.
TEST_P(ZoneReadingTest, MultipageTiffGivesOnePagePerFrame) {
  std::vector<cv::Mat> frames;
  // Heights of 300, 310 and 320 rows tell the frames apart, so the checks below also prove their
  // order.
  for (int i = 0; i < 3; ++i) frames.emplace_back(300 + i * 10, 200, CV_8UC1, cv::Scalar(255));
  std::string path = (folder_ / "three.tif").string();
  ASSERT_TRUE(cv::imwritemulti(path, frames));
  EXPECT_EQ(PageImageFrameCount(path), 3);
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote tiff", 0, 0, "created"));
  // No document was started here, and the pages still land in document 0.
  ASSERT_EQ(batch.AddElementToJob(0, path, ""), 3);
  varn_item* document = batch.GetFS().get_item(0);
  ASSERT_EQ(document->get_item_count(), 3);
  EXPECT_EQ(document->get_item(2)->get_FieldValue("ImageHeight"), "320");
  EXPECT_EQ(LoadPageImage(document->get_item(1)->get_ImageFile()).rows, 310);
  EXPECT_LT(batch.AddElementToJob(0, (folder_ / "missing.tif").string(), ""), 0);
}

// A document of three pages, each with its own word: the zone is read on the page its rule or
// its linked trigger gives, by its engine, and leaves its reading and both crops.
TEST_P(ZoneReadingTest, TypeReadsAFieldZoneByItsProperties) {
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote zonas", 0, 0, "created"));
  batch.StartNewDoc();
  // One word per page tells from the value alone which page was read.
  for (const char* word : {"UNO", "DOS", "TRES"})
    ASSERT_EQ(batch.AddElementToJob(0, MakePageImage(std::string(word) + ".png", word), ""), 1);
  varn_item* document = batch.GetFS().get_item(0);
  const cv::Rect words(40, 250, 800, 250);  // the words stand at y = 400, from x = 80

  C_Varnex_Shared_Type type(*client_);
  type.name = "Zonas";
  // adjusttotext shrinks the crop to the ink, which the size checks on the two bitmaps below rely
  // on.
  AddZone(type, "Codigo", words, -3)->properties = {{"adjusttotext", "true"}};
  // Linked triggers are listed with "|" between them. No page holds a result for NOHAY, so the
  // page has to come from CABECERA, set below on the second page.
  AddZone(type, "Enlazado", words, 0)->properties = {{"linkedtriggers", "NOHAY|CABECERA"}, {"ocrengine", "Nuance"}};
  AddZone(type, "../x", words, 0);
  AddZone(type, "Apagado", words, 1)->properties = {{"ocrenabled", "0"}};
  // No trigger is run: the fields that a found trigger leaves on a page are written by hand. Its
  // position, in millimetres, is the zone's own corner.
  document->get_item(1)->set_FieldValue("trigger_stat_CABECERA", "1", 0);
  document->get_item(1)->set_FieldValue("trigger_tx_CABECERA", std::to_string(Millimetres(words.x)), 0);
  document->get_item(1)->set_FieldValue("trigger_ty_CABECERA", std::to_string(Millimetres(words.y)), 0);

  ASSERT_TRUE(type.ReadOCRFields(document, "Codigo", &batch));
  EXPECT_EQ(document->get_FieldValue("Codigo"), "TRES");
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_ENGINE_Codigo"), "Varnex OCR");
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_VALUE_Codigo"), "TRES");
  EXPECT_GE(std::stoi(document->get_FieldValue("FIELD_OCR_CONF_Codigo")), 60);
  // Only the page part is compared, because the rest depends on how closely the zone was fitted to
  // the ink.
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_RECT_Codigo").substr(0, 2), "3:");
  const std::string crop = document->get_Directory() + "/Codigo.bmp";
  // Two bitmaps are kept: the zone as cut from the page, with .src.bmp added to the name, and the
  // treated crop under the plain name.
  cv::Mat before = cv::imread(crop + ".src.bmp", cv::IMREAD_GRAYSCALE), after = cv::imread(crop, cv::IMREAD_GRAYSCALE);
  // imread returns an empty image when it cannot read a file, and the size checks would then
  // mislead.
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  // Equal sizes show that pixels survive the way to millimetres and back without losing one to
  // rounding.
  EXPECT_EQ(before.size(), words.size());
  EXPECT_LT(after.cols, before.cols);  // fitted to the word's ink
  EXPECT_LT(after.rows, before.rows);

  ASSERT_TRUE(type.ReadOCRFields(document, "Enlazado", &batch));
  EXPECT_EQ(document->get_FieldValue("Enlazado"), "DOS");
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_ENGINE_Enlazado"), "Tesseract (free)");  // no Nuance here
  // The fallback is recorded on the document only; the type still names the engine it was set up
  // with.
  EXPECT_EQ(type.GetField("Enlazado")->OcrEngine(), "Nuance");

  // A field name that is no single file name still writes inside the document's folder.
  ASSERT_TRUE(type.ReadOCRFields(document, "../x", &batch));
  // The field keeps its name as given; only the file name has "/" turned into %2F.
  EXPECT_EQ(document->get_FieldValue("../x"), "UNO");
  EXPECT_TRUE(std::filesystem::exists(document->get_Directory() + "/..%2Fx.bmp"));
  EXPECT_TRUE(std::filesystem::exists(document->get_Directory() + "/..%2Fx.bmp.src.bmp"));
  EXPECT_FALSE(std::filesystem::exists(document->get_Directory() + "/../x.bmp"));
  EXPECT_EQ(document->get_ZoneBitmap("../x"), document->get_Directory() + "/..%2Fx.bmp");

  ASSERT_TRUE(type.ReadOCRFields(document, "Apagado", &batch));  // crops only
  EXPECT_TRUE(std::filesystem::exists(document->get_ZoneBitmap("Apagado")));
  // A field with reading switched off gets no OCR value at all, though the call succeeds and
  // writes the crops.
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_VALUE_Apagado", "none"), "none");

  EXPECT_FALSE(type.ReadOCRFields(document, "Inexistente", &batch));
  EXPECT_TRUE(type.DeleteObject("Codigo"));
  // Deleting twice shows that the result tells whether something was removed.
  EXPECT_FALSE(type.DeleteObject("Codigo"));
  EXPECT_EQ(type.GetField("Codigo"), nullptr);
}

// The text layer of the PDF page a page came from, a tick in a box, and the character set.
TEST_P(ZoneReadingTest, PdfTextMarksAndCharacterSetsReadTheirZones) {
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote motores", 0, 0, "created"));
  batch.StartNewDoc();
  cv::Mat image(2339, 1654, CV_8UC1, cv::Scalar(255));
  cv::rectangle(image, cv::Rect(200, 1000, 80, 80), cv::Scalar(0), 3);
  cv::rectangle(image, cv::Rect(400, 1000, 80, 80), cv::Scalar(0), 3);
  // A cross in the first box only. It keeps clear of the frame, and the second box stays empty for
  // comparison.
  cv::line(image, {215, 1015}, {265, 1065}, cv::Scalar(0), 8);
  cv::line(image, {265, 1015}, {215, 1065}, cv::Scalar(0), 8);
  cv::putText(image, "REF 4711", cv::Point(200, 1500), cv::FONT_HERSHEY_SIMPLEX, 3.0, cv::Scalar(0), 8);
  const std::string path = (folder_ / "engines.png").string();
  ASSERT_TRUE(cv::imwrite(path, image));
  ASSERT_EQ(batch.AddElementToJob(0, path, ""), 1);
  varn_item* document = batch.GetFS().get_item(0);
  varn_item* page = document->get_item(0);
  const std::string pdf = (folder_ / "source.pdf").string();
  // 100 points from the left, 142 points from the top: about 35 and 50 mm.
  WriteTextPdf(pdf, "INV-2024-77", 100, 700);

  C_Varnex_Shared_Type type(*client_);
  // The zone spans 25.4 to 139.7 mm across and 38.1 to 63.5 mm down, so the PDF text at about 35
  // and 50 mm falls inside it.
  AddZone(type, "Texto", cv::Rect(200, 300, 900, 200), 0)->properties = {{"ocrengine", "varn_ascii2hocr"}};
  // By the sizes drawn, the frame alone is roughly 12 per cent of a 90 x 90 zone and the frame
  // with its cross roughly 26, so a level of 20 parts the two.
  const std::map<std::string, std::string> mark = {{"ocrengine", "MarkDetection"},
                                                   {"CheckMethod", "Threshold Level"},
                                                   {"TriggerLevel", "20"},
                                                   {"CheckTrue", "SI"},
                                                   {"CheckFalse", "NO"}};
  AddZone(type, "Marcada", cv::Rect(195, 995, 90, 90), 0)->properties = mark;
  AddZone(type, "Vacia", cv::Rect(395, 995, 90, 90), 0)->properties = mark;
  // A copy, so the changes below do not touch the settings of the two zones above.
  auto blobs = mark;
  blobs["CheckMethod"] = "Entities count Level";
  blobs["TriggerLevel"] = "2";
  // This zone spans both boxes, whose frames stand apart, so at least two blobs reach the level of
  // 2.
  AddZone(type, "Manchas", cv::Rect(150, 950, 400, 200), 0)->properties = blobs;
  AddZone(type, "Cifras", cv::Rect(150, 1380, 900, 180), 0)->properties = {{"Charset", "hand:0123456789 "}};

  // A page without a PDF is no failure: the call succeeds and the value is empty.
  ASSERT_TRUE(type.ReadOCRFields(document, "Texto", &batch));
  EXPECT_EQ(document->get_FieldValue("Texto"), "");  // the page names no PDF
  page->set_FieldValue("pdf_source_file", pdf, 0);
  page->set_FieldValue("pdf_source_page", "1", 0);
  ASSERT_TRUE(type.ReadOCRFields(document, "Texto", &batch));
  EXPECT_EQ(document->get_FieldValue("Texto"), "INV-2024-77");
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_ENGINE_Texto"), "varn_ascii2hocr");
  // The text is taken from the PDF and not recognised from an image, so the confidence is full.
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_CONF_Texto"), "100");
  page->set_FieldValue("pdf_source_page", "2", 0);  // the PDF has one page
  ASSERT_TRUE(type.ReadOCRFields(document, "Texto", &batch));
  // The earlier value is overwritten with nothing and does not linger after a reading that finds
  // no text.
  EXPECT_EQ(document->get_FieldValue("Texto"), "");

  // The first pair fixes the element type, which lets the other two be written as bare braces.
  for (auto [field, value] : {std::pair{"Marcada", "SI"}, {"Vacia", "NO"}, {"Manchas", "SI"}}) {
    SCOPED_TRACE(field);
    ASSERT_TRUE(type.ReadOCRFields(document, field, &batch));
    EXPECT_EQ(document->get_FieldValue(field), value);
    EXPECT_EQ(document->get_FieldValue(std::string("FIELD_OCR_ENGINE_") + field), "MarkDetection");
  }

  ASSERT_TRUE(type.ReadOCRFields(document, "Cifras", &batch));
  const std::string digits = document->get_FieldValue("Cifras");
  // "REF" is printed in the same zone, and with letters ruled out it may come out as digits or
  // vanish, so the number is searched for and not compared whole.
  EXPECT_NE(digits.find("4711"), std::string::npos) << digits;
  EXPECT_EQ(digits.find_first_not_of("0123456789 "), std::string::npos) << digits;
}

// Triggers by name, as documents of a type see them.
TEST_P(ZoneReadingTest, JobFindsTriggersTheTypeSees) {
  C_Varnex_Job job(*client_);
  C_Varnex_Shared_Type own(*client_), other(*client_);
  own.guid = "11111111-1111-1111-1111-111111111111";
  other.guid = "22222222-2222-2222-2222-222222222222";
  // The job keeps the triggers, and the checks compare these pointers to prove that the very same
  // object is found.
  C_Varnex_Shared_OCR_Trigger* global = job.AddTrigger("GLOBAL");
  C_Varnex_Shared_OCR_Trigger* owned = job.AddTrigger("PROPIO");
  owned->trigger_doctype_owned = 1;
  // The owner is written in braces while the type's guid has none, so the search has to match the
  // two spellings.
  owned->trigger_doctype_guid = "{" + own.guid + "}";
  EXPECT_EQ(job.FindTrigger("GLOBAL", &other, nullptr), global);
  EXPECT_EQ(job.FindTrigger("PROPIO", &own, nullptr), owned);
  EXPECT_EQ(job.FindTrigger("PROPIO", &other, nullptr), nullptr);
  // The third argument is a second type to look under: the trigger is found when either of the two
  // owns it, and a null there adds nothing.
  EXPECT_EQ(job.FindTrigger("PROPIO", &other, &own), owned);
  EXPECT_EQ(job.FindTrigger("NOHAY", &own, nullptr), nullptr);
}

// TEST_P only defines the tests; this line supplies the parameters they run with.
CORE_INSTANTIATE_ENGINES(ZoneReadingTest);

}  // namespace
