#include <webui/ItemValue.h>
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTreeView.h>

#include <gtest/gtest.h>

#include <string>

namespace webui {
namespace {

// "a" with children a0 (with a00) and a1, then a checkable leaf "b".
class WTreeViewTest : public ::testing::Test {
 protected:
  WTreeViewTest() : app_(WEnvironment()) {
    model_ = std::make_shared<WStandardItemModel>();
    auto a = std::make_unique<WStandardItem>("a");
    auto a0 = std::make_unique<WStandardItem>("a0");
    a0->appendRow(std::make_unique<WStandardItem>("a00"));
    a->appendRow(std::move(a0));
    a->appendRow(std::make_unique<WStandardItem>("a1"));
    model_->appendRow(std::move(a));
    auto b = std::make_unique<WStandardItem>("b");
    b->setCheckable(true);
    model_->appendRow(std::move(b));
    tree_ = app_.root()->addNew<WTreeView>();
    tree_->setModel(model_);
  }
  ItemViewPart& nodes() { return static_cast<ItemViewPart&>(*tree_->children()[0]); }
  // Node texts in drawing order; draws the tree as a reply would.
  std::string drawn() {
    html_ = nodes().html();
    std::string texts;
    for (std::size_t at = html_.find("<span data-c=\"0\">"); at != std::string::npos;
         at = html_.find("<span data-c=\"0\">", at + 1)) {
      std::size_t start = html_.find_last_of('>', html_.find("</span>", at)) + 1;
      texts += (texts.empty() ? "" : " ") + html_.substr(start, html_.find("</span>", at) - start);
    }
    return texts;
  }
  int generation() const { return std::stoi(html_.substr(html_.find("data-lg=\"") + 9)); }
  void click(int node, const char* column, bool checkBox = false, const char* modifier = nullptr) {
    ParameterList parameters = {
        {"_row", std::to_string(node)}, {"_col", column}, {"_lg", std::to_string(generation())}};
    if (checkBox) parameters.emplace_back("_chk", "1");
    if (modifier) parameters.emplace_back(modifier, "1");
    nodes().cellClicked().processEvent(EventData(parameters));
  }
  // The texts of the selected nodes in the view's order.
  std::string selected() const {
    std::string texts;
    for (const WModelIndex& index : tree_->selectedIndexes())
      texts += (texts.empty() ? "" : " ") + asString(index.data());
    return texts;
  }

  WApplication app_;
  std::shared_ptr<WStandardItemModel> model_;
  WTreeView* tree_ = nullptr;
  std::string html_;
};

TEST_F(WTreeViewTest, TogglesExpandAndCollapseOnlyDrawingOpenNodes) {
  std::vector<std::string> events;
  tree_->expanded().connect([&](const WModelIndex& index) { events.push_back("expanded " + asString(index.data())); });
  tree_->collapsed().connect(
      [&](const WModelIndex& index) { events.push_back("collapsed " + asString(index.data())); });
  struct Step {
    int node;
    std::string drawnAfter;
  };
  const Step steps[] = {{0, "a a0 a1 b"}, {1, "a a0 a00 a1 b"}, {0, "a b"}, {0, "a a0 a00 a1 b"}};
  EXPECT_EQ(drawn(), "a b");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.drawnAfter);
    click(step.node, "-2");
    EXPECT_EQ(drawn(), step.drawnAfter);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"expanded a", "expanded a0", "collapsed a", "expanded a"}));
}

TEST_F(WTreeViewTest, ClicksSelectAndToggleCheckBoxesAndStaleOnesAreDropped) {
  int changes = 0;
  tree_->selectionChanged().connect([&] { ++changes; });
  drawn();
  click(1, "0", true);
  EXPECT_EQ(asString(tree_->selectedIndex().data()), "b");
  EXPECT_TRUE(model_->item(1)->isChecked());
  const int before = generation();
  drawn();
  EXPECT_NE(html_.find("data-chk=\"1\" checked>"), std::string::npos);
  click(0, "-1");  // no cell under the mouse: the node itself
  EXPECT_EQ(asString(tree_->selectedIndex().data()), "a");
  EXPECT_EQ(changes, 2);
  ParameterList stale = {{"_row", "1"}, {"_col", "0"}, {"_lg", std::to_string(before)}};
  nodes().cellClicked().processEvent(EventData(stale));
  EXPECT_EQ(asString(tree_->selectedIndex().data()), "a");
}

}  // namespace
}  // namespace webui

