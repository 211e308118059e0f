// The hot-folder task file, the task log and the naming scripts' procedure call: what the
// input server's tasks keep and run through the core.

#include <core/client/varn_client.h>
#include <core/job/Chotfolder_task.h>
#include <core/log/TaskLog.h>

#include <gtest/gtest.h>
#include <tests/support/TempFolder.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Each test gets its own temporary folder and a client whose task files live in a "tasks" folder
// below it, so nothing is shared between tests.
class HotfolderTaskTest : public ::testing::Test {
 protected:
  // Only the path is set here. The folder does not exist yet, so the first Save has to create it.
  void SetUp() override { client_.folders().hotfolder_tasks = folder_.Path() + "/tasks"; }

  // Binary mode keeps the mark and line ends as they are on disk. A file that can't be opened
  // reads as an empty string.
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Declared before the client, so it is destroyed after it and the client's folder outlives the
  // client.
  TempFolder folder_;
  varn_client client_;
};

TEST_F(HotfolderTaskTest, ATaskKeepsEveryFieldThroughSaveAndLoad) {
  Chotfolder_task task(client_);
  // JobName() gives the part before the '@', here "Facturas", while the whole reference must still
  // come back unchanged.
  task.job_reference = "Facturas@0A1B2C3D-0000-4000-8000-000000000001";
  task.module_type = 10005;
  task.module_configuration = "folder=/srv/in#pdf_res=200";
  task.enabled = false;
  task.paused = true;
  task.mode = 3;
  task.directory_naming = 2;
  task.file_naming = 7;
  task.batch_name = "INV<%date%>";
  task.minimum_files = 4;
  task.security_delay = 30;
  task.mail_on_error = true;
  task.pause_on_error = 1;
  // The quotes, '<' and '&' have a meaning of their own in XML, so this script only survives if
  // Save escapes them.
  task.directory_naming_script = "function HotFolder_BatchName(d) return d .. \"<&>\" end";
  // A raw line break in an XML attribute is read back as a space, so a multi-line script needs it
  // escaped or kept as element text.
  task.file_naming_script = "-- file\nreturn";
  task.last_message = "Importing 3 files";
  task.last_run = 1798372800;
  task.time_frames = "08:00-12:00;14:00-18:00";
  ASSERT_TRUE(task.Save("Scanner A")) << task.last_error();
  EXPECT_TRUE(std::filesystem::exists(folder_.Path() + "/tasks/Scanner A.hotfolder.xml"));

  // A second object, so the values compared below can only have come from the file and not from
  // the members set above.
  Chotfolder_task read(client_);
  ASSERT_TRUE(read.Load("Scanner A")) << read.last_error();
  EXPECT_EQ(read.name, "Scanner A");
  EXPECT_EQ(read.JobName(), "Facturas");
  EXPECT_EQ(read.job_reference, task.job_reference);
  EXPECT_EQ(read.module_type, 10005);
  EXPECT_EQ(read.module_configuration, task.module_configuration);
  EXPECT_FALSE(read.enabled);
  EXPECT_TRUE(read.paused);
  EXPECT_EQ(read.mode, 3);
  EXPECT_EQ(read.directory_naming, 2);
  EXPECT_EQ(read.file_naming, 7);
  EXPECT_EQ(read.batch_name, task.batch_name);
  EXPECT_EQ(read.minimum_files, 4);
  EXPECT_EQ(read.security_delay, 30);
  EXPECT_TRUE(read.mail_on_error);
  EXPECT_EQ(read.pause_on_error, 1);
  EXPECT_EQ(read.directory_naming_script, task.directory_naming_script);
  EXPECT_EQ(read.file_naming_script, task.file_naming_script);
  EXPECT_EQ(read.last_message, task.last_message);
  EXPECT_EQ(read.last_run, task.last_run);
  EXPECT_EQ(read.time_frames, task.time_frames);
}

