#include <webui/ItemValue.h>
#include <webui/WStandardItemModel.h>
#include <webui/WStringListModel.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace webui {
namespace {

std::string pathOf(const WModelIndex& index) {
  if (!index.isValid()) return "root";
  std::string path = pathOf(index.parent());
  return (path == "root" ? "" : path + "/") + std::to_string(index.row()) + "." + std::to_string(index.column());
}

// Records every model signal as one line, e.g. "rowsInserted root 1 2".
class SignalLog {
 public:
  explicit SignalLog(WAbstractItemModel& model) {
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
    model.dataChanged().connect([this](const WModelIndex& topLeft, const WModelIndex& bottomRight) {
      lines.push_back("dataChanged " + pathOf(topLeft) + " " + pathOf(bottomRight));
    });
    model.headerDataChanged().connect([this](Orientation, int first, int last) {
      lines.push_back("headerDataChanged " + std::to_string(first) + " " + std::to_string(last));
    });
    model.layoutAboutToBeChanged().connect(plain("layoutAboutToBeChanged"));
    model.layoutChanged().connect(plain("layoutChanged"));
    model.modelReset().connect(plain("modelReset"));
  }
  std::vector<std::string> lines;
};

// Counts live items, so tests see that removed subtrees are destroyed.
class CountedItem : public WStandardItem {
 public:
  explicit CountedItem(const std::string& text) : WStandardItem(text) { ++live; }
  ~CountedItem() override { --live; }
  static inline int live = 0;
};

// Two top-level rows of two columns; "a" has children a0 (with a grandchild) and a1.
class TreeModelTest : public ::testing::Test {
 protected:
  void SetUp() override { fill(model); }
  static void fill(WStandardItemModel& model) {
    auto a = std::make_unique<CountedItem>("a");
    auto a0 = std::make_unique<CountedItem>("a0");
    a0->appendRow(std::make_unique<CountedItem>("a00"));
    a->appendRow(std::move(a0));
    a->appendRow(std::make_unique<CountedItem>("a1"));
    WStandardItem::Items row;
    row.push_back(std::move(a));
    row.push_back(std::make_unique<CountedItem>("a-side"));
    model.appendRow(std::move(row));
    model.appendRow(std::make_unique<CountedItem>("b"));
  }
  WModelIndex at(std::initializer_list<int> rows) const {
    WModelIndex index;
    for (int row : rows) index = model.index(row, 0, index);
    return index;
  }
  WStandardItemModel model;
};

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
  EXPECT_FALSE(model.index(2, 0).isValid());
  EXPECT_FALSE(model.index(0, 2).isValid());
  EXPECT_FALSE(model.index(0, 0, at({1})).isValid());
  EXPECT_EQ(model.rowCount(at({0})), 2);
  EXPECT_TRUE(model.hasChildren(at({0, 0})));
  EXPECT_FALSE(model.hasChildren(at({1})));
  EXPECT_TRUE(at({0}) < at({0, 1}));
  EXPECT_TRUE(at({0, 1}) < at({1}));
}

