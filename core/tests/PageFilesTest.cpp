// What the canvas reads of a page: the image's recorded size and resolution, its words file,
// and on which pages a zone applies.

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/image/PageImage.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/ocr/pat_res_candidate_list.h>
#include <core/ocr/varn_HOCR.h>
#include <gtest/gtest.h>

#include <tests/support/TempFolder.h>
#include <tests/support/TestPageImages.h>

#include <string>
#include <vector>

TEST(PageImageInfo, SizeResolutionAndDepthAsTheFileRecordsThem) {
  TempFolder folder;
  // cv::Mat takes rows before columns, so this page is 90 wide and 120 high. Neither image is
  // square, so swapped width and height would show.
  const cv::Mat grey(120, 90, CV_8UC1, cv::Scalar(255));
  const cv::Mat colour(60, 80, CV_8UC3, cv::Scalar(10, 200, 30));
  const std::string g4 = (folder / "g4.tif").string(), lzw = (folder / "lzw.tiff").string();
  const std::string png = (folder / "res.png").string(), bare_png = (folder / "bare.png").string();
  const std::string jpeg = (folder / "res.jpg").string(), bare_jpeg = (folder / "bare.jpeg").string();
  ASSERT_TRUE(WriteTestTiff(g4, grey, COMPRESSION_CCITTFAX4, 300));
  ASSERT_TRUE(WriteTestTiff(lzw, grey, COMPRESSION_LZW, 0));
  ASSERT_TRUE(WriteTestPng(png, colour, 150));
  ASSERT_TRUE(WriteTestPng(bare_png, grey, 0));
  ASSERT_TRUE(WriteTestJpeg(jpeg, colour, 199));
  ASSERT_TRUE(WriteTestJpeg(bare_jpeg, colour, 0));
  // The extension says PNG but the content does not, so reading has to cope with a file that fails
  // to parse.
  const std::string broken = folder.Write("broken.png", "not an image");
  // Bits are per pixel over all channels: 1 for the G4 page although it was written from an 8-bit
  // image, 8 for grey, 24 for three colour channels. A file without a recorded resolution reads as
  // 0 dpi, and a broken or missing file gives 0 throughout.
  struct Case {
    std::string path;
    int width, height;
    double x_dpi, y_dpi;
    int bits;
  } cases[] = {
      {g4, 90, 120, 300, 300, 1},   {lzw, 90, 120, 0, 0, 8},
      {png, 80, 60, 150, 150, 24},  {bare_png, 90, 120, 0, 0, 8},
      {jpeg, 80, 60, 199, 199, 24}, {bare_jpeg, 80, 60, 0, 0, 24},
      {broken, 0, 0, 0, 0, 0},      {(folder / "none.tif").string(), 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const PageImageInfo info = ReadPageImageInfo(c.path);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.x_resolution, c.x_dpi);
    EXPECT_EQ(info.y_resolution, c.y_dpi);
    EXPECT_EQ(info.bits_per_pixel, c.bits);
  }
  // The G4 page decodes, ink where it was drawn.
  cv::Mat inked = grey.clone();
  // The square covers pixels 10 to 29 both ways, so (15, 15) is ink and (50, 50) is paper. G4 is
  // lossless, which allows exact colours to be expected.
  cv::rectangle(inked, cv::Rect(10, 10, 20, 20), cv::Scalar(0), cv::FILLED);
  ASSERT_TRUE(WriteTestTiff(g4, inked, COMPRESSION_CCITTFAX4, 300));
  const cv::Mat decoded = LoadFromStream(g4);
  ASSERT_EQ(decoded.size(), grey.size());
  // Reading Vec3b relies on the page being decoded to three 8-bit channels even though the file
  // holds one bit per pixel.
  EXPECT_EQ(decoded.at<cv::Vec3b>(15, 15), cv::Vec3b(0, 0, 0));
  EXPECT_EQ(decoded.at<cv::Vec3b>(50, 50), cv::Vec3b(255, 255, 255));
}

