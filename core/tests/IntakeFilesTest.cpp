// The intake's helpers without a database: option texts, page choices, file moves and names,
// and child processes with a time limit.
#include <core/batch/ImportSpec.h>
#include <core/batch/PdfIntake.h>
#include <core/client/varn_client.h>
#include <core/files/FileMoves.h>
#include <core/util/ChildProcess.h>

#include <tests/support/TempFolder.h>
#include <tests/support/TestPdfs.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

TEST(ImportSpecText, ValuesComeBackAsWrittenAndNeverBecomeOptions) {
  const std::string values[] = {"plain.tif", "a;b", "x=y", "*(1)*", "say \"hi\"", "C:\\in\\f.pdf", "", "ñ é;\"\""};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    // The second item follows directly, so a value read too far or cut too short would also spoil
    // ContentType.
    ImportSpec spec(ImportSpec::Item("SrcDoc", value) + ImportSpec::Item("ContentType", "image/png"));
    EXPECT_EQ(spec.Value("SrcDoc"), value);
    EXPECT_EQ(spec.Value("ContentType"), "image/png");
    EXPECT_FALSE(spec.drop_files());
    EXPECT_FALSE(spec.has_pages());
  }
  // The texts of the callers, as they write them.
  struct Case {
    std::string text;
    bool drop, pages;
    std::string choice, removeReadonly;
  } cases[] = {
      {"SrcDoc=f.tif;ContentType=image/tiff**MODEDROPFILES**", true, false, "", ""},
      {"SrcDoc=f.tif;ContentType=image/tiff;PagesToExtact=*(1-3,5)*;", false, true, "1-3,5", ""},
      {"SrcDoc=/in/f.tif;removeReadonly=true;opt_import_attachments=true;", false, false, "", "true"},
      {"SrcDoc=\"f;removeReadonly=true\";", false, false, "", ""},
      {"SrcDoc=\"x**MODEDROPFILES**\";", false, false, "", ""},
      {"PagesToExtact=1-2;", false, false, "", ""},
  };
  // The drop mark counts even straight after a value, with no semicolon between. Inside quotes the
  // same mark, or removeReadonly=true, is only part of the value. A page choice counts only
  // between *( and )*, so plain 1-2 sets no pages.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ImportSpec spec(c.text);
    EXPECT_EQ(spec.drop_files(), c.drop);
    EXPECT_EQ(spec.has_pages(), c.pages);
    EXPECT_EQ(spec.pages(), c.choice);
    EXPECT_EQ(spec.Value("removeReadonly"), c.removeReadonly);
  }
  // Of "1-2;x=*" only "1-2" is kept, so a page choice can't end its item and add an option. The
  // leading semicolon separates the item from a text that doesn't end in one.
  EXPECT_EQ(ImportSpec::PagesItem("1-2;x=*"), ";PagesToExtact=*(1-2)*;");
}

// Pages count from 1. An open end runs to the last page, so "2-" of 4 gives 2, 3 and 4, and an
// open start begins at 1. No choice at all means every page. A page past the end, or a reversed
// range such as "3-1", keeps none.
TEST(ImportSpecText, PageChoicesKeepTheNamedPages) {
  struct Case {
    std::string choice;
    int count;
    std::set<int> pages;
  } cases[] = {
      {"", 3, {1, 2, 3}},      {"1-", 3, {1, 2, 3}}, {"2", 3, {2}}, {"2-", 4, {2, 3, 4}},
      {"1-2,4", 5, {1, 2, 4}}, {"-2", 3, {1, 2}},    {"7", 3, {}},  {"3-1", 3, {}},
  };
  for (const Case& c : cases) {
    std::set<int> kept;
    for (int page = 1; page <= c.count; ++page)
      if (PageChoiceHolds(c.choice, page, c.count)) kept.insert(page);
    EXPECT_EQ(kept, c.pages) << c.choice;
  }
}

TEST(IntakeFiles, MoveFileSafeMovesOnceAndNeverOverwrites) {
  TempFolder folder;
  std::string source = folder.Write("in/a.tif", "one");
  std::string taken = folder.Write("out/b.tif", "two");
  // With the target name taken, the result is 0 and the source stays where it was, so the caller
  // still has its file.
  EXPECT_EQ(MoveFileSafe(source, taken), 0);
  EXPECT_TRUE(std::filesystem::exists(source));
  std::string target = (folder / "out/a.tif").string();
  EXPECT_EQ(MoveFileSafe(source, target), 1);
  EXPECT_FALSE(std::filesystem::exists(source));
  std::ifstream in(target);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "one");
  // The source has already been moved away, so a second move finds nothing and reports 0.
  EXPECT_EQ(MoveFileSafe(source, (folder / "out/c.tif").string()), 0);
  // Across file systems (the shared-memory folder is another one) by copy and remove.
  struct stat tmp {
  }, shm{};
  // Differing device numbers prove that these are two file systems. Where /dev/shm is absent, or
  // the temporary folder is on the same device, this part is skipped.
  if (stat("/dev/shm", &shm) == 0 && stat(folder.Path().c_str(), &tmp) == 0 && tmp.st_dev != shm.st_dev) {
    std::string far = MakeTempFileName("/dev/shm", "varn_move_", ".tif");
    ASSERT_FALSE(far.empty());
    // MakeTempFileName has created the file, and MoveFileSafe refuses a target that exists, so it
    // must go first.
    std::filesystem::remove(far);
    EXPECT_EQ(MoveFileSafe(target, far), 1);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(std::filesystem::file_size(far), 3u);
    std::filesystem::remove(far);
  }
}