namespace webui {
namespace {

TEST_F(WTreeViewTest, ExpansionAndSelectionFollowInsertedAndRemovedRows) {
  drawn();
  click(0, "-2");  // a
  drawn();
  click(1, "-2");  // a0
  drawn();
  click(2, "0");  // a00 selected
  model_->insertRow(0, std::make_unique<WStandardItem>("new"));
  EXPECT_EQ(drawn(), "new a a0 a00 a1 b");
  EXPECT_EQ(asString(tree_->selectedIndex().data()), "a00");
  model_->item(1)->removeRow(0);  // a0 with the selection
  EXPECT_EQ(drawn(), "new a a1 b");
  EXPECT_FALSE(tree_->selectedIndex().isValid());
  model_->removeRow(1);  // a
  EXPECT_EQ(drawn(), "new b");
  model_->insertRow(1, std::make_unique<WStandardItem>("c"));
  model_->item(1)->appendRow(std::make_unique<WStandardItem>("c0"));
  EXPECT_EQ(drawn(), "new c b");  // not taken for the removed, expanded a
}

}  // namespace
}  // namespace webui

namespace webui {
namespace {

// Extended selection as a person clicks: plain, Ctrl and Shift clicks over the drawn nodes,
// unselectable nodes left out; the selection model gives the same nodes to a drop.
TEST_F(WTreeViewTest, ExtendedSelectionFollowsCtrlAndShiftClicks) {
  tree_->setSelectionMode(SelectionMode::Extended);
  tree_->expand(model_->index(0, 0));
  tree_->expand(model_->index(0, 0, model_->index(0, 0)));
  model_->item(0)->child(1)->setFlags(ItemFlag::DropEnabled);  // a1 cannot be selected
  EXPECT_EQ(drawn(), "a a0 a00 a1 b");
  struct Step {
    int node;
    const char* modifier;
    std::string selection;
  };
  const Step steps[] = {{1, nullptr, "a0"},     {4, "_shift", "a0 a00 b"}, {0, "_ctrl", "a a0 a00 b"},
                        {2, "_ctrl", "a a0 b"}, {3, nullptr, "a a0 b"},    {4, nullptr, "b"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.selection);
    click(step.node, "0", false, step.modifier);
    EXPECT_EQ(selected(), step.selection);
    drawn();
  }
  EXPECT_EQ(tree_->selectionModel()->selectedIndexes().size(), 1u);
  tree_->setSelectionMode(SelectionMode::Single);
  click(0, "0", false, "_ctrl");
  EXPECT_EQ(selected(), "a");
}

// The header row shows the model's header text at its height (none at 0 or without text);
// nodes take the row height; a released button over a node reaches mouseWentUp.
TEST_F(WTreeViewTest, DrawsTheHeaderAndRowHeightAndReportsMouseUp) {
  EXPECT_EQ(nodes().html().find("webui-tree-header"), std::string::npos);
  model_->setHeaderData(0, Orientation::Horizontal, std::string("Nombre <b>"));
  tree_->setRowHeight(26);
  std::string html = nodes().html();
  EXPECT_NE(html.find("<div class=\"webui-tree-header\" style=\"height:20px;line-height:20px\">Nombre &lt;b&gt;</div>"),
            std::string::npos);
  EXPECT_NE(html.find("padding-left:0px;height:26px;line-height:26px"), std::string::npos);
  tree_->setHeaderHeight(0);
  EXPECT_EQ(nodes().html().find("webui-tree-header"), std::string::npos);
  EXPECT_EQ(drawn(), "a b");

  EXPECT_EQ(html_.find("mouseup"), std::string::npos);  // not reported until connected
  std::vector<std::string> ups;
  tree_->mouseWentUp().connect([&](const WModelIndex& index, const WMouseEvent& mouse) {
    ups.push_back(asString(index.data()) + (mouse.button() == WMouseEvent::Button::Right ? " right" : " left"));
  });
  drawn();
  EXPECT_NE(html_.find("mouseup"), std::string::npos);
  ParameterList up = {{"_row", "1"}, {"_col", "0"}, {"_lg", std::to_string(generation())}, {"_b", "2"}};
  nodes().cellMouseUp().processEvent(EventData(up));
  ParameterList toggle = {{"_row", "0"}, {"_col", "-2"}, {"_lg", std::to_string(generation())}};
  nodes().cellMouseUp().processEvent(EventData(toggle));
  EXPECT_EQ(ups, (std::vector<std::string>{"b right"}));
}

TEST_F(WTreeViewTest, AColumnWidthSizesTheNodeTextsAndToolTipsAreKept) {
  model_->item(1)->setToolTip("the <b> leaf");
  tree_->setColumnWidth(0, WLength(250));
  tree_->setColumnWidth(1, WLength(80));  // kept for a model with a second column
  EXPECT_EQ(tree_->columnWidth(1).cssText(), "80px");
  const std::string html = nodes().html();
  // A node with children gives its toggle's room from the column, so every row ends alike.
  EXPECT_NE(html.find("<span data-c=\"0\" style=\"display:inline-block;width:calc(250px - 1.1em);"),
            std::string::npos);
  EXPECT_NE(html.find("<span data-c=\"0\" title=\"the &lt;b&gt; leaf\" style=\"display:inline-block;width:250px;"),
            std::string::npos);
  // One level down the indentation comes off the column too.
  tree_->setExpanded(model_->index(0, 0), true);
  EXPECT_NE(nodes().html().find("width:calc(250px - 18px"), std::string::npos);
}

// Further columns are drawn beside the node, each under its header text and at its width; a
// click on one names that cell and selects the node.
TEST_F(WTreeViewTest, FurtherColumnsAreDrawnAndClickedBesideTheNode) {
  model_->item(0)->setChild(0, 1, std::make_unique<WStandardItem>("id-a0"));
  model_->setItem(1, 1, std::make_unique<WStandardItem>("id-<b>"));
  model_->setHeaderData(0, Orientation::Horizontal, std::string("Triggers"));
  tree_->setColumnWidth(0, WLength(267));
  tree_->expand(model_->index(0, 0));
  const std::string html = nodes().html();
  EXPECT_NE(html.find("<span data-c=\"1\">id-&lt;b&gt;</span>"), std::string::npos);
  EXPECT_NE(html.find("<span data-c=\"1\">id-a0</span>"), std::string::npos);
  // The node without a second cell draws an empty one, so columns stay aligned.
  EXPECT_NE(html.find("<span data-c=\"1\"></span>"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"webui-tree-title\" style=\"display:inline-block;width:267px;"), std::string::npos);
  drawn();
  std::vector<std::string> clicks;
  tree_->clicked().connect(
      [&](const WModelIndex& index, const WMouseEvent&) { clicks.push_back(asString(index.data())); });
  click(3, "1");
  click(1, "0");
  EXPECT_EQ(clicks, (std::vector<std::string>{"id-<b>", "a0"}));
  EXPECT_EQ(selected(), "a0");
}

TEST_F(WTreeViewTest, ExpandingToADepthOpensTheNodesAboveIt) {
  struct Case {
    int depth;
    const char* drawn;
  } cases[] = {{0, "a b"}, {1, "a a0 a1 b"}, {5, "a a0 a00 a1 b"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    tree_->collapse(model_->index(0, 0));
    tree_->collapse(model_->index(0, 0, model_->index(0, 0)));
    tree_->expandToDepth(c.depth);
    EXPECT_EQ(drawn(), c.drawn);
  }
}

TEST_F(WTreeViewTest, NodeIconsAreDrawnBeforeTheText) {
  model_->item(1)->setIcon("qmv/icons_o/16x16/nav_right.png");
  EXPECT_NE(nodes().html().find("<img class=\"webui-item-icon\" src=\"qmv/icons_o/16x16/nav_right.png\" alt=\"\">b"),
            std::string::npos);
}

}  // namespace
}  // namespace webui
