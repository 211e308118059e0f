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
  void click(int node, const char* column, bool checkBox = false) {
    ParameterList parameters = {
        {"_row", std::to_string(node)}, {"_col", column}, {"_lg", std::to_string(generation())}};
    if (checkBox) parameters.emplace_back("_chk", "1");
    nodes().cellClicked().processEvent(EventData(parameters));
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
