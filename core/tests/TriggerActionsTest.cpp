// What the trigger actions of "PRETRIGGERS" and "TYPEDETECT" do to a batch: where each split
// action cuts a document scanned as one, the actions of a type's own triggers once the type is
// known, and the scripts of "vbscript" triggers, before the type and after it, with their
// errors left on the document.
#include "BatchTestSupport.h"

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/ocr/CBatch_processing.h>
#include <core/ocr/TriggerActions.h>

#include <tests/support/SyntheticDocuments.h>

#include <filesystem>

namespace {

class TriggerActionsTest : public LoadedJobTest {
 protected:
  // One document whose pages each hold one word ("" a page with only "Total"); saved.
  void OpenBatch(const std::string& name, const std::vector<std::string>& words) {
    batch_ = std::make_unique<C_Varnex_Batch>(*client_, 0, nullptr);
    ASSERT_TRUE(batch_->Load(kJob, name, 0, 0, "created"));
    std::filesystem::create_directories(folder_ / "input");
    batch_->StartNewDoc();
    std::vector<synthetic::Page> pages;
    for (size_t i = 0; i < words.size(); ++i) {
      synthetic::Page page;
      page.image = cv::Mat(400, 300, CV_8UC1, cv::Scalar(255));
      page.words.push_back({words[i].empty() ? "Total" : words[i], cv::Rect(30, 40, 120, 20)});
      const std::string image = (folder_ / "input" / ("page" + std::to_string(i) + ".png")).string();
      ASSERT_TRUE(synthetic::WritePage(image, page));
      ASSERT_EQ(batch_->AddElementToJob(0, image, ""), 1);
      pages.push_back(page);
    }
    batch_->EndLastDocument();
    varn_item* document = batch_->GetFS().get_item(0);
    for (size_t i = 0; i < pages.size(); ++i)
      ASSERT_TRUE(synthetic::WritePageWords(document->get_item(static_cast<int>(i))->get_WordsFile(), pages[i]));
    ASSERT_TRUE(batch_->Save(""));
  }

  // A trigger of the job looking for customer codes ("CLIENTE-A") on the whole page.
  C_Varnex_Shared_OCR_Trigger* AddTrigger(const std::string& name, const std::string& regexp,
                                          const std::string& action) {
    C_Varnex_Shared_OCR_Trigger* trigger = batch_->GetJob()->AddTrigger(name);
    trigger->trigger_name = name;
    trigger->trigger_regexpexist = regexp;
    trigger->trigger_area = kTriggerAreaPage;
    trigger->trigger_action = action;
    return trigger;
  }

  void Process(const std::string& steps) {
    CBatch_processing processing(*client_);
    ASSERT_TRUE(processing.process_batch(batch_.get(), nullptr, 1, steps));
    EXPECT_EQ(processing.result_status(), "processed");
  }

  std::vector<int> PageCounts() {
    std::vector<int> counts;
    for (int d = 0; d < batch_->GetFS().get_item_count(); ++d)
      counts.push_back(batch_->GetFS().get_item(d)->get_item_count());
    return counts;
  }
  varn_item* Document(int index) { return batch_->GetFS().get_item(index); }

