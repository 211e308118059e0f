/*
 * Checks field and document validation, the document states that follow from it, and whether
 * memory, database row and batch folder agree on them. The fixture loads a batch of two one-page
 * documents; most tests change the first one through batch_ and then compare its properties with
 * the row read by StoredState. Where the folder matters, a second client loads the batch afresh.
 * The expected messages and value formats are Spanish, as in the job the base fixture saves.
 */
#include "BatchTestSupport.h"

#include <core/batch/qmk_doc.h>
#include <core/db/qmk_recordset.h>
#include <core/job/qmk_job.h>

namespace {

class BatchValidationTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    // The first document becomes document_; the second stays without field values, so its required
    // "Fecha" is missing.
    CreateBatch("Lote validar", 2, 1);
    batch_ = std::make_unique<C_Varnex_Batch>(*client_, 0, nullptr);
    ASSERT_TRUE(batch_->Load(kJob, "Lote validar", 0, 0, ""));
    // Points into batch_'s tree, so it may be used only while batch_ lives.
    document_ = batch_->GetFS().get_item(0);
  }
  void TearDown() override {
    batch_.reset();  // before the client it uses
    BatchTest::TearDown();
  }
  // A document whose every field is valid.
  void FillValid(varn_item* document) {
    // Dates are day/month/year; amounts take a dot between thousands and a comma before the
    // decimals.
    for (auto [field, value] : {std::pair{"Fecha", "31/12/2024"},
                                {"Importe", "1.234,56"},
                                {"Unidades", "12"},
                                {"Pagada", "Si"},
                                {"Codigo", "AB123"}})
      batch_->SetUserFieldValue(document, field, value, 0, 0);
  }
  // Asks the database rather than the tree, so a test can tell a state that reached the row from
  // one that is only in memory. A document without a row gives "(none)", which differs from every
  // real state.
  std::string StoredState(varn_item* document) {
    qmk_recordset rs(*client_);
    rs.add_param_id("id", document->get_guid());
    EXPECT_TRUE(rs.do_select("SELECT doc_status FROM qmv_doc_status WHERE id_doc = :id"));
    return rs.is_eof() ? "(none)" : rs.get_val_string("doc_status");
  }

  std::unique_ptr<C_Varnex_Batch> batch_;
  varn_item* document_ = nullptr;
};

