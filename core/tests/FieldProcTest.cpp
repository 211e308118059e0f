// Reading a capture-table column's crop files by the column's OCR settings.

#include <core/client/varn_client.h>
#include <core/image/ZoneTreatment.h>
#include <core/ocr/C_Varnex_OCRAreaInfo.h>
#include <core/ocr/C_Varnex_OCRResultInfo.h>
#include <core/ocr/varn_HOCR.h>
#include <core/ocr/varn_field_proc.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <tests/support/TempFolder.h>

namespace {

// A cell crop with `text` printed in black on white.
std::string WriteCrop(const TempFolder& folder, const std::string& name, const std::string& text) {
  // With an empty text the sheet stays white, which gives the crop without ink that the blank and
  // unmarked cases need.
  cv::Mat crop(90, 640, CV_8UC1, cv::Scalar(255));
  if (!text.empty())
    cv::putText(crop, text, cv::Point(15, 65), cv::FONT_HERSHEY_SIMPLEX, 1.8, cv::Scalar(0), 4, cv::LINE_AA);
  const std::string path = (folder / name).string();
  EXPECT_TRUE(cv::imwrite(path, crop));
  return path;
}

// imread returns an empty image, not an error, when the file cannot be loaded.
cv::Mat Grey(const std::string& path) { return cv::imread(path, cv::IMREAD_GRAYSCALE); }

// Runs one crop through varn_field_proc with a client that was never connected to a database. The
// treated image goes to the crop's path plus ".p.bmp", where the tests look for it. ProcessFile's
// result reaches the caller through read: 1 for a crop that loaded, even a blank one, and 0 for
// one that did not.
C_Varnex_OCRResultInfo Process(const std::string& crop, const C_Varnex_OCRAreaInfo& area, int* read = nullptr) {
  varn_client client;
  C_Varnex_OCRResultInfo result;
  const int done = varn_field_proc(client).ProcessFile(crop, crop + ".p.bmp", &area, &result);
  if (read) *read = done;
  return result;
}

}  // namespace