TEST_F(HotfolderTaskTest, MissingMalformedAndPathLikeNamesLoadNothing) {
  std::filesystem::create_directories(folder_.Path() + "/tasks");
  // The first file breaks off inside an attribute; the second is well-formed XML but has another
  // root element. Both must fail to load, with an error text.
  std::ofstream(folder_.Path() + "/tasks/broken.hotfolder.xml") << "<hotfolder_task job=";
  std::ofstream(folder_.Path() + "/tasks/other.hotfolder.xml") << "<task/>";
  Chotfolder_task task(client_);
  for (const char* name : {"missing", "broken", "other", "../tasks/other", "a/b", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(task.Load(name));
    EXPECT_NE(task.last_error(), "");
  }
  // Joined to the tasks folder, this name would give tasks/../outside.hotfolder.xml, one level up.
  // Save must return false and leave no file there.
  EXPECT_FALSE(task.Save("../outside"));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/outside.hotfolder.xml"));
}

TEST_F(HotfolderTaskTest, TheTaskLogStartsWithItsMarkAndHoldsOneRecordPerLine) {
  const std::string path = folder_.Path() + "/Scanner A_Log/2026-12-27.txt";
  // The log's folder is missing, so the call returns 0 and does not create it. Whoever writes the
  // log makes the folder first; the same call then returns 1.
  EXPECT_EQ(WriteTaskLogLine(path, "varn_input_server", "OK", "ImportToBatch:INV41", "Importing 3 files", ""), 0);
  std::filesystem::create_directories(folder_.Path() + "/Scanner A_Log");
  ASSERT_EQ(WriteTaskLogLine(path, "varn_input_server", "OK", "ImportToBatch:INV41", "Importing 3 files", ""), 1);
  ASSERT_EQ(WriteTaskLogLine(path, "varn_core_batch", "ERROR", "AddFileToBatch:INV41", "two\r\nlines", "d"), 1);
  const std::string text = Read(path);
  // The UTF-8 byte order mark comes once, at the start of the file. A second one before the next
  // record would make that record's match below fail.
  ASSERT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0);
  std::istringstream lines(text.substr(3));
  std::string first, second, third;
  std::getline(lines, first);
  std::getline(lines, second);
  // Two writes give exactly two lines, although the second message contains a line break of its
  // own.
  EXPECT_FALSE(std::getline(lines, third));
  const std::string stamp = R"(\d{4}-\d{2}-\d{2}-\d{2}:\d{2}:\d{2})";
  // The last argument is not written last: it goes third, between the program and the result.
  // Empty, it leaves "##"; "d" gives "#d#". In the second record CR and LF each become a space,
  // hence the two spaces in "two  lines".
  EXPECT_TRUE(
      std::regex_match(first, std::regex(stamp + "#varn_input_server##OK#ImportToBatch:INV41#Importing 3 files")))
      << first;
  EXPECT_TRUE(std::regex_match(second, std::regex(stamp + "#varn_core_batch#d#ERROR#AddFileToBatch:INV41#two  lines")))
      << second;
}

// The scripts are Lua, whatever the method's name says. Each returned value comes back as text: 41
// as "41", nil as "". A procedure that returns nothing still succeeds, with no outputs. Calls to
// os.getenv and io.open end in a script error, which is how the sandbox shows itself here.
TEST_F(HotfolderTaskTest, NamingScriptsRunTheirProcedureInTheSandbox) {
  struct Case {
    const char* script;
    std::vector<std::string> inputs;
    int result;
    std::vector<std::string> outputs;
    // Only the beginning is compared, since what follows the chunk name and line number is Lua's
    // own wording.
    const char* error;  // the start of the error text
  } cases[] = {
      {"function HotFolder_BatchName(d) return 'INV-' .. d:upper() end", {"lote 7"}, 1, {"INV-LOTE 7"}, ""},
      {"function HotFolder_BatchName(d) return d, 41, nil end", {"x"}, 1, {"x", "41", ""}, ""},
      {"function HotFolder_BatchName(d) end", {"x"}, 1, {}, ""},
      {"function Other() return 'x' end", {"x"}, 0, {}, "the script has no function HotFolder_BatchName"},
      {"function HotFolder_BatchName(d) error('no name for ' .. d) end",
       {"x"},
       0,
       {},
       "hotfoldertasks:1: no name for x"},
      {"function HotFolder_BatchName(d) return os.getenv('HOME') end", {"x"}, 0, {}, "hotfoldertasks:1:"},
      {"function HotFolder_BatchName(d) return io.open('/etc/passwd'):read('a') end",
       {"x"},
       0,
       {},
       "hotfoldertasks:1:"},
      {"this is not lua", {"x"}, 0, {}, "hotfoldertasks:1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Filled beforehand so that a call which fails, or returns no values, must also empty the
    // caller's outputs.
    std::vector<std::string> outputs = {"stale"};
    std::string error;
    EXPECT_EQ(client_.RunVBScriptProc(c.script, "HotFolder_BatchName", "hotfoldertasks", c.inputs, outputs, error),
              c.result);
    EXPECT_EQ(outputs, c.outputs);
    EXPECT_EQ(error.compare(0, std::strlen(c.error), c.error), 0) << error;
  }
}

}  // namespace
