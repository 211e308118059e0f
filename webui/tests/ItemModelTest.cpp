/*
 * Drives the standard item model and the string list model through edits, and checks their
 * indexes, items, stored values and emitted signals. Most tests are tables: a case names a change
 * or an input, the loop applies it, and SCOPED_TRACE adds the case's name to a failure. Signals
 * are checked as text: a log is connected to a model that is already filled, writes one line per
 * signal with pathOf naming the index, and the whole list is compared, so order and extra signals
 * count as well. The tree tests start from one fixture of counted items, which also lets them
 * check that a removed row takes its descendants with it.
 */
#include <webui/ItemValue.h>
#include <webui/WException.h>
#include <webui/WStandardItemModel.h>
#include <webui/WStringListModel.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace webui {
namespace {

// Names an index by the steps from the top level down, each written as row.column. It recurses
// through the parents until the invalid index, which stands for the root. That "root" is dropped
// as soon as a step follows it, so the grandchild a00 of the fixture gives "0.0/0.0/0.0" and not
// "root/0.0/0.0/0.0".
std::string pathOf(const WModelIndex& index) {
  if (!index.isValid()) return "root";
  std::string path = pathOf(index.parent());
  return (path == "root" ? "" : path + "/") + std::to_string(index.row()) + "." + std::to_string(index.column());
}

// Records every model signal as one line, e.g. "rowsInserted root 1 2".
class SignalLog {
 public:
  // Connects one handler to each signal listed here. The handlers capture this, so the log must
  // stay where it was built and still exist whenever the model emits. Create it after the model is
  // filled, or the lines of the filling come first.
  explicit SignalLog(WAbstractItemModel& model) {
    // A factory of handlers: the outer call fixes the name, and the handler it returns supplies
    // parent and range at each emission. Only the name's pointer is kept, which is enough for
    // string literals.
    auto range = [this](const char* name) {
      return [this, name](const WModelIndex& parent, int first, int last) {
        lines.push_back(std::string(name) + " " + pathOf(parent) + " " + std::to_string(first) + " " +
                        std::to_string(last));
      };
    };
    auto plain = [this](const char* name) { return [this, name] { lines.push_back(name); }; };
    model.rowsAboutToBeInserted().connect(range("rowsAboutToBeInserted"));
    model.rowsInserted().connect(range("rowsInserted"));
    model.rowsAboutToBeRemoved().connect(range("rowsAboutToBeRemoved"));
    model.rowsRemoved().connect(range("rowsRemoved"));
    model.columnsAboutToBeInserted().connect(range("columnsAboutToBeInserted"));
    model.columnsInserted().connect(range("columnsInserted"));
    model.columnsAboutToBeRemoved().connect(range("columnsAboutToBeRemoved"));
    model.columnsRemoved().connect(range("columnsRemoved"));
    // Both corners are written even when a single cell changed, so an edit of cell 1.0 reads
    // "dataChanged 1.0 1.0".
    model.dataChanged().connect([this](const WModelIndex& topLeft, const WModelIndex& bottomRight) {
      lines.push_back("dataChanged " + pathOf(topLeft) + " " + pathOf(bottomRight));
    });
    // The orientation is left out, so the log can't tell a horizontal header change from a
    // vertical one.
    model.headerDataChanged().connect([this](Orientation, int first, int last) {
      lines.push_back("headerDataChanged " + std::to_string(first) + " " + std::to_string(last));
    });
    model.layoutAboutToBeChanged().connect(plain("layoutAboutToBeChanged"));
    model.layoutChanged().connect(plain("layoutChanged"));
    model.modelReset().connect(plain("modelReset"));
  }
  // Kept in order of emission; tests compare the entire vector, which makes a missing, doubled or
  // swapped signal fail.
  std::vector<std::string> lines;
};

// Counts live items, so tests see that removed subtrees are destroyed.
class CountedItem : public WStandardItem {
 public:
  // Items are owned as WStandardItem pointers, so the count falls only because the base destructor
  // is virtual; the override below makes the compiler insist on that.
  explicit CountedItem(const std::string& text) : WStandardItem(text) { ++live; }
  ~CountedItem() override { --live; }
  // One counter for the whole test program. Compare it with a value taken earlier in the same test
  // instead of expecting an absolute number.
  static inline int live = 0;
};

// Two top-level rows of two columns; "a" has children a0 (with a grandchild) and a1.
class TreeModelTest : public ::testing::Test {
 protected:
  void SetUp() override { fill(model); }
  // Static and given its model, so that a test can fill further models of its own besides the
  // fixture's. It makes six counted items, five of them in row 0: a, a-side, a0, a00 and a1.
  static void fill(WStandardItemModel& model) {
    auto a = std::make_unique<CountedItem>("a");
    auto a0 = std::make_unique<CountedItem>("a0");
    // The grandchild goes in while a0 still owns its item; after the move in the next step a0 is
    // null.
    a0->appendRow(std::make_unique<CountedItem>("a00"));
    a->appendRow(std::move(a0));
    a->appendRow(std::make_unique<CountedItem>("a1"));
    WStandardItem::Items row;
    row.push_back(std::move(a));
    row.push_back(std::make_unique<CountedItem>("a-side"));
    model.appendRow(std::move(row));
    // This row brings one item although the model already has two columns. Cell 1.1 therefore has
    // no item, which the case "set data creates the missing item" depends on.
    model.appendRow(std::make_unique<CountedItem>("b"));
  }
  // Follows the given rows downwards, in column 0 at each level: {0, 1} is a1. An empty list gives
  // the invalid index, meaning the root.
  WModelIndex at(std::initializer_list<int> rows) const {
    WModelIndex index;
    for (int row : rows) index = model.index(row, 0, index);
    return index;
  }
  WStandardItemModel model;
};

// Goes from rows to index, from index to item and back, and from an index through its parent to
// the same index again. Depth counts from 0 at the top level, so the three rows of a00 give 2.
TEST_F(TreeModelTest, IndexAndParentRoundTrip) {
  struct Case {
    std::vector<int> rows;
    std::string text;
    std::string path;
  };
  const Case cases[] = {
      {{0}, "a", "0.0"},
      {{1}, "b", "1.0"},
      {{0, 0}, "a0", "0.0/0.0"},
      {{0, 1}, "a1", "0.0/1.0"},
      {{0, 0, 0}, "a00", "0.0/0.0/0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WModelIndex index;
    for (int row : c.rows) index = model.index(row, 0, index);
    ASSERT_TRUE(index.isValid());
    EXPECT_EQ(asString(index.data()), c.text);
    EXPECT_EQ(pathOf(index), c.path);
    EXPECT_EQ(index.depth(), static_cast<int>(c.rows.size()) - 1);
    WStandardItem* item = model.itemFromIndex(index);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(model.indexFromItem(item), index);
    EXPECT_EQ(model.index(index.row(), index.column(), index.parent()), index);
  }
  EXPECT_EQ(asString(model.index(0, 1).data()), "a-side");
  EXPECT_FALSE(model.index(0, 0).parent().isValid());
  // Valid rows and columns here are 0 and 1, so 2 is the first value past the end in both
  // directions. Asking for a child of the childless "b" gives an invalid index too.
  EXPECT_FALSE(model.index(2, 0).isValid());
  EXPECT_FALSE(model.index(0, 2).isValid());
  EXPECT_FALSE(model.index(0, 0, at({1})).isValid());
  EXPECT_EQ(model.rowCount(at({0})), 2);
  EXPECT_TRUE(model.hasChildren(at({0, 0})));
  EXPECT_FALSE(model.hasChildren(at({1})));
  // Indexes sort in tree order: a parent comes before its children, and all of these come before
  // the parent's next sibling.
  EXPECT_TRUE(at({0}) < at({0, 1}));
  EXPECT_TRUE(at({0, 1}) < at({1}));
}

// Ranges are inclusive and name their parent: three rows inserted at 1 under "a" are reported as
// "0.0 1 3", because 1 + 3 - 1 = 3. The announcing signal comes directly before the one that
// reports the change done.
TEST_F(TreeModelTest, ChangesEmitSignalsWithTheirRanges) {
  struct Case {
    const char* name;
    std::function<void(WStandardItemModel&)> change;
    std::vector<std::string> expected;
  };
  // Some changes cause more than their own signal. A leaf has no column yet, so its first child
  // brings column 0 before row 0. Writing to the missing item of cell 1.1 reports that cell twice.
  // Removing all columns goes on to remove both rows, since a row can't exist without a column. A
  // removal reaching past the end reports only what existed: removeRows(1, 2) on two rows gives "1
  // 1".
  const Case cases[] = {
      {"append top-level row",
       [](WStandardItemModel& m) { m.appendRow(std::make_unique<WStandardItem>("c")); },
       {"rowsAboutToBeInserted root 2 2", "rowsInserted root 2 2"}},
      {"insert child rows",
       [](WStandardItemModel& m) { m.insertRows(1, 3, m.index(0, 0)); },
       {"rowsAboutToBeInserted 0.0 1 3", "rowsInserted 0.0 1 3"}},
      {"first child of a leaf adds its column",
       [](WStandardItemModel& m) { m.item(1)->appendRow(std::make_unique<WStandardItem>("b0")); },
       {"columnsAboutToBeInserted 1.0 0 0", "columnsInserted 1.0 0 0", "rowsAboutToBeInserted 1.0 0 0",
        "rowsInserted 1.0 0 0"}},
      {"remove rows",
       [](WStandardItemModel& m) { m.removeRows(0, 2); },
       {"rowsAboutToBeRemoved root 0 1", "rowsRemoved root 0 1"}},
      {"remove grandchild",
       [](WStandardItemModel& m) { m.removeRow(0, m.index(0, 0, m.index(0, 0))); },
       {"rowsAboutToBeRemoved 0.0/0.0 0 0", "rowsRemoved 0.0/0.0 0 0"}},
      {"insert columns",
       [](WStandardItemModel& m) { m.insertColumns(1, 2); },
       {"columnsAboutToBeInserted root 1 2", "columnsInserted root 1 2"}},
      {"remove column",
       [](WStandardItemModel& m) { m.removeColumn(1); },
       {"columnsAboutToBeRemoved root 1 1", "columnsRemoved root 1 1"}},
      {"set data",
       [](WStandardItemModel& m) { m.setData(m.index(0, 0, m.index(0, 0)), std::string("x")); },
       {"dataChanged 0.0/0.0 0.0/0.0"}},
      {"item setter", [](WStandardItemModel& m) { m.item(1)->setChecked(true); }, {"dataChanged 1.0 1.0"}},
      {"set data creates the missing item",
       [](WStandardItemModel& m) { m.setData(m.index(1, 1), 5); },
       {"dataChanged 1.1 1.1", "dataChanged 1.1 1.1"}},
      {"header",
       [](WStandardItemModel& m) { m.setHeaderData(1, Orientation::Horizontal, std::string("Side")); },
       {"headerDataChanged 1 1"}},
      {"sort",
       [](WStandardItemModel& m) { m.sort(0, SortOrder::Descending); },
       {"layoutAboutToBeChanged", "layoutChanged"}},
      {"take row",
       [](WStandardItemModel& m) { m.takeRow(1); },
       {"rowsAboutToBeRemoved root 1 1", "rowsRemoved root 1 1"}},
      {"a range past the end removes the rows that exist",
       [](WStandardItemModel& m) { EXPECT_TRUE(m.removeRows(1, 2)); },
       {"rowsAboutToBeRemoved root 1 1", "rowsRemoved root 1 1"}},
      {"a start past the end is refused quietly", [](WStandardItemModel& m) { EXPECT_FALSE(m.removeRows(2, 1)); }, {}},
      {"removing every column removes the rows",
       [](WStandardItemModel& m) { EXPECT_TRUE(m.removeColumns(0, 5)); },
       {"columnsAboutToBeRemoved root 0 1", "columnsRemoved root 0 1", "rowsAboutToBeRemoved root 0 1",
        "rowsRemoved root 0 1"}},
      {"header with the default orientation and role",
       [](WStandardItemModel& m) { EXPECT_TRUE(m.setHeaderData(0, std::string("Name"))); },
       {"headerDataChanged 0 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each change gets a model of its own, so no case sees the rows or headers another one left
    // behind.
    WStandardItemModel fresh;
    fill(fresh);
    // Connected after the filling and before the change, so the list holds the signals of the
    // change alone.
    SignalLog log(fresh);
    c.change(fresh);
    EXPECT_EQ(log.lines, c.expected);
  }
}

TEST_F(TreeModelTest, RemovingARowRemovesItsSubtree) {
  const int before = CountedItem::live;
  // The value -1 can't be a row count, so it would show that the handler never ran.
  int childrenDuringNotice = -1;
  model.rowsAboutToBeRemoved().connect([&](const WModelIndex& parent, int first, int) {
    childrenDuringNotice = model.rowCount(model.index(first, 0, parent));
  });
  SignalLog log(model);
  model.removeRow(0);
  EXPECT_EQ(childrenDuringNotice, 2);  // still there when announced
  // The subtree goes without signals of its own: one pair for the top-level row covers a0, a00 and
  // a1 as well.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"rowsAboutToBeRemoved root 0 0", "rowsRemoved root 0 0"}));
  // The five are a, a-side, a0, a00 and a1; only "b" is left of the fixture's six.
  EXPECT_EQ(CountedItem::live, before - 5);
  ASSERT_EQ(model.rowCount(), 1);
  WModelIndex b = model.index(0, 0);
  EXPECT_EQ(asString(b.data()), "b");
  // "b" moved up from row 1 to row 0, and the item itself must report the new row, not just the
  // index.
  EXPECT_EQ(model.itemFromIndex(b)->row(), 0);
  EXPECT_EQ(model.indexFromItem(model.item(0)), b);
}

// takeRow hands the items to the caller instead of destroying them. The taken items and their
// children no longer name a model, and their indexes are invalid.
TEST_F(TreeModelTest, TakenRowLeavesTheModel) {
  WStandardItem::Items row = model.takeRow(0);
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0]->model(), nullptr);
  EXPECT_EQ(row[0]->child(0)->model(), nullptr);
  EXPECT_FALSE(row[0]->index().isValid());
  SignalLog log(model);
  // The log listens to the model the item came from, so any line here would mean that the item
  // still reports to it.
  row[0]->setText("quiet");
  EXPECT_TRUE(log.lines.empty());
  // With row 0 taken, "b" is the only row, so 1 is the end position. The items belong to the model
  // again from here on, and row must not be used any more.
  model.insertRow(1, std::move(row));
  EXPECT_EQ(model.item(1)->child(0)->model(), &model);
  // Follows the subtree down to a00: its own row is unchanged, but the path now starts at 1.0
  // since "a" returned as the second row.
  EXPECT_EQ(pathOf(model.indexFromItem(model.item(1)->child(0, 0)->child(0))), "1.0/0.0/0.0");
}

// Ascending order puts empty values first, then numbers by value, then texts. So 3 comes before
// 10, and the int 3 ties with the double 3.0. Descending is not the ascending list reversed: the
// groups turn round, but ties keep their insertion order, so p1 still precedes p2 and n3 precedes
// n3b.
TEST(ItemModelSortTest, SortIsStableInBothOrdersAndRecursive) {
  struct Case {
    const char* name;
    SortOrder order;
    std::vector<std::string> ids;  // expected order of column 1
  };
  // Column 0 holds the key: equal keys keep their insertion order.
  const std::vector<std::pair<std::any, std::string>> rows = {
      {std::string("pear"), "p1"}, {3, "n3"},   {std::string("apple"), "a1"}, {std::any(), "e1"},
      {std::string("pear"), "p2"}, {10, "n10"}, {std::string("apple"), "a2"}, {3.0, "n3b"},
  };
  const Case cases[] = {
      {"ascending", SortOrder::Ascending, {"e1", "n3", "n3b", "n10", "a1", "a2", "p1", "p2"}},
      {"descending", SortOrder::Descending, {"p1", "p2", "a1", "a2", "n10", "n3", "n3b", "e1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WStandardItemModel model(0, 2);
    for (const auto& [key, id] : rows) {
      WStandardItem::Items row;
      row.push_back(std::make_unique<WStandardItem>());
      // The row "e1" gets no display value at all, which is how the empty key enters the sort.
      if (key.has_value()) row[0]->setData(key, ItemDataRole::Display);
      row.push_back(std::make_unique<WStandardItem>(id));
      model.appendRow(std::move(row));
    }
    // Held as a pointer because sorting moves the row: "p1" starts in row 0 and ends in row 6 when
    // ascending. The pointer still names the same item afterwards, and its new index is asked for
    // below.
    WStandardItem* parent = model.item(0, 0);
    parent->appendRow(std::make_unique<WStandardItem>("z"));
    parent->appendRow(std::make_unique<WStandardItem>("y"));
    model.sort(0, c.order);
    std::vector<std::string> ids;
    for (int r = 0; r < model.rowCount(); ++r) {
      ids.push_back(asString(model.index(r, 1).data()));
      // An item's own row number has to follow the sort, in the second column as well as in the
      // key column.
      EXPECT_EQ(model.item(r, 1)->row(), r);
    }
    EXPECT_EQ(ids, c.ids);
    WModelIndex children = model.indexFromItem(parent);
    // The children were added as z, y. Ascending must swap them, while descending leaves them as
    // they are.
    const std::string first = c.order == SortOrder::Ascending ? "y" : "z";
    EXPECT_EQ(asString(model.index(0, 0, children).data()), first);
  }
}

// The user values run against the texts: t0 has 2, t1 has 1 and t2 has 0. Sorting by text would
// leave t0 first; sorting by the chosen role brings t2 to the front.
TEST(ItemModelSortTest, SortRoleChoosesTheKey) {
  WStandardItemModel model;
  for (int i = 0; i < 3; ++i) {
    auto item = std::make_unique<WStandardItem>("t" + std::to_string(i));
    item->setData(2 - i);  // user role
    model.appendRow(std::move(item));
  }
  model.setSortRole(ItemDataRole::User);
  model.sort(0);
  EXPECT_EQ(model.item(0)->text(), "t2");
  EXPECT_EQ(model.item(2)->text(), "t0");
}

// Sets values through the item and reads them through the model by role, then does the reverse for
// the check state and the text. Both ways must reach the same stored value.
TEST(StandardItemTest, RolesAndFlags) {
  WStandardItemModel model;
  model.appendRow(std::make_unique<WStandardItem>("icons/doc.png", "Doc"));
  // The model owns the item; the reference is good as long as row 0 stays in the model.
  WStandardItem& item = *model.item(0);
  item.setToolTip("tip");
  item.setStyleClass("warn");
  item.setCheckable(true);
  item.setEditable(true);
  item.setDragEnabled(true);
  WModelIndex index = model.index(0, 0);
  struct Case {
    const char* name;
    int role;
    std::string text;
  };
  const Case cases[] = {
      {"display", ItemDataRole::Display, "Doc"},
      {"edit is display", ItemDataRole::Edit, "Doc"},
      {"decoration", ItemDataRole::Decoration, "icons/doc.png"},
      {"tool tip", ItemDataRole::ToolTip, "tip"},
      {"style class", ItemDataRole::StyleClass, "warn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(asString(model.data(index, c.role)), c.text);
  }
  // The cast throws unless the value is stored as exactly a CheckState. Making the item checkable
  // was enough to give it one, Unchecked.
  EXPECT_EQ(std::any_cast<CheckState>(model.data(index, ItemDataRole::CheckState)), CheckState::Unchecked);
  EXPECT_TRUE(model.setData(index, CheckState::Checked, ItemDataRole::CheckState));
  EXPECT_TRUE(item.isChecked());
  EXPECT_TRUE(model.setData(index, std::string("Renamed")));
  EXPECT_EQ(item.text(), "Renamed");
  WFlags<ItemFlag> flags = model.flags(index);
  EXPECT_TRUE(flags.test(ItemFlag::Selectable));
  EXPECT_TRUE(flags.test(ItemFlag::UserCheckable));
  EXPECT_TRUE(flags.test(ItemFlag::Editable));
  EXPECT_TRUE(flags.test(ItemFlag::DragEnabled));
  // The one flag tested here that was not switched on, so a model answering yes to everything
  // would fail.
  EXPECT_FALSE(flags.test(ItemFlag::DropEnabled));
}

// Short texts are kept in the item, longer ones and other values apart: every kind and
// length must come back as it was set, and replacing one kind by another must work.
TEST(StandardItemTest, DisplayValuesOfEveryKindAndLength) {
  // Values are set one after the other on the same item, because replacing a value kept in place
  // by one kept apart, or the other way round, is a step of its own that can go wrong.
  struct Case {
    const char* name;
    std::vector<std::any> values;  // set one after the other; the last one is asked back
  };
  // The two lengths lie on either side of the limit: 22 bytes still fit in the item, 23 do not.
  const std::string longest(22, 'x');
  const std::string tooLong(23, 'y');
  const Case cases[] = {
      {"empty text", {std::string()}},
      {"longest text kept in place", {longest}},
      {"one byte longer", {tooLong}},
      {"number", {42}},
      {"text after a number", {42, std::string("doc")}},
      {"number after a long text", {tooLong, 7}},
      {"short text after a long one", {tooLong, std::string("a")}},
      {"long text after a short one", {std::string("a"), tooLong}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WStandardItem item;
    // A new item has no display value, which differs from holding an empty text: the first case
    // must get a std::string back, not an empty std::any.
    EXPECT_FALSE(item.data(ItemDataRole::Display).has_value());
    for (const std::any& value : c.values) item.setData(value, ItemDataRole::Display);
    const std::any& last = c.values.back();
    // Set under Display and read under Edit, since both roles share one value.
    const std::any back = item.data(ItemDataRole::Edit);
    // The types must agree before the values are compared, and an assertion stops the test here if
    // they don't.
    ASSERT_EQ(back.type(), last.type());
    EXPECT_EQ(compareItemValues(back, last), 0);
    EXPECT_EQ(item.allData().at(ItemDataRole::Display).type(), last.type());
  }
}

// The children of an item are kept in one table that is rebuilt when columns come and go
// and when rows are sorted: a child's own children, flags and roles must move with it.
TEST(StandardItemTest, AChildKeepsItsChildrenFlagsAndRolesWhenTheTableMoves) {
  // All cases below change this one model in turn, so their order matters: each starts from what
  // the previous one left.
  WStandardItemModel model(0, 2);
  // Added as b, a so that the sort really has to move rows.
  for (const char* name : {"b", "a"}) {
    WStandardItem::Items row;
    row.push_back(std::make_unique<WStandardItem>(name));
    row.push_back(std::make_unique<WStandardItem>(std::string(name) + "-note"));
    row[0]->appendRow(std::make_unique<WStandardItem>(std::string(name) + "-child"));
    row[0]->setEditable(true);
    row[0]->setToolTip(std::string(name) + "-tip");
    model.appendRow(std::move(row));
  }
  struct Case {
    const char* name;
    std::function<void()> change;
    // Where the names are after the change: inserting a column at 0 pushes them from column 0 to
    // 1, and removing it brings them back. The notes are one column further right.
    int nameColumn;
  };
  const Case cases[] = {
      {"sorted", [&] { model.sort(0); }, 0},
      {"column inserted before", [&] { model.insertColumns(0, 1); }, 1},
      {"column removed before", [&] { model.removeColumns(0, 1); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    ASSERT_EQ(model.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
      WStandardItem* item = model.item(r, c.nameColumn);
      ASSERT_NE(item, nullptr);
      const std::string name = item->text();
      // Holds in all three cases because the sort runs first and the column changes leave the row
      // order alone.
      EXPECT_EQ(name, r == 0 ? "a" : "b");
      EXPECT_EQ(model.item(r, c.nameColumn + 1)->text(), name + "-note");
      EXPECT_TRUE(item->isEditable());
      EXPECT_EQ(item->toolTip(), name + "-tip");
      ASSERT_EQ(item->rowCount(), 1);
      EXPECT_EQ(item->child(0)->text(), name + "-child");
      // The child must also still know its model and be found through its index, which fails if it
      // refers to its parent's former place.
      EXPECT_EQ(item->child(0)->model(), &model);
      EXPECT_EQ(model.itemFromIndex(item->child(0)->index()), item->child(0));
      EXPECT_EQ(item->index(), model.index(r, c.nameColumn));
    }
  }
}

// Starts with Name at 0 and Size at 1. Inserting column 0 shifts them to 1 and 2 and leaves the
// new column without a header; removing column 1 drops Name and moves Size back to 1. Clearing the
// model removes the headers together with the cells.
TEST(StandardItemModelTest, HeadersMoveWithTheirColumns) {
  WStandardItemModel model(2, 2);
  model.setHeaderData(0, Orientation::Horizontal, std::string("Name"));
  model.setHeaderData(1, Orientation::Horizontal, std::string("Size"));
  model.insertColumn(0);
  EXPECT_FALSE(model.headerData(0).has_value());
  EXPECT_EQ(asString(model.headerData(1)), "Name");
  model.removeColumn(1);
  EXPECT_EQ(asString(model.headerData(1)), "Size");
  EXPECT_FALSE(model.headerData(2).has_value());
  model.clear();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
  EXPECT_FALSE(model.headerData(0).has_value());
}

// The list grows to pear, kiwi, apple, fig, then pear becomes plum. removeRows(3, 2) removes only
// fig, the one row left from 3 on; the second call starts past the end, returns false and adds no
// line to the log. Inserting a string reports the new row and then its text as changed data.
TEST(StringListModelTest, EditsRowsAndSorts) {
  WStringListModel model({"pear", "apple", "fig"});
  SignalLog log(model);
  model.insertString(1, "kiwi");
  EXPECT_TRUE(model.setData(model.index(0, 0), std::string("plum")));
  EXPECT_TRUE(model.setData(model.index(0, 0), std::string("icon.png"), ItemDataRole::Decoration));
  EXPECT_TRUE(model.removeRows(3, 2));
  EXPECT_FALSE(model.removeRows(3, 1));
  model.sort(0);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"rowsAboutToBeInserted root 1 1", "rowsInserted root 1 1", "dataChanged 1.0 1.0",
                                      "dataChanged 0.0 0.0", "dataChanged 0.0 0.0", "rowsAboutToBeRemoved root 3 3",
                                      "rowsRemoved root 3 3", "layoutAboutToBeChanged", "layoutChanged"}));
  EXPECT_EQ(model.stringList(), (std::vector<std::string>{"apple", "kiwi", "plum"}));
  // The icon was set on row 0 and has to travel with its text: plum sorts to row 2.
  EXPECT_EQ(asString(model.data(model.index(2, 0), ItemDataRole::Decoration)), "icon.png");
  EXPECT_EQ(model.index(0, 1), model.index(0, 0));
  EXPECT_FALSE(model.index(0, 0).parent().isValid());
  EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

// Every cell of the model is an item that knows its place.
void expectItemsInPlace(const WStandardItemModel& model) {
  for (int r = 0; r < model.rowCount(); ++r)
    for (int c = 0; c < model.columnCount(); ++c) {
      SCOPED_TRACE("cell " + std::to_string(r) + "." + std::to_string(c));
      WStandardItem* item = model.item(r, c);
      // An assertion in a helper leaves only the helper, so the calling test goes on. Use this for
      // models whose cells are all filled, as a cell without an item fails here.
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->row(), r);
      EXPECT_EQ(item->column(), c);
      EXPECT_EQ(item->model(), &model);
      EXPECT_EQ(model.indexFromItem(item), model.index(r, c));
      EXPECT_TRUE(model.indexFromItem(item).isValid());
    }
}

// Joins each row's texts with "|", so the rows a, c and b, d give "a|c" and "b|d". Each cell must
// hold an item, because its text is read without a null check.
std::vector<std::string> textsOf(const WStandardItemModel& model) {
  std::vector<std::string> texts;
  for (int r = 0; r < model.rowCount(); ++r) {
    std::string row;
    for (int c = 0; c < model.columnCount(); ++c) row += (c ? "|" : "") + model.item(r, c)->text();
    texts.push_back(row);
  }
  return texts;
}

// Filled in a loop because the items are unique pointers, which can't be copied out of an
// initializer list.
WStandardItem::Items itemsOf(std::initializer_list<const char*> texts) {
  WStandardItem::Items items;
  for (const char* text : texts) items.push_back(std::make_unique<WStandardItem>(text));
  return items;
}

// Four ways of asking for a size without handing over items. All of them must fill the cells with
// empty items, ready to be edited, instead of leaving them null.
TEST(StandardItemModelShapeTest, CellsMadeByCountHoldEmptyItems) {
  using Model = std::unique_ptr<WStandardItemModel>;
  struct Case {
    const char* name;
    std::function<Model()> make;
    int rows, columns;
  };
  const Case cases[] = {
      {"constructor", [] { return std::make_unique<WStandardItemModel>(3, 2); }, 3, 2},
      {"insertRows after insertColumns",
       [] {
         auto m = std::make_unique<WStandardItemModel>();
         // Columns first, while there are no rows: the rows inserted next are then two cells wide.
         m->insertColumns(0, 2);
         m->insertRows(0, 3);
         return m;
       },
       3, 2},
      {"insertColumns into existing rows",
       [] {
         auto m = std::make_unique<WStandardItemModel>(2, 1);
         m->insertColumns(1, 2);
         return m;
       },
       2, 3},
      {"row and column counts of the root",
       [] {
         auto m = std::make_unique<WStandardItemModel>();
         m->invisibleRootItem()->setColumnCount(2);
         m->invisibleRootItem()->setRowCount(4);
         return m;
       },
       4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = c.make();
    ASSERT_EQ(model->rowCount(), c.rows);
    ASSERT_EQ(model->columnCount(), c.columns);
    expectItemsInPlace(*model);
    // The cell farthest from the origin is written through its item and read through its index,
    // which shows that both name the same cell.
    model->item(c.rows - 1, c.columns - 1)->setText("last");
    EXPECT_EQ(asString(model->index(c.rows - 1, c.columns - 1).data()), "last");
  }
}

// Columns are given as lists of items, one per row. An empty model takes its row count from the
// first list, and a column inserted at 0 pushes the existing one to the right.
TEST(StandardItemModelShapeTest, ColumnsOfItems) {
  struct Case {
    const char* name;
    std::function<void(WStandardItemModel&)> change;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"two items into an empty model",
       [](WStandardItemModel& m) {
         m.insertColumn(0, itemsOf({"a", "b"}));
       },
       {"a", "b"}},
      {"append beside a column",
       [](WStandardItemModel& m) {
         m.appendColumn(itemsOf({"a", "b"}));
         m.appendColumn(itemsOf({"c", "d"}));
       },
       {"a|c", "b|d"}},
      {"insert before a column",
       [](WStandardItemModel& m) {
         m.appendColumn(itemsOf({"a", "b"}));
         m.insertColumn(0, itemsOf({"c", "d"}));
       },
       {"c|a", "d|b"}},
      {"take the first column",
       [](WStandardItemModel& m) {
         m.appendColumn(itemsOf({"a", "b"}));
         m.appendColumn(itemsOf({"c", "d"}));
         // The caller owns the taken column: its items have no model and row -1, and they are
         // destroyed when this lambda ends. The other column moves to position 0.
         WStandardItem::Items taken = m.takeColumn(0);
         ASSERT_EQ(taken.size(), 2u);
         EXPECT_EQ(taken[1]->text(), "b");
         EXPECT_EQ(taken[1]->model(), nullptr);
         EXPECT_EQ(taken[1]->row(), -1);
       },
       {"c", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WStandardItemModel model;
    c.change(model);
    EXPECT_EQ(textsOf(model), c.texts);
    expectItemsInPlace(model);
  }
}

// Unlike rows made by count, the row added for "c" gets no item in column 0. That cell is null
// while the row and column counts still include it.
TEST(StandardItemModelShapeTest, ALongerColumnAddsRowsThatHoldOnlyIt) {
  WStandardItemModel model;
  model.appendColumn(itemsOf({"a"}));
  model.appendColumn(itemsOf({"b", "c"}));
  ASSERT_EQ(model.rowCount(), 2);
  ASSERT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.item(1, 0), nullptr);
  EXPECT_EQ(model.item(1, 1)->text(), "c");
  EXPECT_EQ(model.item(1, 1)->index(), model.index(1, 1));
}

// The same boundary rules on both kinds of model, three rows each.
TEST(ItemModelBoundaryTest, RemovingAndInsertingAtTheEdges) {
  // Removing and inserting treat a bad position differently: a removal that finds nothing answers
  // false, while an insertion outside 0 to the row count throws. With three rows, 3 is a valid
  // place to insert but not to remove from.
  struct Case {
    const char* name;
    std::function<bool(WAbstractItemModel&)> change;
    bool answer;
    int rows;  // afterwards
  };
  const Case cases[] = {
      {"remove a range past the end", [](WAbstractItemModel& m) { return m.removeRows(1, 5); }, true, 1},
      {"remove from the end", [](WAbstractItemModel& m) { return m.removeRows(3, 1); }, false, 3},
      {"remove from before the start", [](WAbstractItemModel& m) { return m.removeRows(-1, 1); }, false, 3},
      {"remove nothing", [](WAbstractItemModel& m) { return m.removeRows(0, 0); }, false, 3},
      {"insert at the end", [](WAbstractItemModel& m) { return m.insertRows(3, 2); }, true, 5},
  };
  std::vector<std::pair<const char*, std::function<std::unique_ptr<WAbstractItemModel>()>>> models = {
      {"standard", [] { return std::make_unique<WStandardItemModel>(3, 2); }},
      {"string list",
       [] {
         return std::make_unique<WStringListModel>(std::vector<std::string>{"a", "b", "c"});
       }},
  };
  for (const auto& [kind, make] : models) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind) + ": " + c.name);
      // A new model for each case, so the expected row counts all start from three.
      std::unique_ptr<WAbstractItemModel> model = make();
      EXPECT_EQ(c.change(*model), c.answer);
      EXPECT_EQ(model->rowCount(), c.rows);
    }
    SCOPED_TRACE(kind);
    std::unique_ptr<WAbstractItemModel> model = make();
    // Position 4 is one past the last allowed one. A refused insertion must leave the rows alone,
    // hence the count of three afterwards.
    EXPECT_THROW(model->insertRows(4, 1), WException);
    EXPECT_THROW(model->insertRows(-1, 1), WException);
    EXPECT_EQ(model->rowCount(), 3);
  }
}

// The same rules for columns: with two of them, 2 is the last place to insert, and removing five
// from 1 takes only column 1. Once the last column goes, the three rows go with it.
TEST(ItemModelBoundaryTest, ColumnsOfAStandardModel) {
  WStandardItemModel model(3, 2);
  EXPECT_THROW(model.insertColumns(3, 1), WException);
  EXPECT_FALSE(model.removeColumns(2, 1));
  EXPECT_TRUE(model.removeColumns(1, 5));
  EXPECT_EQ(model.columnCount(), 1);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_TRUE(model.removeColumns(0, 1));
  EXPECT_EQ(model.rowCount(), 0);
}

// Three ways to an invalid index: built by default, a row past the end and a negative column. None
// may keep the numbers it was asked for; all report -1.
TEST(ItemModelBoundaryTest, AnInvalidIndexHasNoRowOrColumn) {
  WStandardItemModel model(2, 2);
  for (const WModelIndex& index : {WModelIndex(), model.index(5, 0), model.index(0, -1)}) {
    EXPECT_FALSE(index.isValid());
    EXPECT_EQ(index.row(), -1);
    EXPECT_EQ(index.column(), -1);
  }
}

// Without strings there is no column, with strings exactly one. Any column asked for leads to it,
// so index(1, 3) is "apple" and sorting by column 2 sorts the texts. Rows are still checked: row 3
// of three is invalid.
TEST(StringListModelTest, OneTextColumnWhateverTheColumnAskedFor) {
  WStringListModel model;
  EXPECT_EQ(model.columnCount(), 0);
  model.setStringList({"pear", "apple", "fig"});
  EXPECT_EQ(model.columnCount(), 1);
  EXPECT_EQ(model.index(1, 3), model.index(1, 0));
  EXPECT_EQ(asString(model.index(1, 3).data()), "apple");
  EXPECT_FALSE(model.index(3, 0).isValid());
  model.sort(2, SortOrder::Descending);
  EXPECT_EQ(model.stringList(), (std::vector<std::string>{"pear", "fig", "apple"}));
}

}  // namespace
}  // namespace webui
