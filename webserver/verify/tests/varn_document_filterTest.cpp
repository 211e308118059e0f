#include "varn_document_filter.h"

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Five documents: 0 and 3 are steppable, 1 is hidden, 2 has no pages, 4 is hidden and has
// no pages.
class DocumentSteps : public testing::Test {
 protected:
  void SetUp() override {
    const struct {
      bool visible;
      int pages;
    } documents[] = {{true, 2}, {false, 1}, {true, 0}, {true, 1}, {false, 0}};
    for (const auto& d : documents) {
      varn_item* document = tree_.add_document();
      for (int page = 0; page < d.pages; ++page) tree_.add_page(document, "page.png");
      document->set_visible(d.visible);
    }
  }

  // The position of `document` in the tree, -1 for none.
  int PositionOf(const varn_item* document) const { return document ? tree_.find_item_position(document) : -1; }

  varn_fs tree_;
};

TEST_F(DocumentSteps, OnlyVisibleDocumentsWithPagesAreSteppable) {
  std::vector<bool> steppable;
  for (int index = 0; index < tree_.get_item_count(); ++index)
    steppable.push_back(varn_is_steppable_document(*tree_.get_item(index)));
  EXPECT_EQ(steppable, (std::vector<bool>{true, false, false, true, false}));
}

TEST_F(DocumentSteps, WalksPastTheOthersAndStopsAtEitherEnd) {
  const struct {
    int from;
    int step;
    int expected;
  } cases[] = {
      {0, 1, 0}, {1, 1, 3}, {4, 1, -1}, {5, 1, -1}, {3, -1, 3}, {2, -1, 0}, {-1, -1, -1}, {-1, 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from) + " by " + std::to_string(c.step));
    EXPECT_EQ(PositionOf(varn_steppable_document_from(tree_, c.from, c.step)), c.expected);
  }
}

// The row-key and state filters hide every document when none qualifies; the id and type
// filters show them all instead.
TEST_F(DocumentSteps, NoQualifyingDocumentHidesAllOrShowsAll) {
  const auto none = [](const varn_item&) { return false; };
  EXPECT_FALSE(varn_show_documents(tree_, none));
  EXPECT_EQ(varn_steppable_document_from(tree_, 0, 1), nullptr);
  varn_show_only_documents(tree_, none);
  EXPECT_EQ(PositionOf(varn_steppable_document_from(tree_, 1, 1)), 1);
}

}  // namespace
