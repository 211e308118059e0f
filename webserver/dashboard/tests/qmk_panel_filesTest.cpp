/*
 * Checks, on real files in a temporary folder, which reports and videos the dashboard panels list
 * and how a report's bytes become text. The fixture makes a new folder for each test and removes
 * it afterwards, so the tests share no files. The last test needs no folder: it checks how the
 * guide's address is put together.
 */
#include <webserver/dashboard/qmk_export_panel.h>
#include <webserver/dashboard/qmk_help_panel.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class PanelFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "panel-files-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's, so the pattern has to be a modifiable
    // string and folder_ is taken from it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories((folder_ / path).parent_path());
    std::ofstream(folder_ / path, std::ios::binary) << bytes;
  }
  fs::path folder_;
};

TEST_F(PanelFiles, ABatchsReportsAreItsReportFilesInItsOwnFolder) {
  Write("Reports/Lote 1/20261227_100000_Report.xml", "a");
  Write("Reports/Lote 1/20261227_090000_Report.xml", "b");
  Write("Reports/Lote 1/notas.xml", "c");
  // This report in a subfolder and the next one in Lote 10, whose name begins with Lote 1, must
  // both stay out of the result.
  Write("Reports/Lote 1/viejos/20261201_000000_Report.xml", "d");
  Write("Reports/Lote 10/20261227_100000_Report.xml", "e");
  const auto files = qmk_export_panel::ReportFiles(folder_.string(), "Lote 1");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(fs::path(files[0]).filename(), "20261227_090000_Report.xml");
  EXPECT_EQ(fs::path(files[1]).filename(), "20261227_100000_Report.xml");
  EXPECT_TRUE(qmk_export_panel::ReportFiles(folder_.string(), "Lote 2").empty());
}

TEST_F(PanelFiles, AReportIsReadAsTextWithItsLinesJoinedByCrLf) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The length is passed because the text holds zero bytes, where a plain C string would end: 20
  // bytes are ten characters of two bytes, low byte first.
  const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("<\0r\0>\0\n\0\xF1\0\n\0<\0/\0r\0>\0", 20);
  const Case cases[] = {
      {"UTF-8 with its mark, LF", "\xEF\xBB\xBF<r>\n\xC3\xB1\n</r>"},
      {"UTF-8 without a mark, CR LF", "<r>\r\n\xC3\xB1\r\n</r>\r\n"},
      {"UTF-16 with its mark", utf16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("report.xml", c.bytes);
    std::string text;
    ASSERT_TRUE(qmk_export_panel::ReadReport((folder_ / "report.xml").string(), text));
    // The three inputs give one text: the mark is gone, LF and CR LF both come out as CR LF, and a
    // line end after the last line is dropped.
    EXPECT_EQ(text, "<r>\r\n\xC3\xB1\r\n</r>");
  }
  std::string text = "kept";
  EXPECT_FALSE(qmk_export_panel::ReadReport((folder_ / "missing.xml").string(), text));
}

TEST_F(PanelFiles, TheVideosAreTheFolderOwnMp4FilesByName) {
  for (const char* name : {"b.mp4", "a.mp4", "c.mp4", "c.jpg", "notas.txt", "antiguos/d.mp4"}) Write(name, "x");
  EXPECT_EQ(qmk_help_panel::VideoNames(folder_.string() + "/"), (std::vector<std::string>{"a.mp4", "b.mp4", "c.mp4"}));
  EXPECT_TRUE(qmk_help_panel::VideoNames((folder_ / "none").string() + "/").empty());
}

TEST(HelpAddress, TheGuideFollowsTheServersAddressWithOneSlash) {
  const std::string page = "qmvdoc/users_guide__operators_.htm?ms=AA==&mw=MjQw&st=MA==&sct=MTkw";
  EXPECT_EQ(qmk_help_panel::HelpAddress("https://docs.example"), "https://docs.example/" + page);
  EXPECT_EQ(qmk_help_panel::HelpAddress("https://docs.example/ayuda/"), "https://docs.example/ayuda/" + page);
}

}  // namespace
