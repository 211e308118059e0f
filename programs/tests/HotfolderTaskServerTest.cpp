// The input server's hot-folder tasks at work on a station of their own: task files in the
// station's task folder, watched folders of the files and PDF modules, the batches they make,
// the task logs, and the tasks that must not run (time frames, pause, minimum files, a held
// lock).

#include "HotfolderTaskStation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Drops files into watched folders and writes hot-folder tasks, then starts a real input server on
// them and judges it from outside by its batches, activities, archive folders, task log and
// console text. Files and tasks are set up before the start, so that the first pass already finds
// them. The server works on its own clock, so results are polled for, and where nothing may happen
// the test lets whole passes go by instead. A server started later on the same station meets the
// tasks and batches of the earlier one.
class HotfolderTaskServerTest : public HotfolderTaskStation {};

// The job pre-classifies: every new batch waits in that list, its documents "topreclass".
TEST_P(HotfolderTaskServerTest, TasksNameTheirBatchesByModeAndHandThemToPreclassification) {
  SetJobParam(kJob, "job_flow_pre_class_stage", "1");
  DropFile("carpetas/Lote 5/a.jpg");
  DropFile("carpetas/Lote 5/sub/b.jpg");
  DropFile("ficheros/nota.jpg");
  ASSERT_TRUE(WriteTestPdf(Watched("ficheros/factura.pdf"), 2, true));
  DropFile("guion/X/c.jpg");
  DropFile("fijo/d.jpg");
  DropFile("nucleo/e.jpg");
  // Mode 2 makes one batch per subfolder and takes its name: "Lote 5/a.jpg" and "Lote 5/sub/b.jpg"
  // both end up in the batch "Lote 5".
  AddTask("Carpetas", "carpetas", [](Chotfolder_task& t) { t.mode = 2; });
  // Mode 3 names the batch after the file, so factura.pdf gives "factura". The PDF module must
  // leave nota.jpg in the same folder untouched, which is checked further down.
  AddTask("Ficheros", "ficheros", [](Chotfolder_task& t) {
    t.mode = 3;
    t.module_type = 10005;
  });
  AddTask("Guion", "guion", [](Chotfolder_task& t) {
    t.mode = 2;
    t.directory_naming = 2;
    // The script is given the subfolder's name and its result becomes the batch name: "X" gives
    // "G-X".
    t.directory_naming_script = "function HotFolder_BatchName(d) return 'G-' .. d end";
  });
  AddTask("Fijo", "fijo", [](Chotfolder_task& t) {
    t.mode = 4;
    t.batch_name = "FIJO";
    t.time_frames = "08-12";  // does not parse: no hold on the task
  });
  AddTask("Nucleo", "nucleo", [](Chotfolder_task& t) { t.mode = 1; });
  auto server = StartInput();
  // One import activity on the job for each of the five tasks. Waiting for all five keeps the
  // checks below from reading a half-finished pass.
  ASSERT_TRUE(WaitFor([&] { return Activities("BatchImport", JobId(kJob)) == 5; })) << server->Output();
  auto rows = Batches();
  ASSERT_EQ(rows.size(), 5u) << server->Output();
  struct Case {
    std::string batch;
    std::vector<std::string> sources;
  } cases[] = {{"Lote 5", {"a.jpg", "b.jpg"}}, {"factura", {"factura.pdf"}}, {"G-X", {"c.jpg"}}, {"FIJO", {"d.jpg"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch);
    int origin = 0;
    EXPECT_EQ(Sources(c.batch, &origin), c.sources);
    EXPECT_EQ(origin, 1001);
    EXPECT_EQ(rows[c.batch].status, "pre_class");
    // One document per source file, not per page: "Lote 5" has two, while the two-page factura.pdf
    // counts as one.
    EXPECT_EQ(DocStates(rows[c.batch].id), (std::map<std::string, int>{{"topreclass", int(c.sources.size())}}));
  }
  // The fifth is named by the core.
  for (const Case& c : cases) rows.erase(c.batch);
  // With the four known names taken out, the batch left over must be that of "Nucleo", whose name
  // the test cannot foretell.
  ASSERT_EQ(rows.size(), 1u);
  int origin = 0;
  EXPECT_EQ(Sources(rows.begin()->first, &origin), std::vector<std::string>{"e.jpg"});
  EXPECT_EQ(origin, 1001);
  // Read again because "Lote 5" was erased above; without this, the lookup of its id below would
  // insert an empty row and count activities for no batch.
  rows = Batches();
  // The archive puts "OK_" before each name, and b.jpg from the nested folder is archived along
  // with a.jpg.
  EXPECT_EQ(Archived("carpetas"), (std::multiset<std::string>{"OK_a.jpg", "OK_b.jpg"}));
  EXPECT_FALSE(std::filesystem::exists(Watched("carpetas/Lote 5")));
  EXPECT_TRUE(std::filesystem::exists(Watched("ficheros/nota.jpg")));
  EXPECT_EQ(Activities("BatchImport", rows["Lote 5"].id), 1);

  const std::string log = TaskLog("Carpetas");
  // The log has to begin with the UTF-8 byte order mark, so the position is compared and not just
  // its presence.
  ASSERT_EQ(log.compare(0, 3, "\xEF\xBB\xBF"), 0) << log;
  EXPECT_NE(log.find("#varn_input_server##OK#ImportToBatch:Lote 5#Importing 2 files\n"), std::string::npos) << log;
  // A new object loaded by name, so that the values checked are those stored after the run, not
  // those set when the task was added.
  Chotfolder_task task(*client_);
  ASSERT_TRUE(task.Load("Carpetas"));
  EXPECT_EQ(task.last_message, "Importing 2 files");
  EXPECT_GT(task.last_run, 0);
  EXPECT_FALSE(task.paused);
  const std::string out = server->Output();
  for (const char* text :
       {"Checking hotfolders: ", "Loaded hotfolder: Carpetas", "Running hotfolder: <<Carpetas>>  job: <<Facturas>>",
        "Executing hotfolder task: Carpetas",
        "Checking pending files module: <<Varn_stdfiles.VarnInputFiles.1>>, configuration: <<folder=",
        "***************************** Starting task 'Carpetas' job: 'Facturas'", "Using batch name: Lote 5",
        "Executing hotfolder configuration:'Carpetas' (2 files)", "Directory mode:'", "File mode:'",
        "Finished batch 'Facturas/Lote 5' (2 Pending documents",
        "############################# End of task 'Carpetas'"})
    EXPECT_NE(out.find(text), std::string::npos) << text;
}

// Each task here has one reason of its own to import nothing, so a batch that does appear points
// to the rule that failed.
TEST_P(HotfolderTaskServerTest, TasksOutOfFrameDisabledPausedOrShortOfFilesImportNothing) {
  for (int i = 0; i < 9; ++i) DropFile("min/" + std::to_string(i) + ".jpg");
  DropFile("noche/a.jpg");
  DropFile("pausada/a.jpg");
  DropFile("apagada/a.jpg");
  DropFile("escaner/a.jpg");
  std::filesystem::create_directories(Watched("vacia"));
  AddTask("Min", "min", [](Chotfolder_task& t) { t.minimum_files = 10; });
  // Kept in a variable because the console message searched for below quotes the same frame.
  const std::string frame = FrameWithoutNow();
  AddTask("Noche", "noche", [&](Chotfolder_task& t) { t.time_frames = frame; });
  AddTask("Pausada", "pausada", [](Chotfolder_task& t) { t.paused = true; });
  AddTask("Apagada", "apagada", [](Chotfolder_task& t) { t.enabled = false; });
  AddTask("Escaner", "escaner", [](Chotfolder_task& t) { t.module_type = 10002; });
  AddTask("Vacia", "vacia", [](Chotfolder_task&) {});
  // XML cut off in the middle of a tag: it must be reported by name and must not keep the other
  // tasks from being looked at.
  std::ofstream(TaskFolder() + "/broken.hotfolder.xml") << "<hotfolder_task";
  auto server = StartInput();
  // An import that must not happen cannot be waited for, so two full passes go by. The
  // minimum-files message is then expected at least twice, once per pass.
  ASSERT_TRUE(WaitForPasses(*server, 2));
  const std::string out = server->Output();
  EXPECT_EQ(Batches().size(), 0u) << out;
  for (const char* folder : {"min", "noche", "pausada", "apagada", "escaner"}) {
    SCOPED_TRACE(folder);
    EXPECT_FALSE(std::filesystem::exists(Watched(std::string(folder) + "_Imported")));
  }
  EXPECT_GE(Occurrences(out, "Minimun files (found 9, minimun 10) not reached, ignoring"), 2);
  EXPECT_NE(out.find("Hotfolder : <<Noche>> is not in timeframe:" + frame), std::string::npos);
  EXPECT_NE(out.find("Error Loading hotfolder: broken"), std::string::npos);
  // The scanner task is taken up, but its module must not be asked for files: the module's name
  // may not appear on the console.
  EXPECT_NE(out.find("Executing hotfolder task: Escaner"), std::string::npos);
  EXPECT_EQ(out.find("<<Varn_basictwain.VarnBSTwain.1>>"), std::string::npos);
  EXPECT_NE(out.find("No files to process"), std::string::npos);
  for (const char* name : {"Pausada", "Apagada"})
    EXPECT_EQ(out.find(std::string("<<") + name + ">>"), std::string::npos);
}

// Files still arriving during the delay start it again; the import takes what was there at
// the end of a delay that found the same count.
TEST_P(HotfolderTaskServerTest, TheSecurityDelayWaitsForACountThatHoldsStill) {
  DropFile("espera/1.jpg");
  DropFile("espera/2.jpg");
  AddTask("Espera", "espera", [](Chotfolder_task& t) {
    t.mode = 4;
    t.batch_name = "Espera";
    t.security_delay = 6;
  });
  auto server = StartInput();
  // The third file may only arrive after the count of two is on the console. Dropped earlier, it
  // would belong to the first count and no delay would start again.
  ASSERT_FALSE(server->WaitForOutput("2 files found, waiting start security delay 6 sc").empty()) << server->Output();
  DropFile("espera/3.jpg");
  ASSERT_TRUE(WaitFor([&] { return Batches()["Espera"].status == "created"; })) << server->Output();
  EXPECT_EQ(Sources("Espera"), (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg"}));
  const std::string out = server->Output();
  EXPECT_NE(out.find("5 sc to go"), std::string::npos);
  // The position is kept so that the search for the count of three begins after the restart, which
  // proves the order of the two messages.
  const size_t again = out.find("New files found, delay again");
  ASSERT_NE(again, std::string::npos) << out;
  EXPECT_NE(out.find("3 files found, waiting start security delay 6 sc", again), std::string::npos);
}

TEST_P(HotfolderTaskServerTest, AHeldLockSkipsTheTasksAndAStaleOneIsTakenOver) {
  DropFile("bloqueo/a.jpg");
  AddTask("Bloqueo", "bloqueo", [](Chotfolder_task& t) {
    t.mode = 4;
    t.batch_name = "Bloqueo";
  });
  const std::string lock = TaskFolder() + "/hotfolder.lock";
  // A flock lasts as long as any copy of the open descriptor. Without O_CLOEXEC the server started
  // below would inherit one and keep the lock alive after the test closes its own.
  const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);  // not held by the server
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  auto server = StartInput();
  ASSERT_TRUE(WaitForPasses(*server, 2));
  EXPECT_GE(Occurrences(server->Output(), "Varnex Service already running on other process"), 2);
  EXPECT_EQ(Batches().count("Bloqueo"), 0u);
  // The holder dies: its file stays behind, without a lock.
  ::close(fd);
  // The file is still there but nobody locks it, so the import that follows shows that the lock
  // decides and not the file's existence.
  ASSERT_TRUE(std::filesystem::exists(lock));
  ASSERT_TRUE(WaitFor([&] { return Batches()["Bloqueo"].status == "created"; })) << server->Output();
  EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(lock); }));
}

