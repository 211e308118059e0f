#include "BatchTestSupport.h"

#include <core/image/PageImage.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/ocr/CBatch_processing.h>
#include <core/ocr/varn_HOCR.h>
#include <core/ocr/varn_zone_reader.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <pugixml.hpp>

namespace {

// A page at 200 dpi (1654 x 2339 px, A4) with two words far apart.
class ZoneReadingTest : public BatchTest {
 protected:
  std::string MakeInvoicePage(const std::string& name) {
    cv::Mat page(2339, 1654, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::putText(page, "FACTURA", cv::Point(200, 400), cv::FONT_HERSHEY_SIMPLEX, 4.0, cv::Scalar(0, 0, 0), 10,
                cv::LINE_AA);
    cv::putText(page, "12345", cv::Point(900, 1500), cv::FONT_HERSHEY_SIMPLEX, 4.0, cv::Scalar(0, 0, 0), 10,
                cv::LINE_AA);
    std::string path = (folder_ / name).string();
    EXPECT_TRUE(cv::imwrite(path, page));
    return path;
  }
  // The zone around "FACTURA": the text's baseline is y = 400 and it is about 120 px high.
  const cv::Rect kTitleZone{150, 230, 800, 230};
};

TEST_P(ZoneReadingTest, TesseractReadsTheWordInTheZone) {
  std::string image = MakeInvoicePage("page.png");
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
    OcrResult result;
    EXPECT_EQ(reader.ReadZone(image, c.zone, result), c.text.empty() ? 0 : 1);
    EXPECT_EQ(result.text, c.text);
    if (c.text.empty()) {
      EXPECT_EQ(result.confidence, 0);
      continue;
    }
    EXPECT_GE(result.confidence, 60);
    EXPECT_LE(result.confidence, 100);
    ASSERT_EQ(result.words.size(), 1u);
    const OcrWord& word = result.words[0];
    EXPECT_EQ(word.text, c.text);
    EXPECT_GE(word.left, c.zone.x);
    EXPECT_GE(word.top, c.zone.y);
    EXPECT_LE(word.right, c.zone.x + c.zone.width);
    EXPECT_LE(word.bottom, c.zone.y + c.zone.height);
  }
}

// A zone read into a field, and the page's words beside its image; then the same through
// processing by the document's type.
TEST_P(ZoneReadingTest, ZonesFillFieldsAndPageWordsAreKeptBesideTheImage) {
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote ocr", 0, 0, "created"));
  batch.StartNewDoc();
  ASSERT_EQ(batch.AddElementToJob(0, MakeInvoicePage("invoice.png"), ""), 1);
  varn_item* document = batch.GetFS().get_item(0);
  varn_item* page = document->get_item(0);

  varn_zone_reader reader;
  OcrResult result;
  ASSERT_TRUE(reader.ReadZoneToField(batch, document, "Codigo", page, kTitleZone, result));
  EXPECT_EQ(document->get_FieldValue("Codigo"), "FACTURA");
  EXPECT_EQ(document->get_FieldValue("FIELD_STATUS_Codigo"), "OCR");
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_RECT_Codigo"), "1:150,230,950,460");
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_CONF_Codigo"), std::to_string(result.confidence));

  ASSERT_TRUE(reader.WritePageWords(page));
  pugi::xml_document words;
  ASSERT_TRUE(words.load_file(page->get_WordsFile().c_str())) << "hOCR is XHTML";
  std::vector<std::string> found;
  for (auto node : words.select_nodes("//*[@class='ocrx_word']")) found.push_back(node.node().text().get());
  EXPECT_EQ(found, (std::vector<std::string>{"FACTURA", "12345"}));
  EXPECT_EQ(page->get_FieldValue("OCR"), "tesseract");
  // The canvas's reader gives the same words, with boxes where they were printed.
  varn_HOCR hocr;
  ASSERT_EQ(hocr.load(page->get_WordsFile(), 1), 1);
  ASSERT_EQ(hocr.words().size(), 2u);
  std::string text;
  int box[4] = {};
  EXPECT_EQ(hocr.get_word_at_point(500, 350, text, box), 1);
  EXPECT_EQ(text, "FACTURA");
  EXPECT_TRUE(kTitleZone.contains({box[0], box[1]}) && kTitleZone.contains({box[2], box[3]}));

  C_Varnex_Shared_Type type(*client_);
  type.name = "Factura";
  C_Varnex_Shared_Type_DataField* zone = type.AddField("Unidades");
  zone->has_zone = 1;
  zone->left = 850 * 25.4f / 200, zone->top = 1330 * 25.4f / 200;
  zone->right = 1550 * 25.4f / 200, zone->bottom = 1580 * 25.4f / 200;
  ASSERT_TRUE(type.Save(*batch.GetJob()));
  ASSERT_TRUE(batch.SetDocumentType(document, &type, 1));
  CBatch_processing processing(*client_);
  varn_event done;
  processing.completion_event = &done;
  ASSERT_TRUE(processing.process_batch(&batch, nullptr, 0, "TYPEDETECT;FIELDREAD"));
  EXPECT_TRUE(done.Wait(std::chrono::milliseconds(0)));
  EXPECT_EQ(document->get_FieldValue("Unidades"), "12345");
  EXPECT_TRUE(batch.Validate_Item(document, "Unidades"));

  ASSERT_TRUE(batch.ResetFieldStatus(document, "Codigo"));
  EXPECT_EQ(document->get_FieldValue("FIELD_OCR_RECT_Codigo", "none"), "none");
  EXPECT_EQ(document->get_FieldValue("Codigo"), "FACTURA");
  ASSERT_TRUE(batch.RemoveDocumentType(document));
  EXPECT_EQ(document->get_FieldValue("shared_type_id"), "");
}

// A page scanned at a slant is turned straight; a straight one is left alone.
TEST_P(ZoneReadingTest, SlantedPagesAreStraightened) {
  cv::Mat straight(1400, 1000, CV_8UC3, cv::Scalar(255, 255, 255));
  for (int line = 0; line < 12; ++line)
    cv::putText(straight, "Linea de texto " + std::to_string(line), cv::Point(80, 120 + line * 100),
                cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(0, 0, 0), 4, cv::LINE_AA);
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote deskew", 0, 0, "created"));
  batch.StartNewDoc();
  for (double tilt : {3.0, -4.5, 0.0}) {
    SCOPED_TRACE("tilt " + std::to_string(tilt));
    std::string path = (folder_ / ("tilt" + std::to_string(static_cast<int>(tilt * 10)) + ".png")).string();
    ASSERT_TRUE(cv::imwrite(path, RotatePageImage(straight, tilt)));
    EXPECT_NEAR(EstimateSkewDegrees(LoadPageImage(path)), tilt, 0.3);
    ASSERT_EQ(batch.AddElementToJob(0, path, ""), 1);
    varn_item* document = batch.GetFS().get_item(0);
    varn_item* page = document->get_item(document->get_item_count() - 1);
    EXPECT_EQ(batch.DeSkewPage(page, 0, 0), tilt != 0.0);
    EXPECT_NEAR(EstimateSkewDegrees(LoadPageImage(page->get_ImageFile())), 0.0, 0.3);
  }
}

// Each frame of a multipage TIFF becomes a page of its own.
TEST_P(ZoneReadingTest, MultipageTiffGivesOnePagePerFrame) {
  std::vector<cv::Mat> frames;
  for (int i = 0; i < 3; ++i) frames.emplace_back(300 + i * 10, 200, CV_8UC1, cv::Scalar(255));
  std::string path = (folder_ / "three.tif").string();
  ASSERT_TRUE(cv::imwritemulti(path, frames));
  EXPECT_EQ(PageImageFrameCount(path), 3);
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote tiff", 0, 0, "created"));
  ASSERT_EQ(batch.AddElementToJob(0, path, ""), 3);
  varn_item* document = batch.GetFS().get_item(0);
  ASSERT_EQ(document->get_item_count(), 3);
  EXPECT_EQ(document->get_item(2)->get_FieldValue("ImageHeight"), "320");
  EXPECT_EQ(LoadPageImage(document->get_item(1)->get_ImageFile()).rows, 310);
  EXPECT_LT(batch.AddElementToJob(0, (folder_ / "missing.tif").string(), ""), 0);
}

CORE_INSTANTIATE_ENGINES(ZoneReadingTest);

}  // namespace