// The engine reads the treated crop and the column's rules give the value; the engines that
// are not installed here read with Tesseract and say so.
TEST(FieldProc, TesseractReadsTheCropAndTheRulesGiveTheValue) {
  TempFolder folder;
  const std::string crop = WriteCrop(folder, "cell.png", "Total 12.50 EUR");
  struct Case {
    const char* name;
    // The rules work on "Total 12.50 EUR". davezar "1" keeps the decimals and gives 12.50, while
    // "2" stops at the mark and gives 12. "[A-Z]{3}" passes over Total, which has a single
    // capital, and finds EUR. removestring is a list parted by "|", and the space left after 12.50
    // is trimmed.
    std::string davezar, regexp, removestring, engine;
    std::string value;
  } cases[] = {
      {"any text", "", "", "", "Tesseract (free)", "Total 12.50 EUR"},
      {"amount", "1", "", "", "Tesseract (free)", "12.50"},
      {"number", "2", "", "", "Nuance", "12"},
      {"expression", "", "[A-Z]{3}", "", "Varnex OCR", "EUR"},
      {"strings removed", "", "", "Total |EUR", "Tesseract (free)", "12.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C_Varnex_OCRAreaInfo area;
    area.davezar = c.davezar;
    area.regexp = c.regexp;
    area.removestring = c.removestring;
    area.engine = c.engine;
    int read = 0;
    const C_Varnex_OCRResultInfo result = Process(crop, area, &read);
    EXPECT_EQ(read, 1);
    // The raw text is the same in every case, so the rules change value and leave what was read
    // intact.
    EXPECT_EQ(result.raw_text, "Total 12.50 EUR");
    EXPECT_EQ(result.value, c.value);
    EXPECT_EQ(result.engine, "Tesseract (free)");
    // Only a lower bound is checked, as a recognition score is not a fixed number.
    EXPECT_GT(result.confidence, 50);
    EXPECT_TRUE(std::filesystem::exists(crop + ".p.bmp"));
  }
}

// The processed image is the crop after the column's treatment: thickened strokes hold more
// ink, a blank crop reads nothing and a crop that does not load reads nothing and writes
// nothing.
TEST(FieldProc, TheTreatmentIsWrittenBesideTheCrop) {
  TempFolder folder;
  const std::string crop = WriteCrop(folder, "cell.png", "12.50");
  C_Varnex_OCRAreaInfo area;
  Process(crop, area);
  // Measured before the second run, which writes its image to the same path.
  const double plain = InkRatio(Grey(crop + ".p.bmp"));
  area.dilate_level = "2";
  Process(crop, area);
  // The thicker strokes have to add more than a fifth: a plain ratio of 0.05 would need over 0.06.
  EXPECT_GT(InkRatio(Grey(crop + ".p.bmp")), plain * 1.2);
  EXPECT_NEAR(InkRatio(Grey(crop)), plain, 0.01) << "the crop itself stays";

  // Starting at -1 shows that the call really wrote the result. A blank crop counts as read, with
  // confidence 0.
  int read = -1;
  const C_Varnex_OCRResultInfo blank = Process(WriteCrop(folder, "blank.png", ""), C_Varnex_OCRAreaInfo{}, &read);
  EXPECT_EQ(read, 1);
  EXPECT_EQ(blank.raw_text, "");
  EXPECT_EQ(blank.value, "");
  EXPECT_EQ(blank.confidence, 0);

  const std::string missing = (folder / "missing.png").string();
  // read still holds 1 from the blank crop, so the 0 expected below can come only from this call.
  const C_Varnex_OCRResultInfo none = Process(missing, C_Varnex_OCRAreaInfo{}, &read);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(none.value, "");
  EXPECT_FALSE(std::filesystem::exists(missing + ".p.bmp"));
}

// "varn_ascii2hocr" takes the page's words whose centre lies in the crop's place, line by
// line, and "MarkDetection" gives the positive or negative value by the crop's ink.
TEST(FieldProc, PageWordsAndMarksNeedNoTextRecognition) {
  TempFolder folder;
  const std::string words_file = folder.Write(
      "page.html",
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><div class='ocr_page' title='bbox 0 0 1240 1754'>"
      "<span class='ocrx_word' title='bbox 100 100 200 130'>Ref</span>"
      "<span class='ocrx_word' title='bbox 210 100 300 130'>4711</span>"
      "<span class='ocrx_word' title='bbox 100 150 260 180'>Tornillos</span>"
      "<span class='ocrx_word' title='bbox 600 100 700 130'>fuera</span>"
      "</div></body></html>");
  varn_HOCR words;
  ASSERT_EQ(words.load(words_file, 1), 1);
  // The crop is blank, so any text in the results must come from the page's words.
  const std::string crop = WriteCrop(folder, "cell.png", "");
  struct Case {
    const char* name;
    // raw_text keeps both lines in all cases. With allowcr "false" the value joins them with a
    // space, captureline "last" keeps Tornillos alone, and davezar "2" picks 4711 out of the
    // joined text.
    std::string davezar, captureline, allowcr;
    std::string raw, value;
  } cases[] = {
      {"all lines joined", "", "all", "false", "Ref 4711\nTornillos", "Ref 4711 Tornillos"},
      {"line breaks kept", "", "all", "true", "Ref 4711\nTornillos", "Ref 4711\nTornillos"},
      {"last line", "", "last", "false", "Ref 4711\nTornillos", "Tornillos"},
      {"number", "2", "all", "false", "Ref 4711\nTornillos", "4711"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C_Varnex_OCRAreaInfo area;
    area.engine = "varn_ascii2hocr";
    area.davezar = c.davezar;
    area.captureline = c.captureline;
    area.allowcr = c.allowcr;
    varn_client client;
    C_Varnex_OCRResultInfo result;
    // result carries input as well as output here: the page words and the place must be set before
    // ProcessFile, so the Process helper does not serve. The pointer requires words to outlive the
    // call.
    result.page_hocr = &words;
    // The place spans 90 to 490 across and 90 to 190 down. The centres (150,115), (255,115) and
    // (180,165) lie inside; "fuera", centred at (650,115), lies outside and is left out.
    result.page_rect = cv::Rect(90, 90, 400, 100);
    EXPECT_EQ(varn_field_proc(client).ProcessFile(crop, crop + ".p.bmp", &area, &result), 1);
    EXPECT_EQ(result.raw_text, c.raw);
    EXPECT_EQ(result.value, c.value);
    EXPECT_EQ(result.confidence, 100);
    EXPECT_EQ(result.engine, "varn_ascii2hocr");
  }

  C_Varnex_OCRAreaInfo mark;
  mark.engine = "MarkDetection";
  mark.checktrue = "SI";
  mark.checkfalse = "NO";
  // The filled square covers 40 x 40 of 60 x 60 pixels, about 44 percent ink, against none in the
  // empty crop, so neither case is close to the limit between them.
  cv::Mat ticked(60, 60, CV_8UC1, cv::Scalar(255));
  cv::rectangle(ticked, cv::Rect(10, 10, 40, 40), cv::Scalar(0), cv::FILLED);
  const std::string ticked_path = (folder / "ticked.png").string();
  ASSERT_TRUE(cv::imwrite(ticked_path, ticked));
  EXPECT_EQ(Process(ticked_path, mark).value, "SI");
  EXPECT_EQ(Process(WriteCrop(folder, "empty.png", ""), mark).value, "NO");
  EXPECT_EQ(Process(ticked_path, mark).engine, "MarkDetection");
}
