/*
 * Checks that folders are copied and deleted only inside a given root. The fixture builds a
 * "cloud" root holding a seed folder, with an "outside" folder beside it that must survive every
 * test. Copying mirrors the seed into a user folder, and deleting removes such a folder. Refusals
 * return false with a reason, and the tests then look at the disk to see that nothing was touched.
 */
#include <common/ConfinedFolders.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <tests/support/TempFolder.h>

namespace fs = std::filesystem;

namespace {

class ConfinedFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.Write("cloud/SEED_USER_ENVIRONMENT/config/settings.ini", "seed");
    temp_.Write("cloud/SEED_USER_ENVIRONMENT/readme.txt", "hello");
    // Folders without files are made separately, as a copy that only follows files would miss
    // them.
    fs::create_directories(temp_ / "cloud/SEED_USER_ENVIRONMENT/empty/inner");
    temp_.Write("outside/keep.txt", "keep");
  }
  std::string Root() const { return (temp_ / "cloud").string(); }
  std::string In(const std::string& name) const { return (temp_ / name).string(); }
  TempFolder temp_;
};

TEST_F(ConfinedFoldersTest, TheSeedIsMirroredIntoANewFolderWithItsEmptyFolders) {
  std::string reason;
  ASSERT_TRUE(copy_seed_user_environment(Root(), In("cloud/USER1"), reason)) << reason;
  EXPECT_EQ(reason, "");
  EXPECT_EQ(ReadWholeFile(In("cloud/USER1/config/settings.ini")), "seed");
  EXPECT_EQ(ReadWholeFile(In("cloud/USER1/readme.txt")), "hello");
  EXPECT_TRUE(fs::is_directory(temp_ / "cloud/USER1/empty/inner"));
}

TEST_F(ConfinedFoldersTest, AMirrorRemovesWhatTheSeedLacksAndRestoresWhatChanged) {
  // The target differs from the seed in three ways: a changed file, an extra folder and an extra
  // file. A mirror has to settle all of them.
  temp_.Write("cloud/USER2/readme.txt", "changed");
  temp_.Write("cloud/USER2/extra/old.txt");
  temp_.Write("cloud/USER2/stray.txt");
  ASSERT_TRUE(copy_seed_user_environment(Root(), In("cloud/USER2")));
  EXPECT_EQ(ReadWholeFile(In("cloud/USER2/readme.txt")), "hello");
  EXPECT_FALSE(fs::exists(temp_ / "cloud/USER2/extra"));
  EXPECT_FALSE(fs::exists(temp_ / "cloud/USER2/stray.txt"));
}

TEST_F(ConfinedFoldersTest, FoldersOutsideTheRootOrLinkedOutAreRefusedAndLeftAlone) {
  // The link's path lies inside the root but its target does not, so comparing path text alone
  // would let it through.
  fs::create_directory_symlink(temp_ / "outside", temp_ / "cloud/LINKED");
  struct Case {
    std::string folder;
  };
  // Covers the root itself, with and without a final slash, the link and a path through it, a
  // climb with "..", a plain outside folder and an empty path.
  const std::vector<Case> cases = {
      {In("cloud")},   {In("cloud/")}, {In("cloud/LINKED")}, {In("cloud/LINKED/sub")}, {In("cloud/../outside")},
      {In("outside")}, {""},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_FALSE(DeleteFolderInside(Root(), c.folder, reason)) << c.folder;
    EXPECT_NE(reason, "") << c.folder;
  }
  // Besides outside paths, the seed and folders below it are refused here, since new user folders
  // are copied from it.
  for (const std::string& folder : {In("cloud/SEED_USER_ENVIRONMENT"), In("cloud/SEED_USER_ENVIRONMENT/empty"),
                                    In("cloud/LINKED"), In("outside")}) {
    std::string reason;
    EXPECT_FALSE(delete_user_environment(Root(), folder, reason)) << folder;
    EXPECT_NE(reason, "") << folder;
  }
  // Copying onto the seed or into it would make the source its own target.
  for (const std::string& folder :
       {In("cloud/LINKED"), In("outside"), In("cloud/SEED_USER_ENVIRONMENT"), In("cloud/SEED_USER_ENVIRONMENT/x")}) {
    std::string reason;
    EXPECT_FALSE(copy_seed_user_environment(Root(), folder, reason)) << folder;
    EXPECT_NE(reason, "") << folder;
  }
  // Checked after all the refusals: the files, the link and the empty seed folder must still be
  // there.
  EXPECT_EQ(ReadWholeFile(In("outside/keep.txt")), "keep");
  EXPECT_EQ(ReadWholeFile(In("cloud/SEED_USER_ENVIRONMENT/readme.txt")), "hello");
  EXPECT_TRUE(fs::is_symlink(temp_ / "cloud/LINKED"));
  EXPECT_TRUE(fs::is_directory(temp_ / "cloud/SEED_USER_ENVIRONMENT/empty"));
}

TEST_F(ConfinedFoldersTest, DeletingRemovesTheFolderAndLinksInsideItButNotTheirTargets) {
  temp_.Write("cloud/USER3/a/b.txt");
  // Deletion must remove this link as an entry and not follow it, or the files outside would go
  // too.
  fs::create_directory_symlink(temp_ / "outside", temp_ / "cloud/USER3/link");
  std::string reason;
  ASSERT_TRUE(DeleteFolderInside(Root(), In("cloud/USER3"), reason)) << reason;
  EXPECT_FALSE(fs::exists(temp_ / "cloud/USER3"));
  EXPECT_EQ(ReadWholeFile(In("outside/keep.txt")), "keep");
  EXPECT_TRUE(DeleteFolderInside(Root(), In("cloud/USER3"), reason)) << "absent counts as deleted";
}

TEST_F(ConfinedFoldersTest, WithoutASeedNothingIsMade) {
  // Without a source the copy must fail before it creates the target, so that no empty user folder
  // is left behind.
  fs::remove_all(temp_ / "cloud/SEED_USER_ENVIRONMENT");
  std::string reason;
  EXPECT_FALSE(copy_seed_user_environment(Root(), In("cloud/USER4"), reason));
  EXPECT_NE(reason.find("seed"), std::string::npos);
  EXPECT_FALSE(fs::exists(temp_ / "cloud/USER4"));
}

}  // namespace