TEST(IntakeFiles, TempNamesAreNewFilesAndWriteTimesAreRead) {
  TempFolder folder;
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::string name = MakeTempFileName(folder.Path(), "pdf_", ".pdf");
    ASSERT_FALSE(name.empty());
    // The name comes with an empty file already in place, which keeps later calls from handing out
    // the same name.
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 20u);
  // A folder that doesn't exist gives an empty name, which callers must check before using it.
  EXPECT_EQ(MakeTempFileName(folder.Path() + "/missing", "x", ""), "");

  std::string file = folder.Write("f.txt");
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  std::tm when{};
  ASSERT_EQ(GetLastWriteTime(file, when), 1);
  // mktime reads its argument as local time, so GetLastWriteTime has to fill it in local time. In
  // UTC it would be off by the zone's whole offset, far more than the minute allowed here.
  std::time_t age = std::time(nullptr) - std::mktime(&when);
  EXPECT_GE(age, 2 * 3600 - 60);
  EXPECT_LE(age, 2 * 3600 + 60);
  // Folders have a write time too; only a path that doesn't exist gives 0.
  EXPECT_EQ(GetLastWriteTime(folder.Path(), when), 1);
  EXPECT_EQ(GetLastWriteTime(folder.Path() + "/none", when), 0);
}

TEST(IntakeFiles, ChildProcessesPrintExitAndAreKilledAtTheirLimit) {
  std::string output;
  // A limit of 0 does not end the program at once: it runs on to its own exit code, 3. Both of its
  // output streams are collected in the one text.
  EXPECT_EQ(ExecuteProcAndPrint({"sh", "-c", "echo out; echo err >&2; exit 3"}, 0, output), 3);
  EXPECT_EQ(output, "out\nerr\n");
  // Arguments are never read by a shell.
  EXPECT_EQ(ExecuteProcAndPrint({"echo", "a; rm -rf /nothing", "$HOME"}, 10000, output), 0);
  // The text holds this call's output alone, so each call replaces what the one before left there.
  EXPECT_EQ(output, "a; rm -rf /nothing $HOME\n");
  // A program that can't be found and an empty command both give kProcNotStarted, which callers
  // can tell from an exit code.
  EXPECT_EQ(ExecuteProcAndPrint({"no-such-program-varn"}, 1000, output), kProcNotStarted);
  EXPECT_EQ(ExecuteProcAndPrint({}, 1000, output), kProcNotStarted);
  // A program past its limit is killed with what it started; one that closes its output
  // and goes on is killed too.
  EXPECT_EQ(ExecuteProcAndPrint({"sh", "-c", "echo begun; sleep 60"}, 300, output), kProcTimedOut);
  // What the program printed before it was killed is kept.
  EXPECT_EQ(output, "begun\n");
  // The end of the output is not the end of the program. Waiting without a limit after it would
  // take the full 60 seconds.
  EXPECT_EQ(ExecuteProcAndPrint({"sh", "-c", "exec >/dev/null 2>&1; sleep 60"}, 300, output), kProcTimedOut);
}

// A page turned by a quarter or half turn is found and a corrected copy made, which reads as
// upright; an upright page or a page without text gives no copy.
TEST(IntakeFiles, TurnedPdfPagesGetACorrectedCopy) {
  TempFolder folder;
  varn_client client;
  for (int turns : {1, 2, 3}) {
    SCOPED_TRACE(turns);
    const std::string turned = folder.Path() + "/turned" + std::to_string(turns) + ".pdf";
    ASSERT_TRUE(WriteTurnedTextPdf(turned, turns));
    // The copy is a new file next to the untouched original, and the caller has to remove it.
    const std::string copy = varn_CheckPDFOrientation(client, turned);
    ASSERT_NE(copy, "");
    EXPECT_TRUE(std::filesystem::exists(turned));
    // Checking the copy again proves the direction of the correction: a quarter turn corrected the
    // wrong way would leave a half turn, and so give yet another copy.
    EXPECT_EQ(varn_CheckPDFOrientation(client, copy), "");
    std::filesystem::remove(copy);
  }
  const std::string upright = folder.Path() + "/upright.pdf";
  ASSERT_TRUE(WriteTurnedTextPdf(upright, 0));
  EXPECT_EQ(varn_CheckPDFOrientation(client, upright), "");
  const std::string blank = folder.Path() + "/blank.pdf";
  ASSERT_TRUE(WriteTestPdf(blank, 1, false));
  // An empty result does not prove that a page is upright. A page without text and a file that is
  // no PDF give the same answer.
  EXPECT_EQ(varn_CheckPDFOrientation(client, blank), "");
  EXPECT_EQ(varn_CheckPDFOrientation(client, folder.Write("not.pdf", "not a pdf")), "");
}

TEST(IntakeFiles, APdfOfPageImagesIsToldFromATextPdf) {
  TempFolder folder;
  const std::string text = (folder / "text.pdf").string();
  const std::string scanned = (folder / "scanned.pdf").string();
  ASSERT_TRUE(WriteTestPdf(text, 2, true));
  ASSERT_TRUE(WriteTestPdf(scanned, 2, false));
  varn_client client;
  // The answer is 0 for a text PDF, 1 for one made of page images and -1 for a file that can't be
  // read as a PDF, so it must not be used as a plain true or false.
  EXPECT_EQ(varn_PdfCheckType(client, text), 0);
  EXPECT_EQ(varn_PdfCheckType(client, scanned), 1);
  EXPECT_EQ(varn_PdfCheckType(client, folder.Write("not.pdf", "not a pdf")), -1);
  // An image that covers a quarter of the page is not the page's image.
  const std::string logo = (folder / "logo.pdf").string();
  ASSERT_TRUE(WriteSmallImagePdf(logo));
  EXPECT_EQ(varn_PdfCheckType(client, logo), 0);
}