// pHYs keeps whole dots per metre (300 dpi is 11811, which is 299.9994 dpi): a page reads as
// the whole dpi it was written with, or every millimetre on it is off.
TEST(PageImageInfo, PngResolutionIsTheWholeDpiItWasWrittenWith) {
  TempFolder folder;
  // Rounding to whole dots per metre errs both ways: 72 dpi is stored as 2835, which is 72.009
  // dpi, while 300 falls just short. Cutting off the decimals would therefore not be enough.
  for (const double dpi : {72.0, 96.0, 150.0, 200.0, 300.0, 400.0, 600.0, 1200.0}) {
    SCOPED_TRACE(dpi);
    const std::string png = (folder / "page.png").string();
    ASSERT_TRUE(WriteTestPng(png, cv::Mat(10, 10, CV_8UC1, cv::Scalar(255)), dpi));
    const PageImageInfo info = ReadPageImageInfo(png);
    // Compared exactly, with no tolerance, so a value that is merely close to the whole dpi fails.
    EXPECT_EQ(info.x_resolution, dpi);
    EXPECT_EQ(info.y_resolution, dpi);
  }
}

// A negative rule such as -2 means exactly that page. On a single page the first, last and
// first-or-last rules all match, while -2 has no page to show on.
TEST(ZonePageRule, EachRuleShowsOnItsPages) {
  struct Case {
    int rule;
    std::vector<int> pages_of_three;  // the pages (1-based) of a 3-page document it shows on
    bool on_single_page;
  } cases[] = {
      {kPageRuleFirst, {1}, true},     {kPageRuleLast, {3}, true},           {-2, {2}, false},     {-1, {1}, true},
      {kPageRuleAny, {1, 2, 3}, true}, {kPageRuleFirstOrLast, {1, 3}, true}, {7, {1, 2, 3}, true},  // another number:
                                                                                                    // any page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    std::vector<int> shown;
    for (int page = 1; page <= 3; ++page)
      if (PageRuleShows(c.rule, page, 3)) shown.push_back(page);
    EXPECT_EQ(shown, c.pages_of_three);
    EXPECT_EQ(PageRuleShows(c.rule, 1, 1), c.on_single_page);
    C_Varnex_Shared_Type_DataField field;
    field.page_rule = c.rule;
    // The field's method must agree with the free function but answers 1 or 0. Page 2 of 3 is a
    // telling choice, being neither first nor last.
    EXPECT_EQ(field.ShowOnPage(2, 3), PageRuleShows(c.rule, 2, 3) ? 1 : 0);
  }
  // The way back from page to rule: page 1 gives the named first-page rule, page 3 the exact-page
  // rule -3.
  EXPECT_EQ(PageRuleOfPage(1), kPageRuleFirst);
  EXPECT_EQ(PageRuleOfPage(3), -3);

  C_Varnex_Shared_Type_DataField field;
  // The names are separated by bars; the empty parts between "||" and after the last bar are
  // dropped.
  field.properties["linkedtriggers"] = "NIF||TOTAL|";
  EXPECT_EQ(field.LinkedTriggerNames(), (std::vector<std::string>{"NIF", "TOTAL"}));
}

// Words as tesseract's hOCR gives them, a styled word included.
constexpr const char* kWords =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
    "<div class='ocr_page' title='bbox 0 0 800 600'><span class='ocr_line' title='bbox 10 10 400 40'>"
    "<span class='ocrx_word' id='word_1_1' title='bbox 10 10 120 40; x_wconf 91'>FACTURA</span> "
    "<span class='ocrx_word' id='word_1_2' title='bbox 200 12 400 38; x_wconf 88'><strong>N&#186;</strong>"
    "</span></span><span class='ocrx_word' title='bbox 500 300 560 330; x_wconf 70'>12,50&amp;</span>"
    "<span class='ocrx_word' title='x_wconf 70'>nobox</span></div></body></html>\n";

TEST(varn_HOCR, WordsWithBoxesAtPointsAndInAreas) {
  TempFolder folder;
  varn_HOCR words;
  ASSERT_EQ(words.load(folder.Write("page.png.html", kWords), 1), 1);
  ASSERT_EQ(words.words().size(), 3u);  // a word without a box is left out
  // The text is gathered from inside the nested strong element, and the character reference 186
  // becomes the two UTF-8 bytes C2 BA.
  EXPECT_EQ(words.words()[1].text, "N\xC2\xBA");
  EXPECT_EQ(words.words()[2].text, "12,50&");
  // The title is kept as written, so the confidence stays available beside the box.
  EXPECT_EQ(words.words()[0].attributes, "bbox 10 10 120 40; x_wconf 91");

  struct Point {
    int x, y;
    std::string text;
  } points[] = {{10, 10, "FACTURA"}, {120, 40, "FACTURA"}, {300, 20, "N\xC2\xBA"}, {150, 20, ""}, {530, 331, ""}};
  for (const Point& p : points) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    // Marker values show that a miss returns 0 and leaves the caller's text as it was.
    std::string text = "untouched";
    int rect[4] = {-1, -1, -1, -1};
    EXPECT_EQ(words.get_word_at_point(p.x, p.y, text, rect), p.text.empty() ? 0 : 1);
    EXPECT_EQ(text, p.text.empty() ? "untouched" : p.text);
    if (p.text == "FACTURA") {
      // The rectangle comes back as left, top, right, bottom, not as a position with width and
      // height.
      EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{10, 10, 120, 40}));
    }
  }

  std::vector<std::string> texts, boxes, attributes;
  const int area[4] = {0, 0, 320, 50};  // holds the centre of "Nº" (300, 25), cuts its box
  // A word counts when its centre is inside the area. "12,50&" has its centre at (530, 315) and
  // stays out. The result is the number of words, and the three lists run in parallel, one entry
  // per word.
  EXPECT_EQ(words.get_words_at_rect_area(area, texts, boxes, attributes), 2);
  EXPECT_EQ(texts, (std::vector<std::string>{"FACTURA", "N\xC2\xBA"}));
  EXPECT_EQ(boxes, (std::vector<std::string>{"10,10,120,40", "200,12,400,38"}));
  EXPECT_EQ(attributes.size(), 2u);
}