// The PDF module takes PDFs by the job's PDF settings ("auto" here: a scanned PDF's own
// images, a text PDF rendered at the job's resolution with its text as page words and its
// pages kept), and the module's "pdf_mode" and "pdf_res" items replace the job's.
TEST_P(HotfolderTaskServerTest, ThePdfModuleImportsByTheJobsPdfSettingsAndItsOwnItems) {
  SetJobParam(kJob, "hotfolder_opt_pdf_res", "144");
  auto pdf_task = [](const std::string& name, const std::string& items) {
    // Captures by copy, so that the returned function holds its own name and items.
    return [=](Chotfolder_task& t) {
      t.mode = 4;
      t.batch_name = name;
      t.module_type = 10005;
      // Appended, so that the configuration already in the task stays in place before the extra
      // items.
      t.module_configuration += items;
    };
  };
  AddTask("Job", "job", pdf_task("PdfJob", ""));
  AddTask("Items", "items", pdf_task("PdfItems", "#pdf_mode=convert#pdf_res=72"));
  ASSERT_TRUE(WriteTestPdf(Watched("job/texto.pdf"), 1, true));
  ASSERT_TRUE(WriteTestPdf(Watched("job/escaneado.pdf"), 1, false));
  ASSERT_TRUE(WriteTestPdf(Watched("items/texto.pdf"), 1, true));
  auto server = StartInput();
  ASSERT_TRUE(WaitFor([&] {
    auto rows = Batches();
    return rows["PdfJob"].status == "created" && rows["PdfItems"].status == "created";
  })) << server->Output();
  struct Page {
    std::string width;
    bool words, kept;
    bool operator==(const Page&) const = default;
  };
  // Maps each source file name to what its document's first page shows: the image width, whether
  // its words came from the PDF's text, and whether the kept PDF page exists on disk.
  auto pages = [&](const std::string& batch_name) {
    std::map<std::string, Page> found;
    C_Varnex_Batch batch(*client_, 0, nullptr);
    EXPECT_TRUE(batch.Load(kJob, batch_name, 1, 0, ""));
    for (int d = 0; d < batch.GetFS().get_item_count(); ++d) {
      varn_item* document = batch.GetFS().get_item(d);
      varn_item* page = document->get_item(0);
      found[std::filesystem::path(document->get_FieldValue("SrcFile")).filename()] = {
          page->get_FieldValue("ImageWidth"), page->get_FieldValue("OCR") == "varn_ascii2hocr",
          std::filesystem::exists(page->get_FieldValue("pdf_source_file"))};
    }
    return found;
  };
  // The text PDF is 596 pixels wide at the job's 144 dpi and half that, 298, at the item's 72
  // below. The scanned one keeps its own image's 298 whatever the job's resolution.
  EXPECT_EQ(pages("PdfJob"),
            (std::map<std::string, Page>{{"escaneado.pdf", {"298", false, true}}, {"texto.pdf", {"596", true, true}}}));
  EXPECT_EQ(pages("PdfItems"), (std::map<std::string, Page>{{"texto.pdf", {"298", true, true}}}));
}

