/*
 * Checks the functions that work on path texts with tables of cases, and those that touch the file
 * system against a temporary folder, the running program and the host name. Windows and Linux
 * forms of a path are both expected to work, so many tables mix the two.
 */
#include <common/FileUtils.h>
#include <common/PathUtils.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <tests/support/TempFolder.h>

namespace {

// The drive prefix takes three characters, so length must be at least 3. A smaller value would
// wrap around and make the string constructor throw.
std::string DrivePath(size_t length) { return "C:\\" + std::string(length - 3, 'a'); }

TEST(LongPath, ThresholdsAndShapes) {
  std::string unc = "\\\\server\\" + std::string(291, 'u');
  std::string linux = "/" + std::string(400, 'l');
  std::string prefixed = "\\\\?\\" + std::string(400, 'p');
  // The prefix starts at 260 characters for files and at 248 for folders, the classic Windows
  // limits. A drive path gets it in front with its slashes unchanged, and in a server path it
  // replaces the two leading backslashes. Linux paths and paths that already have the prefix stay
  // as they are.
  struct Case {
    std::string in;
    std::string file;
    std::string dir;
  } cases[] = {
      {DrivePath(247), DrivePath(247), DrivePath(247)},
      {DrivePath(248), DrivePath(248), "\\\\?\\" + DrivePath(248)},
      {DrivePath(259), DrivePath(259), "\\\\?\\" + DrivePath(259)},
      {DrivePath(260), "\\\\?\\" + DrivePath(260), "\\\\?\\" + DrivePath(260)},
      {unc, "\\\\?\\UNC\\" + unc.substr(2), "\\\\?\\UNC\\" + unc.substr(2)},
      {prefixed, prefixed, prefixed},
      {linux, linux, linux},
      {"C:/" + std::string(300, 'f'), "\\\\?\\C:/" + std::string(300, 'f'), "\\\\?\\C:/" + std::string(300, 'f')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.substr(0, 12) + "... length " + std::to_string(c.in.size()));
    EXPECT_EQ(MakeLongPathFile(c.in), c.file);
    EXPECT_EQ(MakeLongPathDir(c.in), c.dir);
  }
  EXPECT_EQ(unc.size(), 300u);
}

TEST(PathParts, SplitFromTheEnd) {
  // Either kind of slash ends the folder part. The extension is whatever follows the last dot of
  // the whole path, even when that dot is in a folder name: "a.b\c" gives "b\c". The title loses
  // just the last extension, so "archive.tar.gz" keeps "archive.tar".
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
    const char* title;
  } cases[] = {
      {"C:\\in\\scan.tif", "C:\\in", "scan.tif", "tif", "scan"},
      {"C:\\in\\", "C:\\in", "", "", ""},
      {"a.b\\c", "a.b", "c", "b\\c", "c"},
      {"archive.tar.gz", "", "archive.tar.gz", "gz", "archive.tar"},
      {"/srv/varn/in/scan.tif", "/srv/varn/in", "scan.tif", "tif", "scan"},
      {"/srv/mixed\\name.pdf", "/srv/mixed", "name.pdf", "pdf", "name"},
      {"noext", "", "noext", "", "noext"},
      {"dot.", "", "dot.", "", "dot"},
      {"/", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetFolderPart(c.path), c.folder);
    EXPECT_EQ(GetFileNamePart(c.path), c.name);
    EXPECT_EQ(GetFileExtension(c.path), c.extension);
    EXPECT_EQ(GetFileTitlePart(c.path), c.title);
  }
}

TEST(PathParts, AddPathSeparator) {
  // The start of the path decides the style. After a URL scheme, in any case, all separators
  // become "/"; after a drive or a server they become "\". Other paths just get a "/" at the end.
  // A separator already there is not doubled, and an empty path stays empty.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"ftp://host\\dir", "ftp://host/dir/"},
      {"HTTP://host/dir/", "HTTP://host/dir/"},
      {"C:/data", "C:\\data\\"},
      {"C:\\data\\", "C:\\data\\"},
      {"\\\\server/share", "\\\\server\\share\\"},
      {"/srv/varn", "/srv/varn/"},
      {"/srv/varn/", "/srv/varn/"},
      {"relative/dir", "relative/dir/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string path = c.in;
    AddPathSeparator(path);
    EXPECT_EQ(path, c.out);
  }
}

