// The page menu's rules: which entries it offers, which document opens after a removal, and
// how joining and moving pages change a document tree (no screen, no browser).
#include "qmk_indexview_page_menu.h"

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Menu = qmk_indexview_page_menu;
using State = Menu::State;
using E = Menu::Entry;

// A tree written as its documents' pages, "a1 a2 | b1": each page's image name is its label.
class PageMenuTree : public testing::Test {
 protected:
  void Build(const std::vector<std::string>& documents) {
    for (const std::string& pages : documents) {
      varn_item* document = tree_.add_document();
      std::istringstream labels(pages);
      for (std::string label; labels >> label;) tree_.add_page(document, label);
    }
  }
  varn_item* Page(const std::string& label) const {
    for (int d = 0; d < tree_.get_item_count(); ++d)
      for (int p = 0; p < tree_.get_item(d)->get_item_count(); ++p)
        if (tree_.get_item(d)->get_item(p)->image_name() == label) return tree_.get_item(d)->get_item(p);
    return nullptr;
  }
  std::string Shape() const {
    std::string shape;
    for (int d = 0; d < tree_.get_item_count(); ++d) {
      if (d > 0) shape += " |";
      for (int p = 0; p < tree_.get_item(d)->get_item_count(); ++p)
        shape += (shape.empty() ? "" : " ") + tree_.get_item(d)->get_item(p)->image_name();
    }
    return shape;
  }

  varn_fs tree_;
};

TEST(qmk_indexview_page_menu, EntriesFollowTheRightsAndThePlace) {
  const std::vector<E> tail = {E::ignore, E::separator, E::rotate_90, E::rotate_270, E::rotate_180, E::deskew};
  const auto with_tail = [&](std::vector<E> head) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  struct Case {
    const char* name;
    State state;
    std::vector<E> entries;
  } cases[] = {
      {"second page of the second document, nothing selected",
       {true, true, 1, 1, 0},
       with_tail({E::join_previous, E::move_before, E::move_after, E::separator, E::split, E::delete_page,
                  E::delete_document})},
      {"first page of the first document",
       {true, true, 0, 0, 1},
       with_tail({E::move_before, E::move_after, E::separator, E::delete_page, E::delete_document})},
      {"two pages selected",
       {true, true, 0, 0, 2},
       with_tail(
           {E::move_before, E::move_after, E::separator, E::delete_page, E::delete_selected, E::delete_document})},
      {"deleting not allowed",
       {true, false, 1, 1, 3},
       with_tail({E::join_previous, E::move_before, E::move_after, E::separator, E::split})},
      {"moving not allowed", {false, true, 1, 1, 0}, with_tail({E::delete_page, E::delete_document})},
      {"neither allowed", {false, false, 2, 1, 2}, tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Menu::Entries(c.state), c.entries);
  }
}

TEST(qmk_indexview_page_menu, TheDocumentToOpenAfterARemoval) {
  EXPECT_EQ(Menu::DocumentAfterPageRemoval(1, 2), 1);   // the document keeps pages
  EXPECT_EQ(Menu::DocumentAfterPageRemoval(1, 1), 0);   // its only page: the previous one
  EXPECT_EQ(Menu::DocumentAfterPageRemoval(0, 1), -1);  // the first document's only page: none
  EXPECT_EQ(Menu::DocumentAfterPageRemoval(0, 3), 0);
  EXPECT_EQ(Menu::DocumentAfterDocumentRemoval(2), 1);
  EXPECT_EQ(Menu::DocumentAfterDocumentRemoval(0), -1);
}

// The moved pages keep the selection's order, whatever documents they came from; the page
// itself stays, and documents left empty go.
TEST_F(PageMenuTree, MovedPagesKeepTheSelectionsOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> selected;
    const char* page;
    bool after;
    const char* shape;
  } cases[] = {
      {"before, from two documents", {"c1", "a1"}, "b2", false, "a2 a3 | b1 c1 a1 b2"},
      {"after the last page", {"a1", "c1"}, "b2", true, "a2 a3 | b1 b2 a1 c1"},
      {"after, within the page's own document", {"b1"}, "b2", true, "a1 a2 a3 | b2 b1 | c1"},
      {"the page itself among the selection", {"b2", "a3"}, "b2", false, "a1 a2 | b1 a3 b2 | c1"},
      {"before the first page, from later in its document", {"a3", "a2"}, "a1", false, "a3 a2 a1 | b1 b2 | c1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_.clear();
    Build({"a1 a2 a3", "b1 b2", "c1"});
    std::vector<varn_item*> selected;
    for (const std::string& label : c.selected) selected.push_back(Page(label));
    varn_item* page = Page(c.page);
    bool refused = true;
    varn_item* target = Menu::MovePages(tree_, selected, page, c.after, refused);
    EXPECT_EQ(Shape(), c.shape);
    EXPECT_EQ(target, tree_.find_item_parent(page, 0));
    EXPECT_FALSE(refused);
  }
}

TEST_F(PageMenuTree, JoiningMovesEveryPageToThePreviousDocument) {
  Build({"a1 a2", "b1 b2", "c1"});
  varn_item* first = tree_.get_item(0);
  bool refused = true;
  EXPECT_EQ(Menu::JoinWithPrevious(tree_, Page("b2"), refused), first);
  EXPECT_FALSE(refused);
  EXPECT_EQ(Shape(), "a1 a2 b1 b2 | c1");

  // The first document has none before it: nothing moves.
  EXPECT_EQ(Menu::JoinWithPrevious(tree_, Page("a1"), refused), nullptr);
  EXPECT_EQ(Shape(), "a1 a2 b1 b2 | c1");
}

TEST_F(PageMenuTree, TheDocumentToOpenAfterRemovingAPage) {
  Build({"a1", "b1", "c1 c2"});
  EXPECT_EQ(Menu::DocumentAfterRemoving(tree_, Page("c2")), tree_.get_item(2));  // it keeps a page
  EXPECT_EQ(Menu::DocumentAfterRemoving(tree_, Page("b1")), tree_.get_item(0));  // its only page
  EXPECT_EQ(Menu::DocumentAfterRemoving(tree_, Page("a1")), nullptr);            // and the first document
}

}  // namespace
