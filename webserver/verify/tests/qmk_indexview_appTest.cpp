/*
 * Checks the helper functions of qmk_indexview_app against tables of input and expected output,
 * then the filter that leaves only matching documents of a tree visible. The helpers are called on
 * the class itself, so their tests build no application, session or batch. The filter tests share
 * a fixture that makes a new tree of three documents for each test, run the filter with a
 * predicate, and read the outcome back from the documents' visible flags.
 */
#include "qmk_indexview_app.h"
#include "varn_document_filter.h"

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/db/varn_ids.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <tuple>
#include <vector>

namespace {

TEST(qmk_indexview_app, ZoomZonesParameterIsOneOrTwo) {
  // A value outside 1 and 2 falls back to 1 and is not moved to the nearest limit: "3" gives 1,
  // not 2. Only the leading number counts, so "2x" still gives 2, while text without a number
  // gives 1.
  const std::pair<const char*, int> cases[] = {
      {"1", 1}, {"2", 2}, {"0", 1}, {"3", 1}, {"-2", 1}, {"", 1}, {"x", 1}, {"2x", 2},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(qmk_indexview_app::ZoomZonesFromParam(value), expected);
  }
}

TEST(qmk_indexview_app, LoadKeysAreTheLastTwoFolders) {
  struct Case {
    const char* path;
    const char* job;
    const char* batch;
  };
  // The file name is dropped, then the last folder is the batch and the one before it the job,
  // with either kind of slash. With a single folder the batch is filled first and the job stays
  // empty.
  const Case cases[] = {
      {"/data/batches/J1/B7/batch_config.xml", "J1", "B7"},
      {"C:\\batches\\Facturas\\LOTE 1\\batch_config.xml", "Facturas", "LOTE 1"},
      {"B7/batch_config.xml", "", "B7"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string job;
    std::string batch;
    qmk_indexview_app::LoadKeysFromPath(c.path, job, batch);
    EXPECT_EQ(job, c.job);
    EXPECT_EQ(batch, c.batch);
  }
}

TEST(qmk_indexview_app, LoadFailureMessagesByCodeWithTheKeyEscaped) {
  const auto same = [](const std::string& text) { return text; };
  // Codes 5 and 8 name the batch key, with its angle brackets escaped because the text is HTML;
  // the backslash between job and batch stays as it is. Code 4 shows no key, and code 3 puts its
  // own number into the message.
  const std::pair<int, const char*> cases[] = {
      {5, "<h3>El lote solicitado (J\\&lt;b&gt;) ya no existe</h3>"},
      {4, "<h3>Error cargando el lote, el lote está bloqueado por otro usuario o proceso</h3>"},
      {8, "<h3>El lote solicitado (J\\&lt;b&gt;) está cerrado y no se puede modificar</h3>"},
      {3, "<h3>Error cargando el lote (err:3), consulte con su administrador</h3>"},
  };
  for (const auto& [code, expected] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(qmk_indexview_app::LoadFailureMessage(same, code, "J\\<b>"), expected);
  }
}

// The batch goes at the 81st tick after the last heartbeat, never before.
TEST(qmk_indexview_app, WatchdogReleasesAfterEightyIdleTicks) {
  // Only the distance between the two counts matters: 90 idle ticks with the last beat at 10 are
  // 80 apart and still hold, 91 and 10 are 81 apart and expire.
  const std::tuple<std::uint32_t, std::uint32_t, bool> cases[] = {
      {80, 0, false}, {81, 0, true}, {90, 10, false}, {91, 10, true}, {0, 0, false},
  };
  for (const auto& [idle, beats, expired] : cases) {
    SCOPED_TRACE(std::to_string(idle) + "/" + std::to_string(beats));
    EXPECT_EQ(qmk_indexview_app::WatchdogExpired(idle, beats), expired);
  }
}

// A tree of three documents: ids and document types as given.
class DocumentFilter : public testing::Test {
 protected:
  void SetUp() override {
    // The first two types differ in case alone, which tells an exact comparison from one that
    // ignores case.
    const char* types[] = {"T-A", "t-a", "T-B"};
    for (const char* type : types) {
      varn_item* document = tree_.add_document();
      document->set_FieldValue("shared_type_id", type);
    }
  }

  std::vector<int> Visible() const {
    std::vector<int> flags;
    for (int index = 0; index < tree_.get_item_count(); ++index) flags.push_back(tree_.get_item(index)->visible);
    return flags;
  }

  varn_fs tree_;
};

TEST_F(DocumentFilter, ByTypeMatchesTheExactTextOnly) {
  varn_show_only_documents(tree_, [](const varn_item& d) { return d.get_FieldValue("shared_type_id") == "T-A"; });
  EXPECT_EQ(Visible(), (std::vector<int>{1, 0, 0}));
}

TEST_F(DocumentFilter, ByIdComparesIdsAndNoMatchShowsAll) {
  // The wanted id is respelled, with braces around it and in lower case, and must still find the
  // second document.
  std::string second = "{" + tree_.get_item(1)->get_guid() + "}";
  std::transform(second.begin(), second.end(), second.begin(), [](unsigned char c) { return std::tolower(c); });
  varn_show_only_documents(tree_, [&](const varn_item& d) { return varn_compare_ids(d.get_guid(), second) != 0; });
  EXPECT_EQ(Visible(), (std::vector<int>{0, 1, 0}));
  // A predicate that matches nothing would leave an empty list, so every document is shown,
  // including the two hidden by the call before.
  varn_show_only_documents(tree_, [](const varn_item& d) { return varn_compare_ids(d.get_guid(), "none") != 0; });
  EXPECT_EQ(Visible(), (std::vector<int>{1, 1, 1}));
}

}  // namespace
