/*
 * Runs short script sources against a loaded batch of two documents and reads the outcome back
 * from the first document's fields. SetUp builds and loads the batch, Run wraps it in script
 * objects for one call, and the tests compare Run's error text with an empty string before they
 * look at a field.
 */
#include "BatchTestSupport.h"

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/script/CScripter.h>
#include <core/script/varn_script_batch.h>
#include <core/script/varn_script_document.h>

namespace {

// Scripts run on a real batch of two documents through the batch's script objects.
class ScriptObjectsTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    CreateBatch("Lote scripts", 2, 1);
    batch_ = std::make_unique<C_Varnex_Batch>(*client_, 0, nullptr);
    ASSERT_TRUE(batch_->Load(kJob, "Lote scripts", 0, 0, ""));
    first_ = batch_->GetFS().get_item(0);
    // Gives the first case its input: "AB1" with '7' appended must read "AB17".
    batch_->SetUserFieldValue(first_, "Codigo", "AB1", 0, 0);
  }
  void TearDown() override {
    batch_.reset();  // before the client it uses
    BatchTest::TearDown();
  }
  // Runs the source on the first document; the script's error text, empty on success.
  std::string Run(const std::string& source) {
    CScripter host;
    varn_script_batch batch(*batch_);
    varn_script_document document(*batch_, *first_);
    if (client_->RunScriptingContext(&batch, &host, source, &document, 0, "OnValueChanged fld: Codigo")) return {};
    // A failure that left no error text still returns "failed", because an empty string means
    // success to the tests.
    return host.last_error().empty() ? "failed" : host.last_error();
  }

  std::unique_ptr<C_Varnex_Batch> batch_;
  varn_item* first_ = nullptr;
};

TEST_P(ScriptObjectsTest, FieldsAndPropertiesOfTheDocument) {
  const struct {
    const char* source;
    const char* name;
    const char* expected;
  } cases[] = {
      {"fields.Unidades = fields.Codigo .. '7'", "Unidades", "AB17"},
      {"fields.Codigo = '  CD2  '", "Codigo", "CD2"},  // through the core: blanks trimmed
      {"document:set_property('$$_$reprocess', '1')", "$$_$reprocess", "1"},
      {"if fields.NoSuchField == nil then fields.Unidades = 'nil' end", "Unidades", "nil"},
      {"fields.Unidades = document:property('doc_status')", "Unidades", "manual_index"},
  };
  // The cases share one document and run in order, so a later case sees the fields an earlier one
  // wrote.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    ASSERT_EQ(Run(c.source), "");
    EXPECT_EQ(first_->get_FieldValue(c.name, "(none)"), c.expected);
  }
}

TEST_P(ScriptObjectsTest, TheBatchListsItsDocumentsInOrder) {
  // Index 1 here is document 2 in the script, which counts from one.
  batch_->SetUserFieldValue(batch_->GetFS().get_item(1), "Codigo", "ZZ9", 0, 0);
  ASSERT_EQ(Run("fields.Unidades = batch:document_count() .. ':' .. batch:document(2):field('Codigo')"), "");
  EXPECT_EQ(first_->get_FieldValue("Unidades", ""), "2:ZZ9");
  // One past the end yields nil; tostring makes it text that a field can hold.
  ASSERT_EQ(Run("fields.Unidades = tostring(batch:document(3))"), "");
  EXPECT_EQ(first_->get_FieldValue("Unidades", ""), "nil");
  EXPECT_EQ(Run("fields.Unidades = event"), "");
  EXPECT_EQ(first_->get_FieldValue("Unidades", ""), "OnValueChanged fld: Codigo");
}

CORE_INSTANTIATE_ENGINES(ScriptObjectsTest);

}  // namespace
