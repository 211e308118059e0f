/*
 * Checks the settings store that keeps registry-like keys and typed values in an INI-style text
 * file. Most tests save with one CSettingsFile and load with a second, so that the result comes
 * from the file and not from memory. Others write the text by hand to check what the reader
 * accepts and refuses. The last one updates a single file from several threads.
 */
#include <common/CSettingsFile.h>
#include <gtest/gtest.h>
#include <tests/support/TempFolder.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  // The "sub" folder does not exist yet, so Save has to create it; tests that write the file by
  // hand create it themselves.
  std::string path_ = (folder_ / "sub" / "registry.ini").string();
};

TEST_F(SettingsFileTest, MissingFileLoadsEmpty) {
  CSettingsFile file(path_);
  // A file that does not exist counts as an empty store, not as a failure.
  EXPECT_TRUE(file.Load());
  EXPECT_FALSE(file.HasKey("Software"));
  EXPECT_TRUE(file.SubKeys("").empty());
}

TEST_F(SettingsFileTest, ValuesRoundTripThroughTheFile) {
  CSettingsFile file(path_);
  file.SetValue("Software\\Varnex\\OutputConverter\\tif", "Path", {REG_EXPAND_SZ, "$HOME/x"});
  // The line break, backslash and percent sign would upset a line-based file if written raw; they
  // must come back byte for byte.
  file.SetValue("Software\\Varnex\\OutputConverter\\pdf", "Name", {REG_SZ, "PDF 100% \\ line1\r\nline2"});
  file.SetValue("Software\\Varnex\\OutputConverter\\pdf", "Count", {REG_DWORD, "12"});
  ASSERT_TRUE(file.Save());

  CSettingsFile again(path_);
  ASSERT_TRUE(again.Load());
  // Keys are found whatever their case, and sub-keys come back sorted: "tif" was set first but is
  // listed second.
  EXPECT_EQ(again.SubKeys("software\\varnex\\outputconverter"), (std::vector<std::string>{"pdf", "tif"}));
  auto name = again.GetValue("SOFTWARE\\Varnex\\OutputConverter\\pdf", "name");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->type, REG_SZ);
  EXPECT_EQ(name->data, "PDF 100% \\ line1\r\nline2");
  EXPECT_EQ(again.GetValue("Software\\Varnex\\OutputConverter\\pdf", "Count")->type, REG_DWORD);
  EXPECT_EQ(again.GetValue("Software\\Varnex\\OutputConverter\\tif", "Path")->type, REG_EXPAND_SZ);
  EXPECT_FALSE(again.GetValue("Software\\Varnex\\OutputConverter\\tif", "Missing"));
}

TEST_F(SettingsFileTest, AnyValueNameSurvivesTheFile) {
  // Each name clashes with the file's syntax: the "=" separator, comment marks, a section header,
  // padding that is otherwise trimmed, the escape sign and a line break.
  const std::vector<std::string> names = {"a=b",      ";comment", "#hash",      "[section]",
                                          " padded ", "100%",     "two\nlines", "plain"};
  CSettingsFile file(path_);
  for (const std::string& name : names) file.SetValue("Key", name, {REG_SZ, "v:" + name});
  ASSERT_TRUE(file.Save());
  CSettingsFile again(path_);
  ASSERT_TRUE(again.Load());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto value = again.GetValue("Key", name);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, "v:" + name);
  }
}

// A key name holding a line break, a "]" or a "%" is written so that the whole file still
// reads back, the other keys included.
TEST_F(SettingsFileTest, AnyKeyNameSurvivesTheFile) {
  // "100%25" must not come back as "100%", so the percent sign itself has to be escaped when
  // written.
  const std::vector<std::string> keys = {"Software\\two\nlines", "Software\\cr\r",     "Software\\[br]acket]",
                                         "Software\\100%25",     "Software\\;comment", "Software\\plain"};
  CSettingsFile file(path_);
  for (const std::string& key : keys) file.SetValue(key, "Name", {REG_SZ, "v:" + key});
  ASSERT_TRUE(file.Save());
  CSettingsFile again(path_);
  ASSERT_TRUE(again.Load());
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    auto value = again.GetValue(key, "Name");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, "v:" + key);
  }
  // An equal count shows that no key was split in two or merged with another.
  EXPECT_EQ(again.SubKeys("Software").size(), keys.size());
}

TEST_F(SettingsFileTest, HandWrittenFilesMayPadNamesAndKeepPercentSigns) {
  std::filesystem::create_directories(folder_ / "sub");
  // Spaces around "=" are dropped, and "%AP" stays as it is because "P" is no hex digit.
  std::ofstream(path_) << "[Key]\nName = sz:%APPDATA%\\x\n";
  CSettingsFile file(path_);
  ASSERT_TRUE(file.Load());
  auto value = file.GetValue("Key", "Name");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->data, "%APPDATA%\\x");
}

TEST_F(SettingsFileTest, RemoveKeyTakesItsSubKeysOnly) {
  CSettingsFile file(path_);
  file.CreateKey("A\\B\\C");
  // Shares the leading text "A\B" but is a sibling, so removal must compare whole path parts and
  // not just a prefix.
  file.CreateKey("A\\BB");
  EXPECT_TRUE(file.HasKey("A\\B"));
  EXPECT_TRUE(file.RemoveKey("a\\b"));
  EXPECT_FALSE(file.HasKey("A\\B\\C"));
  EXPECT_TRUE(file.HasKey("A\\BB"));
  // The key is already gone, and removing it again reports false.
  EXPECT_FALSE(file.RemoveKey("A\\B"));
}

TEST_F(SettingsFileTest, MalformedFileFailsToLoad) {
  std::filesystem::create_directories(folder_ / "sub");
  // Each text breaks one rule: a value before any section, a line without "=", an unknown type,
  // and an unclosed header.
  for (const char* text : {"Name=sz:x\n", "[Key]\nName\n", "[Key]\nName=binary:00\n", "[Key\n"}) {
    SCOPED_TRACE(text);
    std::ofstream(path_, std::ios::trunc) << text;
    CSettingsFile file(path_);
    EXPECT_FALSE(file.Load());
  }
}

TEST_F(SettingsFileTest, ConcurrentUpdatesLoseNothing) {
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i) {
    // Every thread has its own object, so Update must guard the file itself: with a plain load and
    // save, two threads could start from the same content and one key would be lost. The index is
    // captured by value because the loop changes it while threads run.
    writers.emplace_back([&, i] {
      CSettingsFile file(path_);
      EXPECT_TRUE(file.Update([&](CSettingsFile& f) {
        f.SetValue("Keys\\k" + std::to_string(i), "v", {REG_SZ, std::to_string(i)});
      }));
    });
  }
  // All writers must finish before the file is read, and before the locals they refer to go away.
  for (auto& w : writers) w.join();
  CSettingsFile file(path_);
  ASSERT_TRUE(file.Load());
  EXPECT_EQ(file.SubKeys("Keys").size(), 8u);
}

}  // namespace