TEST_F(TreeModelTest, ChangesEmitSignalsWithTheirRanges) {
  struct Case {
    const char* name;
    std::function<void(WStandardItemModel&)> change;
    std::vector<std::string> expected;
  };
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
      {"out of range is refused quietly", [](WStandardItemModel& m) { EXPECT_FALSE(m.removeRows(1, 2)); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WStandardItemModel fresh;
    fill(fresh);
    SignalLog log(fresh);
    c.change(fresh);
    EXPECT_EQ(log.lines, c.expected);
  }
}

TEST_F(TreeModelTest, RemovingARowRemovesItsSubtree) {
  const int before = CountedItem::live;
  int childrenDuringNotice = -1;
  model.rowsAboutToBeRemoved().connect([&](const WModelIndex& parent, int first, int) {
    childrenDuringNotice = model.rowCount(model.index(first, 0, parent));
  });
  SignalLog log(model);
  model.removeRow(0);
  EXPECT_EQ(childrenDuringNotice, 2);  // still there when announced
  EXPECT_EQ(log.lines, (std::vector<std::string>{"rowsAboutToBeRemoved root 0 0", "rowsRemoved root 0 0"}));
  EXPECT_EQ(CountedItem::live, before - 5);
  ASSERT_EQ(model.rowCount(), 1);
  WModelIndex b = model.index(0, 0);
  EXPECT_EQ(asString(b.data()), "b");
  EXPECT_EQ(model.itemFromIndex(b)->row(), 0);
  EXPECT_EQ(model.indexFromItem(model.item(0)), b);
}

TEST_F(TreeModelTest, TakenRowLeavesTheModel) {
  WStandardItem::Items row = model.takeRow(0);
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0]->model(), nullptr);
  EXPECT_EQ(row[0]->child(0)->model(), nullptr);
  EXPECT_FALSE(row[0]->index().isValid());
  SignalLog log(model);
  row[0]->setText("quiet");
  EXPECT_TRUE(log.lines.empty());
  model.insertRow(1, std::move(row));
  EXPECT_EQ(model.item(1)->child(0)->model(), &model);
  EXPECT_EQ(pathOf(model.indexFromItem(model.item(1)->child(0, 0)->child(0))), "1.0/0.0/0.0");
}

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
      if (key.has_value()) row[0]->setData(key, ItemDataRole::Display);
      row.push_back(std::make_unique<WStandardItem>(id));
      model.appendRow(std::move(row));
    }
    WStandardItem* parent = model.item(0, 0);
    parent->appendRow(std::make_unique<WStandardItem>("z"));
    parent->appendRow(std::make_unique<WStandardItem>("y"));
    model.sort(0, c.order);
    std::vector<std::string> ids;
    for (int r = 0; r < model.rowCount(); ++r) {
      ids.push_back(asString(model.index(r, 1).data()));
      EXPECT_EQ(model.item(r, 1)->row(), r);
    }
    EXPECT_EQ(ids, c.ids);
    WModelIndex children = model.indexFromItem(parent);
    const std::string first = c.order == SortOrder::Ascending ? "y" : "z";
    EXPECT_EQ(asString(model.index(0, 0, children).data()), first);
  }
}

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

TEST(StandardItemTest, RolesAndFlags) {
  WStandardItemModel model;
  model.appendRow(std::make_unique<WStandardItem>("icons/doc.png", "Doc"));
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
  EXPECT_FALSE(flags.test(ItemFlag::DropEnabled));
}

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

TEST(StringListModelTest, EditsRowsAndSorts) {
  WStringListModel model({"pear", "apple", "fig"});
  SignalLog log(model);
  model.insertString(1, "kiwi");
  EXPECT_TRUE(model.setData(model.index(0, 0), std::string("plum")));
  EXPECT_TRUE(model.setData(model.index(0, 0), std::string("icon.png"), ItemDataRole::Decoration));
  EXPECT_FALSE(model.removeRows(3, 2));
  EXPECT_TRUE(model.removeRows(3, 1));
  model.sort(0);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"rowsAboutToBeInserted root 1 1", "rowsInserted root 1 1", "dataChanged 1.0 1.0",
                                      "dataChanged 0.0 0.0", "dataChanged 0.0 0.0", "rowsAboutToBeRemoved root 3 3",
                                      "rowsRemoved root 3 3", "layoutAboutToBeChanged", "layoutChanged"}));
  EXPECT_EQ(model.stringList(), (std::vector<std::string>{"apple", "kiwi", "plum"}));
  EXPECT_EQ(asString(model.data(model.index(2, 0), ItemDataRole::Decoration)), "icon.png");
  EXPECT_FALSE(model.index(0, 1).isValid());
  EXPECT_FALSE(model.index(0, 0).parent().isValid());
  EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

}  // namespace
}  // namespace webui
