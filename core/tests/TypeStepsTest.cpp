// The processing steps that classify a batch, on generated invoices and letters: triggers and
// their actions (PRETRIGGERS), splitting where a known type starts (TYPESPLIT), type
// detection with its confidence levels, master keys and learning (TYPEDETECT), what they
// record on the documents, and the documents a run over the whole batch leaves alone.
#include "BatchTestSupport.h"

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_masterkey_params.h>
#include <core/ocr/CBatch_processing.h>
#include <core/ocr/TypeDetection.h>

#include <tests/support/SyntheticDocuments.h>

#include <filesystem>
#include <map>
#include <regex>

namespace {

using synthetic::Layout;

class TypeStepsTest : public LoadedJobTest {
 protected:
  // A type of the job named after the layout, with a generated page of it (and its words)
  // as its sample.
  std::string SampleType(Layout layout) {
    synthetic::Generator generator({.dpi = 150, .seed = 100 + static_cast<unsigned>(layout)});
    const synthetic::Document document = generator.Make(layout);
    C_Varnex_Shared_Type type(*client_);
    type.name = synthetic::LayoutName(layout);
    EXPECT_TRUE(type.Save(*job_));
    const std::string id = varn_canonical_id(type.GetGuid());
    const std::string sample = job_->GetDocTypesDir() + "/" + id + ".png";
    EXPECT_TRUE(synthetic::WritePage(sample, document.pages.front()));
    EXPECT_TRUE(synthetic::WritePageWords(sample + ".html", document.pages.front()));
    types_[id] = layout;
    return id;
  }

  // A batch of the generated documents (all their pages in one document with `merged`), each
  // page with its words file; saved.
  C_Varnex_Batch& OpenBatch(const std::string& name, const synthetic::Batch& generated, bool merged) {
    batch_ = std::make_unique<C_Varnex_Batch>(*client_, 0, nullptr);
    EXPECT_TRUE(batch_->Load(kJob, name, 0, 0, "created"));
    std::filesystem::create_directories(folder_ / "input");
    int number = 0;
    for (const synthetic::Document& document : generated.documents) {
      if (!merged || number == 0) batch_->StartNewDoc();
      for (const synthetic::Page& page : document.pages) {
        const std::string image = (folder_ / "input" / ("page" + std::to_string(number++) + ".png")).string();
        EXPECT_TRUE(synthetic::WritePage(image, page));
        EXPECT_EQ(batch_->AddElementToJob(0, image, ""), 1);
      }
      if (!merged) batch_->EndLastDocument();
    }
    std::vector<const synthetic::Page*> pages = generated.Pages();
    varn_fs& fs = batch_->GetFS();
    size_t index = 0;
    for (int d = 0; d < fs.get_item_count(); ++d)
      for (int p = 0; p < fs.get_item(d)->get_item_count(); ++p)
        EXPECT_TRUE(synthetic::WritePageWords(fs.get_item(d)->get_item(p)->get_WordsFile(), *pages[index++]));
    EXPECT_TRUE(batch_->Save(""));
    return *batch_;
  }

  C_Varnex_Shared_OCR_Trigger* AddTrigger(const std::string& name, const std::string& text, const std::string& action) {
    C_Varnex_Shared_OCR_Trigger* trigger = batch_->GetJob()->AddTrigger(name);
    trigger->trigger_name = name;
    trigger->trigger_textexist = text;
    trigger->trigger_area = kTriggerAreaPage;
    trigger->trigger_action = action;
    return trigger;
  }

  void Process(const std::string& steps, const std::vector<varn_item*>* pages = nullptr) {
    CBatch_processing processing(*client_);
    ASSERT_TRUE(processing.process_batch(batch_.get(), pages, 1, steps));
    EXPECT_EQ(processing.result_status(), "processed");
  }

  // The layout of the type each document got ("" none), in order.
  std::vector<std::string> TypesOfDocuments() {
    std::vector<std::string> names;
    varn_fs& fs = batch_->GetFS();
    for (int d = 0; d < fs.get_item_count(); ++d) {
      const std::string id = varn_canonical_id(fs.get_item(d)->get_FieldValue("shared_type_id"));
      names.push_back(types_.count(id) ? synthetic::LayoutName(types_[id]) : id);
    }
    return names;
  }
  static std::vector<std::string> LayoutsOf(const synthetic::Batch& generated) {
    std::vector<std::string> names;
    for (const synthetic::Document& document : generated.documents)
      names.push_back(synthetic::LayoutName(document.layout));
    return names;
  }
  std::vector<int> PageCounts() {
    std::vector<int> counts;
    for (int d = 0; d < batch_->GetFS().get_item_count(); ++d)
      counts.push_back(batch_->GetFS().get_item(d)->get_item_count());
    return counts;
  }
  static std::vector<int> PageCountsOf(const synthetic::Batch& generated) {
    std::vector<int> counts;
    for (const synthetic::Document& document : generated.documents)
      counts.push_back(static_cast<int>(document.pages.size()));
    return counts;
  }
  void AllTypes() {
    for (Layout layout : synthetic::kLayouts) SampleType(layout);
  }