TEST_P(BatchValidationTest, EachFieldTypeWritesItsValidationProperties) {
  // An empty "Fecha" fails because the job marks it required, while an empty "Importe" passes.
  // February tests the calendar and not just the pattern: 2024 is a leap year, so the 29th is
  // valid and the 31st is not.
  struct Case {
    const char* field;
    const char* value;
    const char* valid;
    const char* message;
  } cases[] = {
      {"Fecha", "", "0", "El campo es obligatorio"},
      {"Fecha", "31/02/2024", "0", "La fecha no es válida"},
      {"Fecha", "29/02/2024", "1", ""},
      {"Importe", "12,5", "1", ""},
      {"Importe", "-1.000,00", "1", ""},
      {"Importe", "12,", "0", "El importe no es válido"},
      {"Importe", "doce", "0", "El importe no es válido"},
      {"Importe", "", "1", ""},
      {"Unidades", "7", "1", ""},
      {"Unidades", "7,5", "0", "El número no es válido"},
      {"Pagada", "No", "1", ""},
      {"Pagada", "Quizás", "0", "Valor no permitido"},
      {"Codigo", "AB12", "1", ""},
      {"Codigo", "ab12", "0", "El valor no cumple el formato del campo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "='" + c.value + "'");
    // Refilling all fields clears the bad value of the previous case, so only the field under test
    // can fail and the check of the whole document must give the same answer as the check of that
    // field.
    FillValid(document_);
    batch_->SetUserFieldValue(document_, c.field, c.value, 0, 0);
    // With a field name, one field is checked and its result goes to "sysval_" and "sysval_txt_"
    // plus that name.
    EXPECT_EQ(batch_->Validate_Item(document_, c.field, 0, 0, 0), c.valid[0] == '1');
    EXPECT_EQ(document_->get_FieldValue("sysval_" + std::string(c.field)), c.valid);
    EXPECT_EQ(document_->get_FieldValue("sysval_txt_" + std::string(c.field)), c.message);
    // An empty field name checks the whole document, which also sets val_error and an info text
    // such as "Unidades: El número no es válido".
    EXPECT_EQ(batch_->Validate_Item(document_, "", 0, 0, 0), c.valid[0] == '1');
    EXPECT_EQ(document_->val_error, c.valid[0] == '1' ? 0 : 1);
    EXPECT_EQ(document_->get_ValStateInfo(), c.valid[0] == '1' ? "" : std::string(c.field) + ": " + c.message);
  }
}

// Validating a document makes it "user_indexed" only when it is valid, unless the job lets
// documents with errors through; setting it back gives "manual_index". The row follows.
TEST_P(BatchValidationTest, ValidationAndManualIndexSetTheDocumentStates) {
  varn_item* other = batch_->GetFS().get_item(1);
  FillValid(document_);
  EXPECT_TRUE(qmk_doc::qmvdoc_validatedocument(*client_, batch_.get(), document_));
  EXPECT_EQ(document_->get_FieldValue("doc_status"), "user_indexed");
  EXPECT_EQ(StoredState(document_), "user_indexed");

  EXPECT_FALSE(qmk_doc::qmvdoc_validatedocument(*client_, batch_.get(), other));
  EXPECT_EQ(other->get_FieldValue("doc_status"), "manual_index");
  EXPECT_EQ(other->get_FieldValue("sysval_Fecha"), "0");
  // The job parameter takes effect at the next validation, without loading the batch again. It
  // changes only the outcome: the document still counts as being in error.
  ASSERT_TRUE(qmk_job::set_param(*client_, kJob, "index_allows_validate_error_docs", "1"));
  EXPECT_TRUE(qmk_doc::qmvdoc_validatedocument(*client_, batch_.get(), other));
  EXPECT_EQ(other->get_FieldValue("doc_status"), "user_indexed");
  EXPECT_EQ(other->val_error, 1);

  EXPECT_TRUE(qmk_doc::qmvdoc_tomanualindex(*client_, batch_.get(), document_));
  EXPECT_EQ(document_->get_FieldValue("doc_status"), "manual_index");
  EXPECT_EQ(StoredState(document_), "manual_index");

  // By now document_ is back in "manual_index" and the other one is "user_indexed" with its error,
  // so each state counts one and the batch has one error.
  std::map<std::string, int> counts;
  batch_->UpdateCounters(counts);
  EXPECT_EQ(counts["manual_index"], 1);
  EXPECT_EQ(counts["user_indexed"], 1);
  EXPECT_EQ(batch_->batch_errors(), 1);
}

// A crash right after a validation loses nothing: the batch's folder, read by another client
// as a restarted server would, holds the document's state and values once its row names the
// state; setting it back to manual indexing reaches the folder the same way.
TEST_P(BatchValidationTest, TheFolderHoldsTheValidatedStateAndValuesBeforeTheRow) {
  FillValid(document_);
  // Differs from the value FillValid wrote, so the folder must hold the latest edit to pass.
  batch_->SetUserFieldValue(document_, "Codigo", "ZX987", 0, 0);
  // Each call opens a new client and loads the batch again, so nothing held in batch_'s memory can
  // make the check pass. State and value come back joined, as in "user_indexed|ZX987", and one
  // comparison covers both.
  const auto folder_state = [&](const char* field) {
    auto reader = NewBatchClient();
    C_Varnex_Batch copy(*reader, 0, nullptr);
    EXPECT_TRUE(copy.Load(kJob, "Lote validar", 1, 0, "")) << copy.GetLastErrorText();
    varn_item* document = copy.GetFS().get_item(0);
    std::string value;
    copy.GetUserFieldValue(document, field, value, "");
    return document->get_FieldValue("doc_status") + "|" + value;
  };
  ASSERT_EQ(qmk_doc::qmvdoc_validate(*client_, batch_.get(), document_), qmk_doc::Validation::validated);
  EXPECT_EQ(StoredState(document_), "user_indexed");
  EXPECT_EQ(folder_state("Codigo"), "user_indexed|ZX987");
  ASSERT_TRUE(qmk_doc::qmvdoc_tomanualindex(*client_, batch_.get(), document_));
  EXPECT_EQ(folder_state("Codigo"), "manual_index|ZX987");
}

// A batch that cannot be saved (another client took it over) validates nothing: the document
// keeps its state, in memory and in its row, and the batch says why.
TEST_P(BatchValidationTest, ABatchThatCannotBeSavedKeepsTheDocumentAsItWas) {
  FillValid(document_);
  // Kept for comparison: a failed save must leave this state in place or put it back.
  const std::string before = document_->get_FieldValue("doc_status");
  qmk_recordset rs(*client_);
  // Without its lock row the batch no longer belongs to batch_, as after a takeover. A negative
  // result means the statement failed.
  ASSERT_GE(rs.do_execute("DELETE FROM qmv_batch_locks"), 0) << rs.last_error();
  EXPECT_EQ(qmk_doc::qmvdoc_validate(*client_, batch_.get(), document_), qmk_doc::Validation::not_saved);
  EXPECT_EQ(document_->get_FieldValue("doc_status"), before);
  EXPECT_NE(StoredState(document_), "user_indexed");
  EXPECT_NE(batch_->GetLastErrorText(), "");
}

TEST_P(BatchValidationTest, VisibleWhenConditionsOnDocumentValues) {
  batch_->SetUserFieldValue(document_, "Pagada", "Si", 0, 0);
  batch_->SetUserFieldValue(document_, "Codigo", "AB1", 0, 0);
  // A bare name holds when the field has a value: "Codigo" is "AB1", "Importe" was never set.
  // "Importe=" compares with empty text and so holds, an empty condition holds as well, and "&&"
  // needs both sides.
  struct Case {
    const char* condition;
    bool holds;
  } cases[] = {
      {"", true},
      {"Pagada=Si", true},
      {"Pagada = No", false},
      {"Pagada!=No", true},
      {"Codigo", true},
      {"Importe", false},
      {"Importe=", true},
      {"Pagada=Si && Codigo=AB1", true},
      {"Pagada=Si && Codigo!=AB1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition);
    EXPECT_EQ(batch_->xsd_Check_Field_Condition(document_, c.condition), c.holds);
  }
}

// An ignored document is never in error.
TEST_P(BatchValidationTest, IgnoredDocumentsPass) {
  // The document has no "Fecha", so without the flag this validation would fail.
  document_->set_FieldValue("sysval_flagged", "1", 0);
  EXPECT_TRUE(batch_->Validate_Item(document_, "", 0, 0, 0));
  EXPECT_EQ(document_->val_error, 0);
}

// A type's review or configuration status reaches the unfinished documents of that type (and
// their rows); "configured" sends the documents that waited for it to be read again.
TEST_P(BatchValidationTest, TypeStatusReachesTheUnfinishedDocumentsOfTheType) {
  CreateBatch("Lote tipos", 4, 1);
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote tipos", 0, 0, ""));
  varn_fs& tree = batch.GetFS();
  // The first three are one type written with and without braces and in both letter cases, which
  // must all match; the fourth is another type.
  const char* types[] = {"{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}", "1b4e28ba-2fa1-11d2-883f-0016d3cca427",
                         "{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}", "{2C5F39CB-3FB2-22E3-994F-0027E4DDB538}"};
  const std::string type = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
  for (int d = 0; d < 4; ++d) tree.get_item(d)->set_FieldValue("shared_type_id", types[d], 0);
  tree.get_item(2)->set_FieldValue("doc_status", "user_indexed", 0);

  // Three documents have the type, but the third is already "user_indexed" and is left alone, so
  // two change.
  EXPECT_EQ(batch.db_set_documenttype_status(type, "toreview"), 2);
  const char* reviewed[] = {"toreview", "toreview", "user_indexed", "manual_index"};
  for (int d = 0; d < 4; ++d) EXPECT_EQ(tree.get_item(d)->get_FieldValue("doc_status"), reviewed[d]) << d;
  EXPECT_EQ(StoredState(tree.get_item(1)), "toreview");
  EXPECT_EQ(StoredState(tree.get_item(3)), "manual_index");

  EXPECT_EQ(batch.db_set_documenttype_status("{" + type + "}", "configured"), 2);
  EXPECT_EQ(tree.get_item(0)->get_FieldValue("doc_status"), "toreprocess");
  EXPECT_EQ(StoredState(tree.get_item(0)), "toreprocess");
  // The two documents are now "toreprocess" and no longer wait for the type, so a repeat changes
  // none. An unknown status changes none either.
  EXPECT_EQ(batch.db_set_documenttype_status(type, "configured"), 0);
  EXPECT_EQ(batch.db_set_documenttype_status(type, "nonsense"), 0);

  // Left to index: every document not validated, indexed by the system or exported.
  std::map<std::string, int> counts;
  // The states are two "toreprocess", one "user_indexed" and one "manual_index", which leaves
  // three to index. The figure is refreshed by UpdateCounters, so it is called again after the
  // next change.
  batch.UpdateCounters(counts);
  EXPECT_EQ(batch.batch_toindex(), 3);
  tree.get_item(3)->set_FieldValue("doc_status", "system_indexed", 0);
  batch.UpdateCounters(counts);
  EXPECT_EQ(batch.batch_toindex(), 2);
}

CORE_INSTANTIATE_ENGINES(BatchValidationTest);

}  // namespace