TEST(varn_HOCR, AFileThatIsMissingOrBrokenGivesNoWords) {
  TempFolder folder;
  // The first file leaves its span open when the body closes, which is not well-formed XML; the
  // second does not exist. Both must end the same way.
  for (const std::string& path :
       {folder.Write("broken.html", "<html><body><span class='ocrx_word'>x</body>"), (folder / "none.html").string()}) {
    SCOPED_TRACE(path);
    varn_HOCR words;
    EXPECT_EQ(words.load(path, 1), 0);
    EXPECT_TRUE(words.words().empty());
    std::vector<std::string> texts, boxes, attributes;
    const int area[4] = {0, 0, 1000, 1000};
    // With nothing loaded the result is negative, so a caller can tell a page without readable
    // words from an area that holds none.
    EXPECT_LT(words.get_words_at_rect_area(area, texts, boxes, attributes), 0);
  }
}

// The candidates are kept as JSON text in a field of the document, named "pat_res_candidates_"
// followed by the data field's name. Each data field therefore has its own list, and it goes
// wherever the document's fields go.
TEST(pat_res_candidate, CandidatesTravelWithTheDocumentByField) {
  varn_fs fs("/tmp");
  varn_item* document = fs.add_document();
  std::vector<pat_res_candidate> candidates(2);
  // The quotes in the label check that text is escaped when written and restored when read.
  candidates[0].pattern_guid = "P1", candidates[0].label = "Total \"final\"", candidates[0].result = "12,50";
  candidates[0].page = 2, candidates[0].score = 0.75, candidates[0].selected = 1;
  candidates[0].data_rect[2] = 300;
  candidates[1].pattern_guid = "P2", candidates[1].active = 0, candidates[1].ignored_type = "T";
  ASSERT_TRUE(save_pat_res_candidate_vector("Importe", document, candidates));

  // Starts with one entry, so a size of 2 after loading proves that the list is replaced and not
  // appended to.
  std::vector<pat_res_candidate> loaded{pat_res_candidate{}};
  ASSERT_TRUE(load_pat_res_candidate_vector("Importe", document, loaded));
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].label, "Total \"final\"");
  EXPECT_EQ(loaded[0].result, "12,50");
  EXPECT_EQ(loaded[0].page, 2);
  EXPECT_DOUBLE_EQ(loaded[0].score, 0.75);
  EXPECT_EQ(loaded[0].data_rect[2], 300);
  EXPECT_EQ(loaded[0].selected, 1);
  EXPECT_EQ(loaded[1].active, 0);
  EXPECT_EQ(loaded[1].ignored_type, "T");

  // Another field has none; a list that does not read gives none; an empty list goes.
  EXPECT_FALSE(load_pat_res_candidate_vector("Fecha", document, loaded));
  EXPECT_TRUE(loaded.empty());
  // A list cut off in the middle, as an unreadable value: loading returns false and gives no
  // partial result.
  document->set_FieldValue("pat_res_candidates_Fecha", "[{\"label\":", 0);
  EXPECT_FALSE(load_pat_res_candidate_vector("Fecha", document, loaded));
  EXPECT_TRUE(loaded.empty());
  ASSERT_TRUE(save_pat_res_candidate_vector("Importe", document, {}));
  // The caller's default comes back, which shows that saving an empty list removes the field.
  EXPECT_EQ(document->get_FieldValue("pat_res_candidates_Importe", "none"), "none");
}
