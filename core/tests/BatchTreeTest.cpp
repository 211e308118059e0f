// Tree operations need no database: they run once, in the SQLite binary.
#ifndef CORE_TEST_POSTGRES

#include <core/batch/varn_fs.h>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <functional>
#include <sstream>
#include <string>

namespace {

// Documents "A" (pages a0 a1 a2) and "B" (pages b0 b1); each item's "label" names it.
class BatchTreeTest : public testing::Test {
 public:
  void SetUp() override {
    for (std::string doc : {"A", "B"}) {
      varn_item* document = fs_.add_document();
      document->set_FieldValue("label", doc, 0);
      // Adding 32 turns an ASCII capital into its small letter, so page 1 of "A" has the label
      // "a1" but the file "A1.tif".
      for (int p = 0; p < (doc == "A" ? 3 : 2); ++p)
        fs_.add_page(document, doc + std::to_string(p) + ".tif")
            ->set_FieldValue("label", std::string(1, char(doc[0] + 32)) + std::to_string(p), 0);
    }
  }
  // Searches only what the tree holds now. A test that needs a page after removing it must take
  // the pointer before.
  varn_item* Page(const std::string& label) {
    for (int d = 0; d < fs_.get_item_count(); ++d)
      for (int p = 0; p < fs_.get_item(d)->get_item_count(); ++p)
        if (fs_.get_item(d)->get_item(p)->get_FieldValue("label") == label) return fs_.get_item(d)->get_item(p);
    return nullptr;
  }
  // "A:a0 a1 a2|B:b0 b1"
  static std::string Layout(const varn_fs& fs) {
    // Reads the order from the tree itself, so a document that is gone leaves no "|" part behind.
    std::string text;
    for (int d = 0; d < fs.get_item_count(); ++d) {
      varn_item* document = fs.get_item(d);
      text += (d ? "|" : "") + document->get_FieldValue("label") + ":";
      for (int p = 0; p < document->get_item_count(); ++p)
        text += (p ? " " : "") + document->get_item(p)->get_FieldValue("label");
    }
    return text;
  }

