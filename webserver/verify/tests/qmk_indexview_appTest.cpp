#include "qmk_indexview_app.h"
#include "varn_document_filter.h"

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/db/varn_ids.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

TEST(qmk_indexview_app, ZoomZonesParameterIsOneOrTwo) {
  const std::pair<const char*, int> cases[] = {
      {"1", 1}, {"2", 2}, {"0", 1}, {"3", 1}, {"-2", 1}, {"", 1}, {"x", 1}, {"2x", 2},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(qmk_indexview_app::ZoomZonesFromParam(value), expected);
  }
}

// A tree of three documents: ids and document types as given.
class DocumentFilter : public testing::Test {
 protected:
  void SetUp() override {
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
  std::string second = "{" + tree_.get_item(1)->get_guid() + "}";
  std::transform(second.begin(), second.end(), second.begin(), [](unsigned char c) { return std::tolower(c); });
  varn_show_only_documents(tree_, [&](const varn_item& d) { return varn_compare_ids(d.get_guid(), second) != 0; });
  EXPECT_EQ(Visible(), (std::vector<int>{0, 1, 0}));
  varn_show_only_documents(tree_, [](const varn_item& d) { return varn_compare_ids(d.get_guid(), "none") != 0; });
  EXPECT_EQ(Visible(), (std::vector<int>{1, 1, 1}));
}

}  // namespace