  std::map<std::string, Layout> types_;
};

// One run over a batch scanned as one document: split where each known type starts, each
// part typed, the job's trigger found where its text is, and all of it written to the files.
TEST_P(TypeStepsTest, ARunSplitsTypesAndRecordsTheBatch) {
  AllTypes();
  synthetic::Generator generator({.dpi = 150, .seed = 7});
  const synthetic::Batch generated = generator.MakeBatch(6);
  OpenBatch("Lote clasificar", generated, true);
  AddTrigger("REMITENTE", "NORTHWIND TRADING", "nothing");
  Process("PRETRIGGERS;TYPESPLIT;TYPEDETECT");

  EXPECT_EQ(PageCounts(), PageCountsOf(generated));
  EXPECT_EQ(TypesOfDocuments(), LayoutsOf(generated));
  ASSERT_TRUE(batch_->Save(""));
  ASSERT_TRUE(batch_->db_sync_batch());

  C_Varnex_Batch reloaded(*client_, 0, nullptr);
  batch_.reset();
  ASSERT_TRUE(reloaded.Load(kJob, "Lote clasificar", 0, 0, ""));
  const std::regex millimetres("[0-9]+\\.[0-9]{4}");
  for (int d = 0; d < reloaded.GetFS().get_item_count(); ++d) {
    varn_item* document = reloaded.GetFS().get_item(d);
    const bool sender = generated.documents[static_cast<size_t>(d)].layout == Layout::kInvoiceB;
    EXPECT_EQ(document->get_FieldValue("sys_processed_version"), "1");
    EXPECT_EQ(document->get_FieldValue("sys_forcedtype"), "0");
    EXPECT_GE(std::stoi(document->get_FieldValue("sys_type_confidence", "0")), 35);
    EXPECT_EQ(document->get_FieldValue("trigger_page_REMITENTE"), sender ? "0" : "");
    varn_item* first = document->get_item(0);
    EXPECT_EQ(first->get_FieldValue("trigger_stat_REMITENTE"), sender ? "1" : "0") << d;
    if (!sender) continue;
    EXPECT_TRUE(std::regex_match(first->get_FieldValue("trigger_tx_REMITENTE"), millimetres));
    EXPECT_TRUE(std::regex_match(first->get_FieldValue("trigger_ty_REMITENTE"), millimetres));
    EXPECT_EQ(first->get_FieldValue("trigger_condition_REMITENTE"), "text:NORTHWIND TRADING");
    EXPECT_FALSE(first->get_FieldValue("trigger_rect_REMITENTE").empty());
  }
}

// A run over the whole batch leaves documents processed with their type's current version;
// one sent back ("toreprocess"), one of a newer type version, or one chosen by its pages is
// processed again.
TEST_P(TypeStepsTest, UpToDateDocumentsAreNotProcessedAgain) {
  AllTypes();
  synthetic::Generator generator({.dpi = 150, .seed = 3, .letter_max_pages = 1});
  OpenBatch("Lote repetir", generator.MakeBatch(5), false);
  AddTrigger("MARCA", "Total", "nothing");
  Process("PRETRIGGERS;TYPEDETECT");
  varn_fs& fs = batch_->GetFS();
  auto mark_all = [&] {
    for (int d = 0; d < fs.get_item_count(); ++d)
      fs.get_item(d)->get_item(0)->set_FieldValue("trigger_stat_MARCA", "x", 0);
  };
  auto processed = [&] {
    std::vector<bool> again;
    for (int d = 0; d < fs.get_item_count(); ++d)
      again.push_back(fs.get_item(d)->get_item(0)->get_FieldValue("trigger_stat_MARCA") != "x");
    return again;
  };
  mark_all();
  Process("PRETRIGGERS;TYPEDETECT");
  EXPECT_EQ(processed(), std::vector<bool>(5, false));

  fs.get_item(1)->set_FieldValue("doc_status", "toreprocess", 0);
  std::vector<varn_item*> chosen{fs.get_item(3)->get_item(0)};
  Process("PRETRIGGERS", &chosen);
  Process("PRETRIGGERS");
  EXPECT_EQ(processed(), (std::vector<bool>{false, true, false, true, false}));

  mark_all();
  fs.get_item(1)->set_FieldValue("doc_status", "manual_index", 0);
  C_Varnex_Shared_Type type(*client_);
  ASSERT_TRUE(type.Load(*batch_->GetJob(), fs.get_item(4)->get_FieldValue("shared_type_id")));
  type.version = 2;
  ASSERT_TRUE(type.Save(*batch_->GetJob()));
  Process("PRETRIGGERS;TYPEDETECT");
  std::vector<bool> expected(5, false);
  for (int d = 0; d < 5; ++d) expected[d] = fs.get_item(d)->get_FieldValue("shared_type_id") == type.GetGuid();
  EXPECT_EQ(processed(), expected);
  EXPECT_EQ(fs.get_item(4)->get_FieldValue("sys_processed_version"), "2");
}

// "High level" types only what it is sure of; what it leaves goes to manual indexing when
// the job says so. A page like none of the types stays without one at every level.
TEST_P(TypeStepsTest, ConfidenceLevelsLeaveUnsureDocumentsWithoutAType) {
  SampleType(Layout::kInvoiceA);
  SampleType(Layout::kInvoiceB);
  SampleType(Layout::kInvoiceC);
  synthetic::Generator generator({.dpi = 150, .seed = 21, .letter_max_pages = 1});
  const synthetic::Batch generated = generator.MakeBatch(8);
  OpenBatch("Lote confianza", generated, false);
  C_Varnex_Job& job = *batch_->GetJob();
  job.job_types_confidence = TypeDetectionOptions::kHigh;
  job.job_set_tomanualindex_after_typedetect = "1";
  Process("TYPEDETECT");
  const std::vector<std::string> typed = TypesOfDocuments();
  for (size_t d = 0; d < typed.size(); ++d) {
    varn_item* document = batch_->GetFS().get_item(static_cast<int>(d));
    if (synthetic::IsInvoice(generated.documents[d].layout)) {
      EXPECT_TRUE(typed[d].empty() || typed[d] == synthetic::LayoutName(generated.documents[d].layout)) << d;
    } else {
      EXPECT_EQ(typed[d], "") << d;
    }
    if (typed[d].empty()) EXPECT_EQ(document->get_FieldValue("doc_status"), "manual_index") << d;
  }
}

// With learning on, a layout like no type becomes a type of its own in the job's new-type
// status, and the next document of that layout is recognised as it.
TEST_P(TypeStepsTest, LearningMakesATypeThatTheNextDocumentMatches) {
  SampleType(Layout::kInvoiceA);
  SampleType(Layout::kInvoiceC);
  synthetic::Generator generator({.dpi = 150, .seed = 5, .letter_max_pages = 1});
  synthetic::Batch generated;
  for (Layout layout : {Layout::kLetterB, Layout::kInvoiceA, Layout::kLetterB})
    generated.documents.push_back(generator.Make(layout));
  OpenBatch("Lote aprender", generated, false);
  C_Varnex_Job& job = *batch_->GetJob();
  job.learn_new_types = 1;
  job.job_types_onnewtype_status = "configured";
  Process("TYPEDETECT");
  const std::vector<std::string> typed = TypesOfDocuments();
  ASSERT_EQ(typed.size(), 3u);
  EXPECT_EQ(typed[1], "Invoice A");
  EXPECT_FALSE(typed[0].empty());
  EXPECT_EQ(typed[0], typed[2]) << "the second letter matches the type the first one made";
  C_Varnex_Shared_Type learned(*client_);
  ASSERT_TRUE(learned.Load(job, batch_->GetFS().get_item(0)->get_FieldValue("shared_type_id")));
  EXPECT_EQ(learned.db_GetStatus(), "configured");
  EXPECT_TRUE(std::filesystem::exists(learned.GetThumbNailOR(job) + ".html")) << "the sample keeps its words";
  EXPECT_EQ(job.types.size(), 3u);
}

// Master-key mode: no key sends the document to the job's status for it; a key's only
// linked type is taken with "link to existing"; a key with several linked types picks the
// best match among them.
TEST_P(TypeStepsTest, MasterKeyModeChoosesAmongTheKeysTypes) {
  const std::string a = SampleType(Layout::kInvoiceA), b = SampleType(Layout::kInvoiceB);
  const std::string c = SampleType(Layout::kInvoiceC);
  synthetic::Generator generator({.dpi = 150, .seed = 9});
  synthetic::Batch generated;
  for (Layout layout : {Layout::kInvoiceA, Layout::kInvoiceA, Layout::kInvoiceC})
    generated.documents.push_back(generator.Make(layout));
  OpenBatch("Lote claves", generated, false);
  C_Varnex_Job& job = *batch_->GetJob();
  ASSERT_TRUE(job.type_detection_filter_add(b, "ZZ1", -1));  // the one type of ZZ1: not alike
  ASSERT_TRUE(job.type_detection_filter_add(a, "ZZ2", -1));
  ASSERT_TRUE(job.type_detection_filter_add(c, "ZZ2", -1));
  job.job_documentTypeMASTERKEYMODE = 1;
  job.job_documentTypeLinkToExistingOne = 1;
  job.job_masterkey_onnotdetected = "toconfigure";
  varn_fs& fs = batch_->GetFS();
  batch_->SetUserFieldValue(fs.get_item(1), "Codigo", "ZZ1");
  batch_->SetUserFieldValue(fs.get_item(2), "Codigo", "ZZ2");
  varn_masterkey_params params(*client_, job);
  ASSERT_TRUE(params.set_key_value("ZZ2", "MKV", "20261227101500"));
  Process("TYPEDETECT");
  EXPECT_EQ(TypesOfDocuments(), (std::vector<std::string>{"", "Invoice B", "Invoice C"}));
  EXPECT_EQ(fs.get_item(0)->get_FieldValue("doc_status"), "toconfigure");
  EXPECT_EQ(fs.get_item(1)->get_FieldValue("sys_forcedtype"), "5");
  EXPECT_EQ(fs.get_item(2)->get_FieldValue("sys_forcedtype"), "0");
  EXPECT_EQ(fs.get_item(2)->get_FieldValue("sysval_MKV"), "20261227101500");
}

// The actions of triggers found before the type: split, flag a page, delete a page, force
// a type; a trigger whose expression cannot run is reported on the page and the pass goes on.
TEST_P(TypeStepsTest, TriggerActionsChangeTheBatchAsTheyAreSet) {
  const std::string letter = SampleType(Layout::kLetterA);
  SampleType(Layout::kInvoiceA);
  synthetic::Generator generator({.dpi = 150, .seed = 13, .letter_max_pages = 2});
  synthetic::Batch generated;
  for (Layout layout : {Layout::kInvoiceA, Layout::kLetterA, Layout::kInvoiceB, Layout::kInvoiceC})
    generated.documents.push_back(generator.Make(layout));
  OpenBatch("Lote acciones", generated, true);
  AddTrigger("PARTIR", "invoice", "splitfirstpage")->trigger_wordstart = "true";
  AddTrigger("FIRMA", "Yours sincerely", "flagpage");
  AddTrigger("BORRAR", "Thank you for your business", "deletepage");
  C_Varnex_Shared_OCR_Trigger* force = AddTrigger("CARTA", "HARBOUR LEGAL", "nothing");
  force->trigger_doctype_owned = 1;
  force->trigger_doctype_guid = letter;
  force->trigger_forcetype = "true";
  force->trigger_forcetype_guid = letter;
  AddTrigger("MALA", "", "nothing")->trigger_regexpexist = "([0-9]";
  AddTrigger("PARTIR_CARTA", "Dear", "splitfirstpage");
  Process("PRETRIGGERS;TYPEDETECT");

  varn_fs& fs = batch_->GetFS();
  const int letter_pages = static_cast<int>(generated.documents[1].pages.size());
  EXPECT_EQ(PageCounts(), (std::vector<int>{1, letter_pages, 1})) << "the invoice B page is deleted";
  varn_item* letter_document = fs.get_item(1);
  EXPECT_EQ(letter_document->get_FieldValue("sys_forcedtype"), "3");
  EXPECT_EQ(varn_canonical_id(letter_document->get_FieldValue("shared_type_id")), letter);
  EXPECT_EQ(letter_document->get_item(letter_pages - 1)->get_FieldValue("sysval_flagged"), "1");
  EXPECT_EQ(fs.get_item(0)->get_item(0)->get_FieldValue("sysval_flagged"), "");
  const std::string bad = fs.get_item(0)->get_item(0)->get_FieldValue("trigger_condition_MALA");
  EXPECT_EQ(bad.rfind("error:", 0), 0u) << bad;
  EXPECT_EQ(fs.get_item(0)->get_item(0)->get_FieldValue("trigger_stat_MALA"), "0");
}

CORE_INSTANTIATE_ENGINES(TypeStepsTest);

}  // namespace