TEST(FileUtils, ExistenceSizeAndRemoval) {
  TempFolder temp;
  std::string file = temp.Write("data.bin", std::string(1234, 'z'));
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(GetFileLength(file), 1234u);
  // A length of 0 does not prove that an empty file exists: a missing file, a folder and a pipe
  // report it too.
  EXPECT_EQ(GetFileLength(temp / "missing"), 0u);
  EXPECT_EQ(GetFileLength(temp.Path()), 0u);
  // Opening a pipe for reading normally waits for a writer, so a GetFileLength that opened the
  // file would hang here.
  ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(GetFileLength(temp / "pipe"), 0u);  // returns at once, no writer needed
  EXPECT_FALSE(FileExists(temp / "missing"));
  EXPECT_TRUE(FolderExists(temp.Path()));
  EXPECT_FALSE(FolderExists(file));
  EXPECT_EQ(GetShortPath(file), file);

  // An empty name counts as success, but removing a file that is already gone fails.
  EXPECT_TRUE(RemoveFile(""));
  EXPECT_FALSE(RemoveFile(temp.Path()));  // folders are not files
  EXPECT_TRUE(RemoveFile(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(RemoveFile(file));
}

TEST(FileUtils, CreateAndRemoveFolders) {
  TempFolder temp;
  std::string deep = temp / "a/b/c";
  EXPECT_FALSE(CreateFolderTree(""));
  // A slash at the end is accepted, missing parents are made, and a folder that already exists is
  // a success.
  EXPECT_TRUE(CreateFolderTree(deep + "/"));
  EXPECT_TRUE(FolderExists(deep));
  EXPECT_TRUE(CreateFolderTree(deep));
  EXPECT_FALSE(RemoveFolder(temp / "a"));  // not empty
  EXPECT_TRUE(RemoveFolder(deep));
  EXPECT_FALSE(FolderExists(deep));
  std::string blocked = temp.Write("file");
  // A plain file stands where the parent folder should be, so nothing can be created below it.
  EXPECT_FALSE(CreateFolderTree(blocked + "/sub"));
}

TEST(FileUtils, ReadOnlyAttribute) {
  TempFolder temp;
  std::string file = temp.Write("ro.txt");
  struct stat info {};
  ASSERT_TRUE(SetReadOnlyAttribute(file, 1));
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // Read-only takes the write permission from owner, group and others alike. Clearing the
  // attribute must at least give it back to the owner.
  EXPECT_EQ(info.st_mode & 0222, 0u);
  ASSERT_TRUE(SetReadOnlyAttribute(file, 0));
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IWUSR, 0u);
  EXPECT_FALSE(SetReadOnlyAttribute(temp / "missing", 1));
}

TEST(FileUtils, ModulePaths) {
  std::string program = GetModuleFilePath(nullptr);
  // A null module means the running program, so this test holds only while the test binary is
  // called common_tests.
  EXPECT_EQ(GetFileNamePart(program), "common_tests");
  // GetModuleFolder keeps the separator at the end, which GetFolderPart drops.
  EXPECT_EQ(GetModuleFolder(nullptr), GetFolderPart(program) + "/");

  // dlopen with a null name returns the handle of the main program, which must lead to the same
  // path as a null module.
  void* self = ::dlopen(nullptr, RTLD_NOW);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(GetModuleFilePath(self), program);
  ::dlclose(self);

  void* library = ::dlopen("libpcre2-8.so.0", RTLD_NOW);
  ASSERT_NE(library, nullptr);
  std::string path = GetModuleFilePath(library);
  // The library is expected under the name it was loaded by, not under that of a file the name may
  // link to.
  EXPECT_EQ(GetFileNamePart(path), "libpcre2-8.so.0");
  EXPECT_TRUE(FileExists(path));
  ::dlclose(library);
}

TEST(FileUtils, ComputerNameIsTheShortHostName) {
  std::string name = "unchanged";
  ASSERT_TRUE(GetComputerNameString(name));
  // The zeroed buffer and the byte held back keep the name terminated even if gethostname cuts it
  // short.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  std::string expected(host);
  // Without a dot, find returns npos and substr keeps the whole name.
  EXPECT_EQ(name, expected.substr(0, expected.find('.')));
}

}  // namespace

namespace {

TEST(PathUtils, PathElementCountsFromEitherEnd) {
  // Position 1 is the first element after the root or drive, and -1 is the last. In
  // "C:\in\job\scans", -3 is therefore "in", while -4, 4 and 0 lie outside and give an empty text.
  // Empty pieces from doubled or final slashes are not counted, and a colon marks a drive just at
  // the start of the path.
  struct Case {
    const char* path;
    int position;
    const char* expected;
  } cases[] = {
      {"C:\\in\\job\\scans", 1, "in"},
      {"C:\\in\\job\\scans", -1, "scans"},
      {"C:\\in\\job\\scans", -3, "in"},
      {"C:\\in\\job\\scans", -4, ""},
      {"C:\\in\\job\\scans", 4, ""},
      {"/srv/input/Lote 7/", -1, "Lote 7"},
      {"/srv/input/Lote 7", 1, "srv"},
      {"relative/a:b/c", 2, "a:b"},
      {"a:b/c", 1, "c"},
      {"", -1, ""},
      {"\\\\server\\share\\x", 1, "server"},
      {"/srv/input", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.position));
    EXPECT_EQ(PathElement(c.path, c.position), c.expected);
  }
}

}  // namespace