// Killed at each step of a 20-file task import and started again: every file is in exactly
// one batch, archived by the module once, and none is left in the watched folder.
TEST_P(HotfolderTaskServerTest, AServerKilledAtAnyStepOfATaskImportLosesAndRepeatsNothing) {
  const char* steps[] = {"added:10", "saved:10", "moved:10", "saved:20"};
  // Grows from round to round, since the station is shared and its batches stay: after the second
  // round it holds 40 names.
  std::multiset<std::string> expected;
  for (int k = 0; k < 4; ++k) {
    const char* step = steps[k];
    SCOPED_TRACE(step);
    // A folder and a task of its own for each round, because the tasks of earlier rounds are still
    // there when later servers start.
    const std::string folder = "k" + std::to_string(k);
    std::multiset<std::string> dropped;
    for (int i = 1; i <= 20; ++i) {
      const std::string name = "f" + std::to_string(k) + "_" + std::to_string(i) + ".jpg";
      DropFile(folder + "/" + name);
      dropped.insert(name);
    }
    AddTask("Kill" + std::to_string(k), folder, [](Chotfolder_task& t) { t.mode = 1; });
    extra_env_ = {std::string("VARN_INPUT_KILL_AT=") + step};
    auto killed = StartInput();
    // This exit status shows that the server ended at the chosen step; an orderly stop ends with
    // 0.
    EXPECT_EQ(killed->Wait(std::chrono::seconds(120)), 128) << killed->Output();
    // Cleared before the restart, as the environment is read at each start and the second server
    // would otherwise be given the same kill step.
    extra_env_.clear();
    auto server = StartInput();
    ASSERT_TRUE(WaitFor([&] { return Archived(folder).size() == 20u; })) << server->Output();
    // Comes after the wait for the archive because with no batches at all this condition would
    // hold at once.
    ASSERT_TRUE(WaitFor([&] {
      for (const auto& [name, row] : Batches())
        if (row.status != "created") return false;
      return true;
    })) << server->Output();
    server.reset();
    std::multiset<std::string> archived;
    // Cuts the three characters of "OK_", so "OK_f0_1.jpg" compares as "f0_1.jpg". Multisets are
    // used so that a file archived or imported twice shows up as a difference.
    for (const std::string& name : Archived(folder)) archived.insert(name.substr(3));
    EXPECT_EQ(archived, dropped);
    EXPECT_TRUE(std::filesystem::is_empty(Watched(folder)));
    expected.insert(dropped.begin(), dropped.end());
    std::multiset<std::string> in_batches;
    for (const auto& [name, row] : Batches())
      for (const std::string& source : Sources(name)) in_batches.insert(source);
    EXPECT_EQ(in_batches, expected);
  }
}

}  // namespace

// The TEST_P bodies above run only through this instantiation, which supplies their parameter.
CORE_INSTANTIATE_ENGINES(HotfolderTaskServerTest);