  // Pages 2-3 of customer A, 5-6 of B, 8 of C; pages 1, 4 and 7 without a code.
  const std::vector<std::string> listing_ = {"",          "CLIENTE-A", "CLIENTE-A", "",
                                             "CLIENTE-B", "CLIENTE-B", "",          "CLIENTE-C"};
};

TEST_P(TriggerActionsTest, EachSplitActionCutsWhereItsPagesSay) {
  const struct {
    const char* action;
    std::vector<int> counts;
  } cases[] = {
      {"splitfirstpage", {1, 1, 2, 1, 2, 1}},
      {"splitlastpage", {2, 1, 2, 1, 2}},
      {"splitwhentriggerchangefirstpage", {4, 3, 1}},
      // At each change the page found before it ended its document.
      {"splitwhentriggerchangelastpage", {3, 3, 2}},
      // A listing: the pages before the first customer, then one document a customer.
      {"reportsplit", {1, 3, 3, 1}},
      {"nothing", {8}},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    OpenBatch("Lote partir " + std::to_string(run++), listing_);
    AddTrigger("CLIENTE", "CLIENTE-[A-Z]", c.action);
    Process("PRETRIGGERS");
    EXPECT_EQ(PageCounts(), c.counts);
    batch_->GetJob()->triggers.clear();
  }
}

// A script runs once on each document its trigger was found in, after the split, and sees
// that document; a failing script is recorded on its document and the pass goes on.
TEST_P(TriggerActionsTest, ScriptTriggersRunOnTheDocumentsTheyAreFoundIn) {
  OpenBatch("Lote scripts", listing_);
  AddTrigger("CLIENTE", "CLIENTE-[A-Z]", "reportsplit");
  AddTrigger("PAGO", "CLIENTE-B", "vbscript")->properties[TriggerActions::kScriptSetting] =
      "fields.Unidades = tostring(document:property('trigger_page_PAGO') + 1); "
      "document:set_property('runs', (document:property('runs') or '') .. 'x')";
  AddTrigger("FALLA", "CLIENTE-C", "vbscript")->properties[TriggerActions::kScriptSetting] = "error('sin cuenta')";
  AddTrigger("VACIO", "CLIENTE-A", "vbscript");  // no script: traced, nothing else
  Process("PRETRIGGERS");

  ASSERT_EQ(PageCounts(), (std::vector<int>{1, 3, 3, 1}));
  EXPECT_EQ(Document(2)->get_FieldValue("Unidades"), "1") << "CLIENTE-B is on the part's first page";
  EXPECT_EQ(Document(2)->get_FieldValue("runs"), "x");
  for (int d : {0, 1, 3}) EXPECT_EQ(Document(d)->get_FieldValue("runs", "(none)"), "(none)") << d;
  const std::string error = Document(3)->get_FieldValue("trigger_script_error_FALLA");
  EXPECT_NE(error.find("sin cuenta"), std::string::npos) << error;
  EXPECT_EQ(Document(2)->get_FieldValue("trigger_script_error_FALLA", "(none)"), "(none)");
  EXPECT_EQ(Document(1)->get_FieldValue("trigger_script_error_VACIO", "(none)"), "(none)");

  // Saved with the batch, and cleared once the script runs.
  ASSERT_TRUE(batch_->Save(""));
  batch_->GetJob()->FindTrigger("FALLA", nullptr, nullptr)->properties[TriggerActions::kScriptSetting] =
      "local ok = true";
  Process("PRETRIGGERS");
  EXPECT_EQ(Document(3)->get_FieldValue("trigger_script_error_FALLA", "(none)"), "(none)");
}

// A trigger the document's type owns runs its script once the type is known.
TEST_P(TriggerActionsTest, TypeTriggersRunTheirScriptsAfterTheType) {
  OpenBatch("Lote tipo", {"CLIENTE-A", ""});
  C_Varnex_Shared_Type type(*client_);
  type.name = "Extracto";
  ASSERT_TRUE(type.Save(*job_));
  Document(0)->set_FieldValue("shared_type_id", type.GetGuid(), 0);
  C_Varnex_Shared_OCR_Trigger* owned = AddTrigger("PROPIO", "CLIENTE-A", "vbscript");
  owned->trigger_doctype_owned = 1;
  owned->trigger_doctype_guid = type.GetGuid();
  owned->properties[TriggerActions::kScriptSetting] = "fields.Codigo = 'EX' .. batch:document_count()";

  Process("PRETRIGGERS");
  EXPECT_EQ(Document(0)->get_FieldValue("Codigo"), "") << "not before the type";
  Process("TYPEDETECT");
  EXPECT_EQ(Document(0)->get_FieldValue("Codigo"), "EX1");
  EXPECT_EQ(Document(0)->get_item(0)->get_FieldValue("trigger_stat_PROPIO"), "1");
}

// The split, flag and delete actions of a type's own triggers act once the document has that
// type, as the job's act before it; the parts split off have no type yet and are typed in turn.
TEST_P(TriggerActionsTest, TypeTriggersActAfterTheType) {
  const struct {
    const char* action;
    std::vector<int> counts;  // after "PRETRIGGERS" nothing changed: {8}
    int flagged_pages;
    bool flagged_document;
  } cases[] = {
      {"splitfirstpage", {1, 1, 2, 1, 2, 1}, 0, false},
      {"reportsplit", {1, 3, 3, 1}, 0, false},
      {"flagpage", {8}, 5, false},
      {"flagdocument", {8}, 0, true},
      {"deletepage", {3}, 0, false},
      {"deletedocument", {}, 0, false},
  };
  C_Varnex_Shared_Type type(*client_);
  type.name = "Listado";
  ASSERT_TRUE(type.Save(*job_));
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    OpenBatch("Lote tipo actua " + std::to_string(run++), listing_);
    batch_->GetJob()->job_set_tomanualindex_after_typedetect = "1";
    Document(0)->set_FieldValue("shared_type_id", type.GetGuid(), 0);
    C_Varnex_Shared_OCR_Trigger* owned = AddTrigger("CLIENTE", "CLIENTE-[A-Z]", c.action);
    owned->trigger_doctype_owned = 1;
    owned->trigger_doctype_guid = type.GetGuid();

    Process("PRETRIGGERS");
    EXPECT_EQ(PageCounts(), std::vector<int>{8}) << "not before the type";
    Process("TYPEDETECT");
    EXPECT_EQ(PageCounts(), c.counts);
    int flagged = 0;
    for (int d = 0; d < batch_->GetFS().get_item_count(); ++d)
      for (int p = 0; p < Document(d)->get_item_count(); ++p)
        flagged += Document(d)->get_item(p)->get_FieldValue("sysval_flagged") == "1" ? 1 : 0;
    EXPECT_EQ(flagged, c.flagged_pages);
    if (!c.counts.empty()) {
      EXPECT_EQ(Document(0)->get_FieldValue("sysval_flagged") == "1", c.flagged_document);
      EXPECT_EQ(Document(0)->get_FieldValue("shared_type_id"), type.GetGuid());
    }
    // The parts split off were typed in turn: no type is like them, so they wait for a person.
    for (int d = 1; d < batch_->GetFS().get_item_count(); ++d) {
      EXPECT_EQ(Document(d)->get_FieldValue("shared_type_id"), "") << d;
      EXPECT_EQ(Document(d)->get_FieldValue("doc_status"), "manual_index") << d;
    }
    batch_->GetJob()->triggers.clear();
  }
}

CORE_INSTANTIATE_ENGINES(TriggerActionsTest);

}  // namespace
