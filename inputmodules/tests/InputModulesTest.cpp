// The files and PDF modules of libVarn_stdinput.so as a host meets them: registered under
// their programmatic identifiers, created through the ProgID lookup of the plug-in binding,
// then asked for pending input and archiving real files in a temporary folder.

#include <common/CSettingsFile.h>
#include <gtest/gtest.h>
#include <inputmodules/IVarnInputModule.h>
#include <platform/CPluginLibrary.h>
#include <platform/CPluginLoader.h>
#include <platform/PluginRegistryKeys.h>
#include <tests/support/TempFolder.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace platform;

// Gives each test its own settings files, program folder and watched folder under one temporary
// folder, so that registrations and moved files never touch the machine's real ones.
class InputModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_ / "program");
    // The environment variables are pointed at these two files before the library is opened, so
    // that its registration lands in them and not in the real settings.
    user_ = (folder_ / "user.ini").string();
    machine_ = (folder_ / "machine.ini").string();
    ::setenv("VARN_USER_SETTINGS", user_.c_str(), 1);
    ::setenv("VARN_MACHINE_SETTINGS", machine_.c_str(), 1);
    std::string error;
    library_ = CPluginLibrary::Open(VARN_STDINPUT_PATH, error);
    ASSERT_TRUE(library_) << error;
    watched_ = folder_ / "in";
  }
  void TearDown() override {
    // Objects held by a test body are already destroyed when this runs, so the library is released
    // after the modules created from it.
    library_.reset();
    ::unsetenv("VARN_USER_SETTINGS");
    ::unsetenv("VARN_MACHINE_SETTINGS");
  }

  CPluginLoader Loader() const { return CPluginLoader({user_, machine_, (folder_ / "program").string()}); }
  // Registers before each creation, so a test may call this several times. The empty class id and
  // library name leave the loader nothing to fall back on: creation has to succeed through the
  // registration.
  CPluginPtr<IVarnInputModule> Module(int type) {
    EXPECT_EQ(library_->RegisterServer(), S_OK);
    auto made = Loader().CreateByProgId<IVarnInputModule>(InputModuleOfType(type).progid, IID_IVarnInputModule, "", "");
    EXPECT_TRUE(made) << made.error;
    return std::move(made.object);
  }
  // Creates the missing folders, the watched one included, since SetUp only names it. The content
  // is merely the relative path; the modules choose files by name.
  std::string Drop(const std::string& relative) {
    const fs::path path = watched_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << relative;
    return path.string();
  }
  std::string Configuration() const { return "folder=" + watched_.string(); }

  TempFolder folder_;
  std::string user_, machine_;
  fs::path watched_;
  std::shared_ptr<CPluginLibrary> library_;
};

TEST_F(InputModulesTest, RegistrationWritesEachProgIdWithItsClassId) {
  ASSERT_EQ(library_->RegisterServer(), S_OK);
  CSettingsFile file(machine_);
  ASSERT_TRUE(file.Load());
  const std::pair<const char*, const char*> classes[] = {{"Varn_stdfiles.VarnInputFiles.1", CLSID_VarnInputFiles},
                                                         {"Varn_stdPDF.VarnInputPDF.1", CLSID_VarnInputPDF}};
  for (const auto& [progid, clsid] : classes) {
    SCOPED_TRACE(progid);
    // The settings hold the class id in braces, while ClassIdOfProgId below returns it without
    // them.
    EXPECT_EQ(file.GetValue(std::string("Software\\Classes\\") + progid + "\\CLSID", "")->data,
              "{" + std::string(clsid) + "}");
    EXPECT_EQ(file.GetValue(ClassKey(clsid) + "\\ProgID", "")->data, progid);
    std::string error;
    EXPECT_EQ(Loader().ClassIdOfProgId(progid, error), std::string(clsid));
  }
  ASSERT_EQ(library_->UnregisterServer(), S_OK);
  // Loaded again because the registration was removed from the file after the first load.
  ASSERT_TRUE(file.Load());
  EXPECT_FALSE(file.HasKey("Software\\Classes\\Varn_stdfiles.VarnInputFiles.1"));
  std::string error;
  EXPECT_EQ(Loader().ClassIdOfProgId("Varn_stdfiles.VarnInputFiles.1", error), std::nullopt);
  // An absent identifier is reported by nullopt alone; the error text stays empty.
  EXPECT_EQ(error, "");
}

TEST_F(InputModulesTest, AnUnregisteredProgIdIsRefusedUnlessTheHostKnowsItsClass) {
  // Nothing is registered in this test. The known class id of 10002 is empty, so the loader has no
  // class to look for and reports the missing registration.
  auto scanner = Loader().CreateByProgId<IVarnInputModule>(InputModuleOfType(10002).progid, IID_IVarnInputModule,
                                                           InputModuleOfType(10002).known_clsid, kVarnStdInputLibrary);
  EXPECT_FALSE(scanner);
  EXPECT_EQ(scanner.error, "ProgID Varn_basictwain.VarnBSTwain.1 is not registered");
  EXPECT_EQ(InputModuleOfType(10003).progid, std::string(""));
  // Beside the program, the host's own module is found without registration.
  fs::copy_file(VARN_STDINPUT_PATH, folder_ / "program" / kVarnStdInputLibrary);
  auto files = Loader().CreateByProgId<IVarnInputModule>(InputModuleOfType(10001).progid, IID_IVarnInputModule,
                                                         InputModuleOfType(10001).known_clsid, kVarnStdInputLibrary);
  EXPECT_TRUE(files) << files.error;
}