  varn_fs fs_{"/batch"};
};

TEST_F(BatchTreeTest, MovesKeepTheOrderCallersAskFor) {
  // Positions count the slots as they are before the page is taken out. Moving a0 to 2 puts it in
  // front of a2, which stood at 2, and gives a1 a0 a2; moving a1 to 3, the old page count, puts it
  // last.
  struct Case {
    const char* what;
    std::function<int(BatchTreeTest&)> move;
    const char* layout;
  } cases[] = {
      {"page to the end of its document",
       [](BatchTreeTest& t) { return t.fs_.move_item_to(t.Page("a1"), t.fs_.get_item(0), 3, 0); },
       "A:a0 a2 a1|B:b0 b1"},
      {"page to the front", [](BatchTreeTest& t) { return t.fs_.move_item_to(t.Page("a2"), t.fs_.get_item(0), 0, 0); },
       "A:a2 a0 a1|B:b0 b1"},
      {"page after the next one",
       [](BatchTreeTest& t) { return t.fs_.move_item_to(t.Page("a0"), t.fs_.get_item(0), 2, 0); },
       "A:a1 a0 a2|B:b0 b1"},
      {"page into another document",
       [](BatchTreeTest& t) { return t.fs_.move_item_to(t.Page("b0"), t.fs_.get_item(0), 1, 0); },
       "A:a0 b0 a1 a2|B:b1"},
      {"last pages leave their document",
       [](BatchTreeTest& t) {
         // Position -1 appends. Once b1 has followed b0, document B is empty and vanishes from the
         // layout.
         t.fs_.move_item_to(t.Page("b0"), t.fs_.get_item(0), -1, 0);
         return t.fs_.move_item_to(t.Page("b1"), t.fs_.get_item(0), -1, 0);
       },
       "A:a0 a1 a2 b0 b1"},
      {"document joined into another",
       [](BatchTreeTest& t) { return t.fs_.move_item_to(t.fs_.get_item(1), t.fs_.get_item(0), 1, 1); },
       "A:a0 b0 b1 a1 a2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp adds to whatever the tree holds, so it is emptied first and each case starts from the
    // same five pages. The moves look up their items when they run, because the rebuild replaces
    // them.
    fs_.clear();
    SetUp();
    EXPECT_TRUE(c.move(*this));
    EXPECT_EQ(Layout(fs_), c.layout);
    // Layout only walks down from the documents; this also asks each page for its parent, which
    // must agree with the list it is in.
    for (int d = 0; d < fs_.get_item_count(); ++d)
      for (int p = 0; p < fs_.get_item(d)->get_item_count(); ++p)
        EXPECT_EQ(fs_.find_item_parent(fs_.get_item(d)->get_item(p), 0), fs_.get_item(d));
  }
  // An item of another tree is unknown here: it has no parent in fs_ and cannot be moved into it.
  varn_fs other("/other");
  varn_item* foreign = other.add_page(other.add_document(), "x.tif");
  EXPECT_EQ(fs_.find_item_parent(foreign, 0), nullptr);
  EXPECT_FALSE(fs_.move_item_to(foreign, fs_.get_item(0), 0, 0));
  EXPECT_FALSE(fs_.move_item_to(Page("a0"), Page("a1"), 0, 0)) << "pages hold no pages";
}

// A view may still hold a removed page or document: it stays readable, reports the state
// word 1, belongs to no document, and tree operations refuse it.
TEST_F(BatchTreeTest, RemovedItemsStayReadableWithStateOne) {
  // The pointers are taken while the items are still in the tree, since Page and get_item no
  // longer reach them afterwards.
  varn_item* a1 = Page("a1");
  varn_item* b0 = Page("b0");
  varn_item* b1 = Page("b1");
  varn_item* b = fs_.get_item(1);
  // Set before the removal, so that reading it back at the end shows that a removed page keeps its
  // values.
  a1->set_FieldValue("sysval_flagged", "1", 0);
  EXPECT_TRUE(fs_.remove_item(a1));
  EXPECT_TRUE(fs_.remove_item(b0));
  EXPECT_EQ(b->get_state(), 0) << "a document with a page left stays";
  // With b1 gone B has no page left and is removed too, which is why b is checked together with
  // the three pages below.
  EXPECT_TRUE(fs_.remove_item(b1));
  EXPECT_EQ(Layout(fs_), "A:a0 a2");
  for (varn_item* removed : {a1, b0, b1, b}) {
    EXPECT_EQ(removed->get_state(), 1);
    EXPECT_EQ(fs_.find_item_parent(removed, 0), nullptr);
    EXPECT_FALSE(fs_.remove_item(removed));
    EXPECT_FALSE(fs_.move_item_to(removed, fs_.get_item(0), 0, 0));
  }
  EXPECT_EQ(a1->get_FieldValue("sysval_flagged"), "1");
  // Removing a1 leaves its neighbours in state 0.
  EXPECT_EQ(Page("a0")->get_state(), 0);

  varn_item* moved_out = fs_.add_document();
  EXPECT_TRUE(fs_.move_item_to(fs_.add_page(moved_out, "c0.tif"), fs_.get_item(0), -1, 0));
  EXPECT_EQ(moved_out->get_state(), 1) << "the document its last page left";
}

TEST_F(BatchTreeTest, XmlKeepsEveryPropertyText) {
  // The text holds what XML can damage: quotes and angle brackets, a literal "&amp;" that must not
  // come back as "&", letters outside ASCII, and a line break and a tab, which a parser turns into
  // spaces in an attribute unless they are escaped.
  Page("a1")->set_FieldValue("note", "<a href=\"x\">&amp; ' ñ €\n\ttab</a>", 0);
  fs_.get_item(1)->val_error = 1;
  fs_.get_item(1)->val_info = "Fecha: La fecha no es válida";
  pugi::xml_document doc;
  fs_.WriteXml(doc.append_child("varn_tree"));
  // Going through text and a second parse puts the escaping to the test; reading the first
  // document directly would bypass it.
  std::ostringstream text;
  doc.save(text);
  pugi::xml_document parsed;
  ASSERT_TRUE(parsed.load_string(text.str().c_str()));
  varn_fs loaded("/batch");
  loaded.ReadXml(parsed.document_element());
  EXPECT_EQ(Layout(loaded), Layout(fs_));
  EXPECT_EQ(loaded.get_item(0)->get_item(1)->get_FieldValue("note"), "<a href=\"x\">&amp; ' ñ €\n\ttab</a>");
  // The path is the loading tree's folder plus the page's file name, here "/batch" and "A1.tif".
  EXPECT_EQ(loaded.get_item(0)->get_item(1)->get_ImageFile(), "/batch/A1.tif");
  EXPECT_EQ(loaded.get_item(1)->val_info, "Fecha: La fecha no es válida");
  EXPECT_EQ(loaded.get_item(1)->get_DirectoryId(), 2);
  // Loading also has to carry the numbering on: B came back with 2, so the next document gets 3
  // and cannot share a folder with it.
  EXPECT_EQ(loaded.add_document()->get_DirectoryId(), 3) << "folder numbers are never reused";
}

}  // namespace

#endif
