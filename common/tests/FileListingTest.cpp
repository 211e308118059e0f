/*
 * Runs file listing, subfolder listing and folder removal on a real temporary tree that is built
 * afresh for each test. Results are compared as paths relative to that tree, order included: names
 * sort without regard to case, and the files of a folder come before those of its subfolders.
 */
#include <common/FileListing.h>
#include <common/FileUtils.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <tests/support/TempFolder.h>

namespace {

class FileListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"invoice.pdf", "invoice2.pdf", "B.PDF", "a.pdf", "notes.txt", "sub/c.pdf",
                             "sub/deeper/d.pdf", "sub/e.txt", "other/f.pdf"})
      temp_.Write(name);
  }
  // Cuts off the temporary folder and the separator after it, so each path must lie below that
  // folder. On a shorter string substr would throw.
  std::vector<std::string> Relative(const std::vector<std::string>& paths) const {
    std::vector<std::string> out;
    for (const std::string& p : paths) out.push_back(p.substr(temp_.Path().size() + 1));
    return out;
  }
  TempFolder temp_;
};

TEST_F(FileListingTest, ListFilesByPattern) {
  using V = std::vector<std::string>;
  // A maximum of 0 means no limit, and empty include or exclude texts filter nothing. Both are
  // searched in the path, not just in the name: "/sub/" keeps sub/c.pdf and sub/deeper/d.pdf, then
  // "deeper" drops the second. The result is false when nothing was found.
  struct Case {
    const char* pattern;
    bool recursive;
    int maximum;
    const char* include;
    const char* exclude;
    bool result;
    V files;
  } cases[] = {
      {"*.pdf", false, 0, "", "", true, V{"a.pdf", "B.PDF", "invoice.pdf", "invoice2.pdf"}},
      {"invoice.pdf", false, 0, "", "", true, V{"invoice.pdf"}},  // no star: no longer names
      {"inv?ice.pdf", false, 0, "", "", true, V{"invoice.pdf"}},
      {"*.*", false, 0, "", "", true, V{"a.pdf", "B.PDF", "invoice.pdf", "invoice2.pdf", "notes.txt"}},
      {"*.pdf", true, 0, "", "", true,
       V{"a.pdf", "B.PDF", "invoice.pdf", "invoice2.pdf", "other/f.pdf", "sub/c.pdf", "sub/deeper/d.pdf"}},
      {"*.pdf", true, 0, "/sub/", "deeper", true, V{"sub/c.pdf"}},
      {"*.pdf", false, 0, "invoice\\d\\.pdf$", "", true, V{"invoice2.pdf"}},
      {"*.pdf", true, 2, "", "", true, V{"a.pdf", "B.PDF"}},
      {"*.doc", true, 0, "", "", false, V{}},
      {"*.pdf", false, 0, "(", "", false, V{}},  // an invalid expression matches nothing
      {"missing/*.pdf", true, 0, "", "", false, V{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " recursive " + std::to_string(c.recursive) + " max " +
                 std::to_string(c.maximum) + " include " + c.include);
    std::vector<std::string> files;
    EXPECT_EQ(ListFiles(temp_ / c.pattern, files, c.recursive, c.maximum, c.include, c.exclude), c.result);
    EXPECT_EQ(Relative(files), c.files);
  }
}

TEST_F(FileListingTest, MaximumCountsEntriesAlreadyInTheArray) {
  std::vector<std::string> files{"already"};
  // The old entry already uses up the maximum of 1, so nothing is added, yet the call succeeds. A
  // maximum of 2 then leaves room for one file.
  EXPECT_TRUE(ListFiles(temp_ / "*.pdf", files, true, 1, "", ""));
  EXPECT_EQ(files, std::vector<std::string>{"already"});
  EXPECT_TRUE(ListFiles(temp_ / "*.pdf", files, true, 2, "", ""));
  EXPECT_EQ(files.size(), 2u);
}

TEST_F(FileListingTest, RecursiveListingDoesNotFollowLinkedFolders) {
  // The link points back to the root of the tree, so following it would list notes.txt again below
  // sub/loop, and so on without end.
  std::filesystem::create_directory_symlink(temp_.Path(), temp_ / "sub/loop");
  std::vector<std::string> files;
  EXPECT_TRUE(ListFiles(temp_ / "*.txt", files, true, 0, "", ""));
  EXPECT_EQ(Relative(files), (std::vector<std::string>{"notes.txt", "sub/e.txt"}));
  files.clear();
  EXPECT_TRUE(ListFiles(temp_ / "sub/*.*", files, false, 0, "", ""));
  EXPECT_EQ(Relative(files), (std::vector<std::string>{"sub/c.pdf", "sub/e.txt"}));  // no "loop"
}

TEST_F(FileListingTest, BracketsInPatternsStandForThemselves) {
  temp_.Write("scans/scan[1].tif");
  temp_.Write("scans/scan1.tif");
  std::vector<std::string> files;
  // As a glob class, "[1]" would match the character 1 and pick scan1.tif instead of the file with
  // the brackets in its name.
  EXPECT_TRUE(ListFiles(temp_ / "scans/scan[1].tif", files, false, 0, "", ""));
  EXPECT_EQ(Relative(files), std::vector<std::string>{"scans/scan[1].tif"});
}

TEST_F(FileListingTest, ListSubFoldersAppendsNames) {
  std::vector<std::string> names{"kept"};
  // An empty name pattern lists all subfolders. New names go after those already in the array,
  // which is not cleared.
  ListSubFolders(temp_ / "", names);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "other", "sub"}));
  names.clear();
  ListSubFolders(temp_ / "s*", names);
  EXPECT_EQ(names, std::vector<std::string>{"sub"});
}

TEST_F(FileListingTest, DeleteFolderTreeRemovesEverythingAndTheFolder) {
  std::string readOnly = temp_.Write("sub/locked.txt");
  // The tree gets what could stop a simple removal: a read-only file, a link to a folder outside
  // and nested empty folders.
  ASSERT_TRUE(SetReadOnlyAttribute(readOnly, 1));
  std::string outside = temp_.Write("outside/keep.txt");
  std::filesystem::create_directory_symlink(temp_ / "outside", temp_ / "sub/link");
  std::filesystem::create_directories(temp_ / "sub/empty/emptier");

  EXPECT_TRUE(DeleteFolderTree(temp_ / "sub/*.*"));
  EXPECT_FALSE(FolderExists(temp_ / "sub"));
  EXPECT_TRUE(FileExists(outside));  // the link went, not what it pointed to
  // A folder that does not exist counts as removed.
  EXPECT_TRUE(DeleteFolderTree(temp_ / "nothing/*.*"));
}

TEST_F(FileListingTest, DeleteFolderTreeByNamePatternKeepsOtherFiles) {
  // The pattern applies to the top folder alone: its four PDF files go, while those in sub and
  // other stay.
  EXPECT_TRUE(DeleteFolderTree(temp_ / "*.pdf"));
  std::vector<std::string> files;
  ListFiles(temp_ / "*.*", files, true, 0, "", "");
  EXPECT_EQ(Relative(files),
            (std::vector<std::string>{"notes.txt", "other/f.pdf", "sub/c.pdf", "sub/e.txt", "sub/deeper/d.pdf"}));
  EXPECT_TRUE(FolderExists(temp_.Path()));  // not empty, so it stays
}

}  // namespace