// The watched folder mixes accepted files, refused ones and an empty folder, at several depths, so
// that each query must count differently.
TEST_F(InputModulesTest, PendingInputByModeAndByAcceptedFiles) {
  Drop("b.tif");
  Drop("a.pdf");
  Drop("Thumbs.db");
  Drop("notes.docx");
  Drop("Lote 2/p1.jpg");
  Drop("Lote 1/sub/p2.PDF");
  fs::create_directories(watched_ / "Empty");
  auto files = Module(10001);
  auto pdf = Module(10005);
  long count = -1;
  ASSERT_EQ(files->GetPendingCount(Configuration(), count), S_OK);
  // b.tif, a.pdf, p1.jpg and p2.PDF count; Thumbs.db and notes.docx do not.
  EXPECT_EQ(count, 4);
  ASSERT_EQ(pdf->GetPendingCount(Configuration(), count), S_OK);
  // a.pdf and p2.PDF: the extension is compared without regard to case.
  EXPECT_EQ(count, 2);
  std::string directory;
  ASSERT_EQ(files->GetPendingDirectory(Configuration(), directory, count), S_OK);
  // "Empty" sorts before "Lote 1" but holds no file, so it is passed over. The one file counted
  // lies a level deeper, in "sub".
  EXPECT_EQ(directory, (watched_ / "Lote 1").string() + "|Lote 1");
  EXPECT_EQ(count, 1);
  std::string file;
  ASSERT_EQ(files->GetPendingFile(Configuration(), file, count), S_OK);
  EXPECT_EQ(file, (watched_ / "a.pdf").string());
  // Only a.pdf and b.tif lie directly in the watched folder; file mode does not descend.
  EXPECT_EQ(count, 2);
  ASSERT_EQ(pdf->GetPendingFile(Configuration() + "#extensions=jpg", file, count), S_OK);
  // The configured jpg replaces the module's pdf, and the only jpg lies in a sub-folder, so
  // nothing is left.
  EXPECT_EQ(file, "");
  EXPECT_EQ(count, 0);
}

TEST_F(InputModulesTest, ImportFilesStayInsideTheWatchedFolder) {
  // The file in "elsewhere" has an accepted extension, so only its place can keep it out of the
  // lists.
  const std::string a = Drop("Lote 1/a.tif"), b = Drop("Lote 1/b.jpg"), c = Drop("c.tif");
  fs::create_directories(folder_ / "elsewhere");
  std::ofstream(folder_ / "elsewhere" / "x.tif") << "x";
  auto module = Module(10001);
  struct Case {
    std::string parameters;
    std::vector<std::string> expected;
  } cases[] = {
      {Configuration() + "#directory=" + (watched_ / "Lote 1").string(), {a, b}},
      {Configuration() + "#file=" + c, {c}},
      {Configuration(), {c, a, b}},
      {Configuration() + "#file=" + (folder_ / "elsewhere" / "x.tif").string(), {}},
      {Configuration() + "#directory=" + (watched_ / ".." / "elsewhere").string(), {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.parameters);
    std::vector<std::string> listed;
    ASSERT_EQ(module->GetImportFiles(test.parameters, listed), S_OK);
    // Both lists are sorted, so the cases check which files are taken and not their order.
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = test.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
  }
}

TEST_F(InputModulesTest, ImportedFilesAreArchivedAndTheirEmptiedFoldersGo) {
  // The first move empties only "sub", since b.tif still holds "Lote 1"; the second move then
  // empties "Lote 1" as well.
  const std::string a = Drop("Lote 1/sub/a.tif"), b = Drop("Lote 1/b.tif");
  auto module = Module(10001);
  std::string error;
  ASSERT_EQ(module->FileImported(Configuration(), a, 1, error), S_OK) << error;
  // A failed import, flagged 0, is archived too: the file leaves the watched folder and only its
  // prefix differs.
  ASSERT_EQ(module->FileImported(Configuration(), b, 0, error), S_OK) << error;
  EXPECT_FALSE(fs::exists(watched_ / "Lote 1"));
  EXPECT_TRUE(fs::exists(watched_));
  std::vector<std::string> archived;
  // The stamp "YYYY-MM-DD_HH-MM-SS_" takes 10 + 1 + 8 + 1 = 20 characters; cutting it off leaves
  // names that do not depend on the clock.
  for (const auto& entry : fs::recursive_directory_iterator(folder_ / "in_Imported"))
    if (entry.is_regular_file()) archived.push_back(entry.path().filename().string().substr(20));
  std::sort(archived.begin(), archived.end());
  EXPECT_EQ(archived, (std::vector<std::string>{"ERR_b.tif", "OK_a.tif"}));
  // user.ini would lie beside the watched folder, and the refusal comes before any move, so the
  // file need not exist.
  const std::string outside = (folder_ / "user.ini").string();
  EXPECT_EQ(module->FileImported(Configuration(), outside, 1, error), E_FAIL);
  EXPECT_EQ(error, outside + " is not in the watched folder " + watched_.string());
}

}  // namespace
