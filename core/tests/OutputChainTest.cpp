// The output chain's own rules (task lists, instance names, format matching), components made
// by programmatic identifier from the machine's settings file, the chain's objects of a batch
// and its export with the job's tasks, and the shipped modules' configuration texts.

#include "BatchTestSupport.h"

#include <core/client/varn_client.h>
#include <core/output/ExportTasks.h>
#include <core/output/InstalledComponents.h>
#include <core/output/OutputComponentFactory.h>

#include <common/CSettingsFile.h>
#include <tests/outputplugins/TestOutputPlugins.h>

#include <cstdlib>

namespace {

// FinishList joins the chosen tokens with semicolons in one fixed order: script, empty, mark,
// delete exported, delete batch. The order matters to the export, where DELETEBATCH goes through
// only once EMPTYBATCH has removed the documents.
TEST(ExportTaskLists, TheFinishListKeepsItsOrderWhateverIsChosen) {
  using F = ExportTasks::Finish;
  // Each Finish is filled by position, so the flags follow the member order of the struct. The
  // second and fourth flags, for example, give "EMPTYBATCH;DELETEEXPORTEDDOCS". Reordering those
  // members would silently change what these rows mean.
  struct Case {
    F finish;
    const char* list;
  } cases[] = {
      {F{}, ""},
      {F{false, true, false, false, false}, "EMPTYBATCH"},
      {F{false, true, false, true, false}, "EMPTYBATCH;DELETEEXPORTEDDOCS"},
      {F{false, false, false, true, false}, "DELETEEXPORTEDDOCS"},
      {F{true, false, false, false, true}, "EXE_UI_VBSCRIPT;DELETEBATCH"},
      {F{true, true, true, true, true}, "EXE_UI_VBSCRIPT;EMPTYBATCH;MARKASEXPORTEDDOCS;DELETEEXPORTEDDOCS;DELETEBATCH"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportTasks::FinishList(c.finish), c.list);
  // The begin list has a single possible task, so one flag decides between that token and an empty
  // string.
  EXPECT_EQ(ExportTasks::BeginList(true), "EXE_UI_VBSCRIPT");
  EXPECT_EQ(ExportTasks::BeginList(false), "");
  // Reading is a substring test: a token inside a longer word counts.
  EXPECT_TRUE(ExportTasks::Has("XDELETEEXPORTEDDOCSX", ExportTasks::kDeleteExported));
  // The whole token must occur: sharing "BATCH" with DELETEBATCH is not enough.
  EXPECT_FALSE(ExportTasks::Has("EMPTYBATCH", ExportTasks::kDeleteBatch));
}

// LinkedName joins prefix, linking word and name with spaces, then appends underscores until the
// result is not among the names already taken.
TEST(LinkedComponents, InstanceNamesAndFormatMatching) {
  EXPECT_EQ(InstalledComponents::LinkedName("ScannedImageFormat", "a", "Carpeta", {}), "ScannedImageFormat a Carpeta");
  EXPECT_EQ(InstalledComponents::LinkedName("P", "to", "K", {"P to K"}), "P to K_");
  // Both "P a K" and "P a K_" are taken, so two underscores are needed. The longer name stands
  // first in the list, which shows that the search does not depend on the list's order.
  EXPECT_EQ(InstalledComponents::LinkedName("P", "a", "K", {"P a K_", "P a K", "x"}), "P a K__");
  // AcceptsAny wants one output format equal to one input format, compared with case. Lists split
  // at commas and a space after a comma stays in the entry, so "PDF, TIFF" offers " TIFF" and
  // misses "TIFF". Spaces at the very start of the list do no harm, as "  PDF" shows.
  struct Case {
    const char* outputs;
    const char* inputs;
    bool accepted;
  } cases[] = {
      {"PDF,TIFF", "TIFF", true}, {"PDF", "XML,PDF,TXT", true}, {"PDF, TIFF", "TIFF", false},
      {"PDF,TIFF", "pdf", false}, {"", "PDF", false},           {"  PDF", "PDF", true},
      {"PDF", "XML, PDF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outputs) + " / " + c.inputs);
    EXPECT_EQ(InstalledComponents::AcceptsAny(c.outputs, c.inputs), c.accepted);
  }
}

// A machine settings file holding the test components, for the test's process.
class MachineSettings {
 public:
  // The variable names the file before Register fills it, and any earlier value is overwritten.
  // The check is an EXPECT because a fatal ASSERT returns from its function, which a constructor
  // does not allow.
  explicit MachineSettings(const std::string& path) : path_(path) {
    setenv("VARN_MACHINE_SETTINGS", path_.c_str(), 1);
    EXPECT_TRUE(test_output_plugins::Register(path_, VARN_TEST_OUTPUT_PLUGIN));
  }
  // The variable is removed, not put back to an earlier value, so two instances must not overlap:
  // the first to go would take the setting from the other.
  ~MachineSettings() { unsetenv("VARN_MACHINE_SETTINGS"); }

 private:
  std::string path_;
};

class OutputComponentsTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(OutputComponentsTest, TheInstalledListComesFromTheMachineSettingsWithoutTheExcludedEntries) {
  MachineSettings machine(folder_.Path() + "/machine.ini");
  std::vector<std::string> converters, modules;
  // Key and ProgID are joined into one string, so a single comparison below checks names, classes
  // and order together.
  for (const auto& c : InstalledComponents::Converters()) converters.push_back(c.key + "=" + c.progid);
  for (const auto& m : InstalledComponents::Modules()) modules.push_back(m.key + "=" + m.progid);
  // The order is part of the expectation and is not plain byte order, which would put "Conversor
  // PDF" before "Conversor espaciado" because capitals sort first.
  EXPECT_EQ(converters,
            (std::vector<std::string>{"Conversor espaciado=VarnTest.ConvSpaced.1", "Conversor PDF=VarnTest.ConvPdf.1",
                                      "Conversor texto=VarnTest.ConvText.1"}));
  EXPECT_EQ(modules, (std::vector<std::string>{"Carpeta=VarnTest.OutFolder.1"}));
}

// The same ProgID is asked for twice, first with only the user's file registering it and then with
// the machine file in place, so the machine file is the one thing that turns refusal into success.
TEST_F(OutputComponentsTest, ComponentsAreMadeByProgIdFromTheMachineFileOnly) {
  const std::string user = folder_.Path() + "/user.ini";
  setenv("VARN_USER_SETTINGS", user.c_str(), 1);
  ASSERT_TRUE(test_output_plugins::Register(user, VARN_TEST_OUTPUT_PLUGIN));
  varn_client client;
  std::string error;
  // The kind is left empty here, so the ProgID alone selects the class.
  EXPECT_FALSE(OutputComponentFactory::CreateConverter(client, "", "VarnTest.ConvPdf.1", error))
      << "a class the user's file registers is not made";
  EXPECT_NE(error.find("not registered"), std::string::npos) << error;
  // Must come after the refusal above, since from here on the class is registered for the machine.
  MachineSettings machine(folder_.Path() + "/machine.ini");
  auto converter = OutputComponentFactory::CreateConverter(client, "", "VarnTest.ConvPdf.1", error);
  ASSERT_TRUE(converter) << error;
  EXPECT_EQ(converter->InputFormats(), "ScannedImageFormat");
  EXPECT_EQ(converter->OutputFormats(), "PDF,TIFF");
  EXPECT_FALSE(converter->Icon().empty());
  auto module = OutputComponentFactory::CreateModule(client, "", "VarnTest.OutFolder.1", error);
  ASSERT_TRUE(module) << error;
  EXPECT_EQ(module->GetParameter("qmv_module"), "test_out_folder");
  // This ProgID has just produced a converter, so the refusal comes from the interface asked for
  // and not from a missing registration.
  EXPECT_FALSE(OutputComponentFactory::CreateModule(client, "", "VarnTest.ConvPdf.1", error))
      << "a converter does not answer the output-module interface";
  EXPECT_FALSE(OutputComponentFactory::CreateModule(client, "", "Nobody.Installed.1", error));
  unsetenv("VARN_USER_SETTINGS");
}

class OutputBatchTest : public BatchTest {
 protected:
  // A skip or fatal failure in the base SetUp only returns from that function, hence the test
  // before going on. The machine settings come before the batch, whose three documents are what
  // the export cases count.
  void SetUp() override {
    BatchTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    machine_ = std::make_unique<MachineSettings>(folder_.Path() + "/machine.ini");
    CreateBatch("Lote 1", 3, 1);
  }
  // Loads the stored job, edits it and saves it through an object of its own, so a batch sees the
  // change only if it is loaded afterwards. A failed ASSERT leaves this helper but not the calling
  // test.
  void ChangeJob(const std::function<void(C_Varnex_Job&)>& change) {
    C_Varnex_Job job(*client_, 0);
    ASSERT_TRUE(job.Load(kJob, "", 0, 0));
    change(job);
    ASSERT_TRUE(job.Save(0));
  }
  // Held by pointer because it can be made only in SetUp; it stays null when the base fixture
  // skips.
  std::unique_ptr<MachineSettings> machine_;
};

TEST_P(OutputBatchTest, TheJobLinksComponentsAndTheBatchCachesThemRootFirst) {
  ChangeJob([](C_Varnex_Job& job) {
    std::string name = "PDF";
    EXPECT_EQ(job.AddConversionModule("ScannedImageFormat", "VarnTest.ConvPdf.1", name, nullptr), 1);
    EXPECT_EQ(job.AddOutputModule("PDF", "VarnTest.OutFolder.1", "Carpeta", nullptr), 1);
    // Adding makes the component first: an unknown ProgID returns 0, leaves the list at one module
    // and names the ProgID in the job's error text.
    EXPECT_EQ(job.AddOutputModule("PDF", "Nobody.Installed.1", "Nada", nullptr), 0);
    EXPECT_NE(job.GetModuleError().find("Nobody.Installed.1"), std::string::npos);
    EXPECT_EQ(job.output_modules.size(), 1u) << "a component that cannot be made is not linked";
    // Pushed straight into the list, past the check in AddOutputModule, so that the saved job
    // holds a link whose component cannot be made.
    job.output_modules.push_back({"Perdido", "Nobody.Installed.1", "PDF", "", true});
  });
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote 1", 0, 1, ""));
  EXPECT_EQ(batch.CacheOutModules(), 3);
  // One converter was linked but two are listed: the root format ScannedImageFormat has an entry
  // of its own, ahead of the PDF converter that reads from it.
  ASSERT_EQ(batch.GetOutConverters().size(), 2u);
  EXPECT_EQ(batch.GetOutConverters()[0].name, "ScannedImageFormat");
  EXPECT_EQ(batch.GetOutConverters()[1].name, "PDF");
  EXPECT_EQ(batch.GetOutConverters()[1].source, "ScannedImageFormat");
  ASSERT_EQ(batch.GetOutModules().size(), 1u);
  EXPECT_EQ(batch.GetOutModules()[0].source, "PDF");
  // The broken link ends up here under its instance name and does not stop the good module from
  // being cached.
  ASSERT_EQ(batch.GetOutModulesErrors().size(), 1u);
  EXPECT_NE(batch.GetOutModulesErrors()[0].find("Perdido"), std::string::npos);
  EXPECT_EQ(batch.GetJob()->ConversionModuleIsActive("PDF"), 1);
  EXPECT_EQ(batch.GetJob()->OutputModuleIsActive("Carpeta"), 1);
  EXPECT_EQ(batch.GetJob()->OutputModuleIsActive("Nadie"), 0);
  // Removal reports whether something was removed, so the second call for the same name gives 0.
  EXPECT_EQ(batch.GetJob()->ConversionModuleRemove("PDF"), 1);
  EXPECT_EQ(batch.GetJob()->ConversionModuleRemove("PDF"), 0);
}

TEST_P(OutputBatchTest, ExportBatchCarriesOutTheFinishTasksExceptInATestExport) {
  // The rows share one stored batch and their order counts: those that must still find three
  // documents come before those that delete them. DELETEBATCH alone is skipped while documents
  // remain; after EMPTYBATCH in the same list it is carried out.
  struct Case {
    const char* name;
    const char* finish;
    int test;
    int documents_after;
    bool marked_for_deletion;
    const char* report_line;
  } cases[] = {
      {"test export", "EMPTYBATCH;DELETEBATCH", 1, 3, false, "EMPTYBATCH not carried out in a test export"},
      {"script", "EXE_UI_VBSCRIPT", 0, 3, false, "EXE_UI_VBSCRIPT runs nothing"},
      {"delete batch with documents", "DELETEBATCH", 0, 3, false, "DELETEBATCH skipped"},
      {"delete exported documents", "MARKASEXPORTEDDOCS;DELETEEXPORTEDDOCS", 0, 0, false, "DELETEEXPORTEDDOCS done"},
      {"empty and delete", "EMPTYBATCH;DELETEBATCH", 0, 0, true, "DELETEBATCH done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeJob([&](C_Varnex_Job& job) {
      // The job is saved on each pass, so without this the modules of earlier passes would pile
      // up.
      job.output_modules.clear();
      job.AddOutputModule("", "VarnTest.OutFolder.1", "Carpeta", nullptr);
      job.task_OnExportBegin_cfg = "EXE_UI_VBSCRIPT";
      job.task_OnExportFinish_cfg = c.finish;
    });
    C_Varnex_Batch batch(*client_, 0, nullptr);
    ASSERT_TRUE(batch.Load(kJob, "Lote 1", 1, 1, ""));
    int calls = 0;
    // The callback captures nothing; the counter reaches it through the context pointer given to
    // ExportBatch.
    auto progress = [](void*, void* context, int, int, int, int, const std::string&) {
      ++*static_cast<int*>(context);
      return 1;
    };
    EXPECT_EQ(batch.ExportBatch(c.test, 0, progress, &calls, nullptr), 1);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(batch.GetDocumentCount(), c.documents_after);
    EXPECT_EQ(batch.IsMarkedForDeletion(), c.marked_for_deletion);
    const std::string report = ReadWholeFile(batch.GetExportReportPath());
    EXPECT_NE(report.find(c.report_line), std::string::npos) << report;
    EXPECT_NE(report.find("OnExportBegin: EXE_UI_VBSCRIPT runs nothing"), std::string::npos);
    // A test export must also leave the documents' status as it was before.
    if (c.test) {
      EXPECT_EQ(batch.GetFS().get_item(0)->get_FieldValue("doc_status"), "manual_index");
    }
  }
}

TEST_P(OutputBatchTest, ABatchWithErrorsIsRefusedWhenTheJobSaysSo) {
  for (int forbid : {1, 0}) {
    SCOPED_TRACE(forbid);
    ChangeJob([&](C_Varnex_Job& job) { job.batch_out_noclose_with_errors = forbid; });
    C_Varnex_Batch batch(*client_, 0, nullptr);
    ASSERT_TRUE(batch.Load(kJob, "Lote 1", 1, 1, ""));
    // The error is set on the loaded batch only and never saved here, so each pass has to set it
    // again after Load.
    batch.GetFS().get_item(2)->val_error = 1;
    // Refusal has its own result, 2, and comes before any report is written, so the report path
    // stays empty. With the rule off, the same batch exports with 1 and has a report.
    EXPECT_EQ(batch.ExportBatch(1, 0, nullptr, nullptr, nullptr), forbid ? 2 : 1);
    EXPECT_EQ(batch.GetExportReportPath().empty(), forbid == 1);
  }
}

// The texts that stored jobs and their peers hold: the parameters every output module has
// first, then the module's own, each in its place; an empty password stays empty.
TEST_P(OutputBatchTest, TheShippedModulesWriteTheirParametersInTheirStoredOrder) {
  const struct {
    const char* kind;
    const char* text;
  } cases[] = {
      {"varn_out_ftp",
       "<varn_component><p n=\"qmv_module\">varn_out_ftp</p><p n=\"name\"></p><p n=\"source\"></p>"
       "<p n=\"sourcefilters\">docstatus=any</p><p n=\"host\"></p><p n=\"port\">21</p><p n=\"pasive\">true</p>"
       "<p n=\"username\"></p><p n=\"password\"></p><p n=\"MainPath\"></p><p n=\"Dir\">%batch_name%</p>"
       "<p n=\"File\"></p><p n=\"Extension\"></p></varn_component>"},
      {"varn_out_mfiles",
       "<varn_component><p n=\"qmv_module\">varn_out_mfiles</p><p n=\"name\"></p><p n=\"source\"></p>"
       "<p n=\"sourcefilters\">docstatus=any</p><p n=\"host\"></p><p n=\"CredentialsType\">SpecificMFilesUser</p>"
       "<p n=\"username\"></p><p n=\"password\"></p><p n=\"domain\"></p><p n=\"ProtocolSequence\">ncacn_ip_tcp</p>"
       "<p n=\"Endpoint\">2266</p><p n=\"AllowAnonymousConnection\">false</p><p n=\"Vault\"></p>"
       "<p n=\"ObjectType\"></p><p n=\"ObjectClass\"></p><p n=\"AppsDocUpdate\">false</p><p n=\"AddToId\"></p>"
       "<p n=\"AppsExternalDB\">false</p><p n=\"IdOverwrite\"></p><p n=\"AddToIdDeletePrevious\">false</p>"
       "<p n=\"stopOnErrors\">true</p><p n=\"AppsDocUpload\">true</p><p n=\"SingleFile\">false</p>"
       "<p n=\"FileName\"></p><p n=\"internal_fieldsOrder_count\">0</p></varn_component>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string error;
    // Here the kind selects the module and the ProgID is empty, the reverse of the calls for the
    // test components.
    auto module = OutputComponentFactory::CreateModule(*client_, c.kind, "", error);
    ASSERT_TRUE(module) << error;
    // The whole text is compared, so a moved, renamed or added parameter fails. It has to run
    // before the SetParameter calls below, which change the name and source held in that text.
    EXPECT_EQ(module->GetConfiguration(), c.text);
    module->SetParameter("name", "Salida");
    module->SetParameter("source", "PDF");
    EXPECT_EQ(module->InstanceName(), "Salida");
    // The source set as a parameter is read back as "source_Name"; asking for "source" gives an
    // empty string even though the parameter is set.
    EXPECT_EQ(module->GetInformation("source_Name"), "PDF");
    EXPECT_EQ(module->GetInformation("source"), "");
  }
}

// Value-parameterised tests run only when instantiated; this gives the OutputBatchTest cases their
// parameters.
CORE_INSTANTIATE_ENGINES(OutputBatchTest);

}  // namespace
