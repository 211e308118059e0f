/*
 * Drives a table view without a browser: events are built as parameter lists and handed to the
 * view's signals, and the outcome is read from the rendered HTML, the model and the reply batch.
 * An event changes the window, selection, sort or editor, and the header or rows part then renders
 * the new state. Row clicks also carry the number of the drawing they were made on, so tests read
 * it from the current HTML before sending one. Taking a batch before a step keeps earlier changes
 * out of the batch that is checked after it.
 */
#include "AppTestBatch.h"

#include <webui/ItemValue.h>
#include <webui/WAbstractTableModel.h>
#include <webui/WApplication.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace webui {
namespace {

// A view of 10,000 rows, 300 px high with 20 px rows: 16 rows visible.
class WTableViewTest : public ::testing::Test {
 protected:
  // Column 1 holds the row number modulo 7, so row 2 shows "2" and equal keys lie seven rows
  // apart; the edit and sort tests count on both. The batch taken at the end removes the initial
  // drawing, so that a test's own batch holds what the test caused.
  WTableViewTest() : app_(WEnvironment()) {
    model_ = std::make_shared<WStandardItemModel>(0, 2);
    for (int i = 0; i < 10000; ++i) {
      WStandardItem::Items row;
      row.push_back(std::make_unique<WStandardItem>("row " + std::to_string(i)));
      row.push_back(std::make_unique<WStandardItem>(std::to_string(i % 7)));
      model_->appendRow(std::move(row));
    }
    view_ = app_.root()->addNew<WTableView>();
    view_->setHeight(300);
    view_->setModel(model_);
    batch();
  }
  std::string batch() { return takeBatch(app_); }
  // The view's children have a fixed order on which the casts in these tests rely: the header part
  // is at 0 and the rows part at 1.
  ItemViewPart& rows() { return static_cast<ItemViewPart&>(*view_->children()[1]); }
  void send(EventSignalBase& signal, ParameterList parameters) { signal.processEvent(EventData(parameters)); }
  // Sends what a browser would report for a click. A negative generation stands for the one drawn
  // now, so a test passes a number only to imitate a click on an older drawing. The modifier is
  // the name of a parameter, such as "_ctrl", and is sent with the value 1.
  void clickRow(int row, const char* modifier = nullptr, int generation = -1, int column = 0) {
    ParameterList parameters = {{"_row", std::to_string(row)},
                                {"_col", std::to_string(column)},
                                {"_lg", std::to_string(generation < 0 ? generationDrawn() : generation)}};
    if (modifier) parameters.emplace_back(modifier, "1");
    send(rows().cellClicked(), parameters);
  }
  int generationDrawn() {
    std::string html = rows().html();
    // The 9 is the length of the searched text, so the number starts right after the opening quote
    // and stoi stops at the closing one. The rows must carry the attribute for this to work.
    std::size_t at = html.find("data-lg=\"") + 9;
    return std::stoi(html.substr(at));
  }
  static int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    // The search resumes one character after the last match, so overlapping matches would count
    // too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  WApplication app_;
  std::shared_ptr<WStandardItemModel> model_;
  // Does not own the view, which lives in the widget tree under the application's root.
  WTableView* view_ = nullptr;
};

TEST_F(WTableViewTest, DrawsAWindowThatScrollEventsMove) {
  struct Case {
    int scrollTop;
    int first;
  };
  // The window is the viewport plus one screen (16 rows) above and below.
  const Case cases[] = {{0, 0}, {200, 0}, {100000, 4984}, {100200, 4984}, {199700, 9952}, {0, 0}};
  // The cases run in order on one view, and each starts from the window the last one left. At
  // 100000 px the top row is 5000, and 16 less gives 4984. At 100200 px rows 5010 to 5025 are
  // still inside 4984 to 5031, so nothing moves. At 199700 px the top row is 9985, but 48 rows
  // must fit before 10000, which caps the start at 9952.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scrollTop);
    send(view_->scrolled(), {{"_st", std::to_string(c.scrollTop)}, {"_ch", "300"}});
    EXPECT_EQ(view_->firstRenderedRow(), c.first);
    EXPECT_EQ(view_->renderedRowCount(), 48);
    std::string html = rows().html();
    EXPECT_EQ(occurrences(html, "data-r=\""), 48);
    // Two spacers stand in for the rows not drawn and keep the scroll height constant. With the
    // first row at 4984 they are 99680 px and 99360 px, and the 48 rows between them add 960 px,
    // 200000 px in all.
    EXPECT_NE(html.find("<div style=\"height:" + std::to_string(c.first * 20) + "px\"></div>"), std::string::npos);
    EXPECT_NE(html.find("<div style=\"height:" + std::to_string((10000 - c.first - 48) * 20) + "px\"></div></div>"),
              std::string::npos);
  }
}

TEST_F(WTableViewTest, ModelChangesRedrawTheRowsOncePerReply) {
  // Fifty appended rows and one changed cell must end up as a single redraw, so changes are
  // gathered until the batch is taken.
  for (int i = 0; i < 50; ++i) model_->appendRow(std::make_unique<WStandardItem>("more"));
  model_->setData(model_->index(1, 0), std::string("changed"));
  std::string reply = batch();
  EXPECT_EQ(occurrences(reply, "id=\"" + rows().id() + "\""), 1);
  EXPECT_EQ(occurrences(reply, "id=\"" + view_->id() + "\""), 0);  // the scrolled element stays
  // The window still covers rows 0 to 47, so a change in row 9000 sends nothing for the rows part.
  model_->setData(model_->index(9000, 0), std::string("far away"));
  EXPECT_EQ(occurrences(batch(), rows().id()), 0);
}

TEST_F(WTableViewTest, ClicksSelectRowsByMode) {
  struct Step {
    const char* modifier;
    int row;
    std::vector<int> selected;
  };
  struct Case {
    const char* name;
    SelectionMode mode;
    std::vector<Step> steps;
  };
  // The steps of a case build on one another. In extended mode "_ctrl" adds row 3 and makes it the
  // start of the next range, "_shift" on 5 replaces the selection with 3 to 5 and so drops row 1,
  // "_ctrl" on 4 takes that row out again, and a plain click starts over. In single mode the
  // modifiers make no difference.
  const Case cases[] = {
      {"none", SelectionMode::None, {{nullptr, 1, {}}}},
      {"single", SelectionMode::Single, {{nullptr, 1, {1}}, {"_ctrl", 3, {3}}, {"_shift", 5, {5}}}},
      {"extended",
       SelectionMode::Extended,
       {{nullptr, 1, {1}}, {"_ctrl", 3, {1, 3}}, {"_shift", 5, {3, 4, 5}}, {"_ctrl", 4, {3, 5}}, {nullptr, 2, {2}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_->setSelectionMode(c.mode);
    view_->clearSelection();
    for (const Step& step : c.steps) {
      clickRow(step.row, step.modifier);
      std::vector<int> selected;
      for (const WModelIndex& index : view_->selectedIndexes()) selected.push_back(index.row());
      // The vectors are compared element by element, so the ascending order of the selected rows
      // is part of the expectation.
      EXPECT_EQ(selected, step.selected);
    }
  }
}

// A click on a row beside its cells (no column) selects the row and reports its first
// column, and opens no editor there.
TEST_F(WTableViewTest, AClickBesideTheCellsSelectsTheRow) {
  model_->item(2, 0)->setEditable(true);
  view_->setSelectionMode(SelectionMode::Single);
  // With an editable item and this trigger a click on the cell itself would open an editor, so the
  // missing column is the one thing that can keep it closed.
  view_->setEditTriggers(EditTrigger::SingleClicked);
  std::vector<int> columns;
  view_->clicked().connect([&](const WModelIndex& index, const WMouseEvent&) { columns.push_back(index.column()); });
  send(rows().cellClicked(), {{"_row", "2"}, {"_lg", std::to_string(generationDrawn())}});
  ASSERT_EQ(view_->selectedIndexes().size(), 1u);
  EXPECT_EQ(view_->selectedIndexes().front().row(), 2);
  EXPECT_EQ(columns, std::vector<int>{0});
  EXPECT_FALSE(view_->isEditing());
}

TEST_F(WTableViewTest, ClicksDrawnBeforeRowsMovedAreDropped) {
  int clicks = 0;
  view_->clicked().connect([&](const WModelIndex&, const WMouseEvent&) { ++clicks; });
  // Read before the row is removed, so that the second click below carries an outdated number.
  // Were it accepted, it would hit the record that moved up from row 4 to row 3.
  const int drawn = generationDrawn();
  clickRow(3, nullptr, drawn);
  EXPECT_EQ(clicks, 1);
  model_->removeRow(0);
  clickRow(3, nullptr, drawn);
  EXPECT_EQ(clicks, 1);
  // The same row is accepted once the click carries the number of the current drawing, so the
  // earlier refusal came from the number and not from the row.
  clickRow(3);
  EXPECT_EQ(clicks, 2);
}

TEST_F(WTableViewTest, EditorCommitsToTheModelOrIsCancelled) {
  model_->item(2, 1)->setEditable(true);
  send(rows().cellDoubleClicked(), {{"_row", "2"}, {"_col", "0"}, {"_lg", std::to_string(generationDrawn())}});
  EXPECT_FALSE(view_->isEditing());  // column 0 is not editable
  view_->edit(model_->index(2, 1));
  ASSERT_TRUE(view_->isEditing());
  EXPECT_NE(rows().html().find("<input"), std::string::npos);
  EXPECT_NE(rows().html().find("data-keystop=\"enter escape\""), std::string::npos)
      << "Enter and Escape end the edit, not a dialog around the view";
  // Both ways of closing leave "2" in the item: this one drops the edit, and the later one saves
  // an editor whose text was never altered.
  view_->closeEditor(false);
  EXPECT_EQ(model_->item(2, 1)->text(), "2");
  view_->edit(model_->index(2, 1));
  view_->closeEditor(true);
  EXPECT_FALSE(view_->isEditing());
  EXPECT_EQ(model_->item(2, 1)->text(), "2");
  EXPECT_EQ(rows().html().find("<input"), std::string::npos);
}

TEST_F(WTableViewTest, ADisabledViewIsGreyedAndOpensNoEditor) {
  model_->item(2, 1)->setEditable(true);
  view_->setEditTriggers(EditTrigger::SingleClicked);
  view_->setSelectionMode(SelectionMode::Single);
  view_->edit(model_->index(2, 1));
  ASSERT_TRUE(view_->isEditing());
  view_->setDisabled(true);
  EXPECT_FALSE(view_->isEditing()) << "disabling drops the open editor";
  EXPECT_NE(view_->html().find("webui-tv-disabled"), std::string::npos);
  // The item is still editable, so a refusal here shows that the disabled state outweighs the
  // item's own flag.
  view_->edit(model_->index(2, 1));
  EXPECT_FALSE(view_->isEditing());
  EXPECT_FALSE(rows().isExposed()) << "its clicks are not delivered";
  view_->setDisabled(false);
  EXPECT_EQ(view_->html().find("webui-tv-disabled"), std::string::npos);
  // Opening an editor by a click shows that the trigger set before disabling is still in force.
  clickRow(2, nullptr, -1, 1);
  EXPECT_TRUE(view_->isEditing());
  view_->closeEditor(false);
}

TEST_F(WTableViewTest, HiddenColumnsAndHeaderSorting) {
  // Columns keep their model numbers when others are hidden: the remaining one is still drawn,
  // clicked and sorted as column 1.
  view_->setColumnHidden(0, true);
  std::string html = rows().html();
  EXPECT_EQ(html.find("data-c=\"0\""), std::string::npos);
  EXPECT_NE(html.find("data-c=\"1\""), std::string::npos);
  ItemViewPart& header = static_cast<ItemViewPart&>(*view_->children()[0]);
  send(header.cellClicked(), {{"_col", "1"}});
  EXPECT_EQ(view_->sortColumn(), 1);
  EXPECT_EQ(view_->sortOrder(), SortOrder::Ascending);
  // Key 0 belongs to rows 0, 7, 14 and so on, so a stable ascending sort puts "row 7" second.
  EXPECT_EQ(asString(model_->index(1, 0).data()), "row 7");  // stable within equal keys
  // A second click on the column that is already sorted reverses its order; the first row then
  // holds the largest key, 6.
  send(header.cellClicked(), {{"_col", "1"}});
  EXPECT_EQ(view_->sortOrder(), SortOrder::Descending);
  EXPECT_EQ(asString(model_->index(0, 1).data()), "6");
}

TEST_F(WTableViewTest, AlternatingRowsAndColumnAlignment) {
  EXPECT_EQ(occurrences(rows().html(), "webui-tv-alt"), 0);
  view_->setAlternatingRowColors(true);
  view_->setColumnAlignment(1, AlignmentFlag::Right);
  std::string html = rows().html();
  EXPECT_EQ(occurrences(html, "webui-tv-alt"), 24) << "every second of the 48 rows drawn";
  EXPECT_NE(html.find("webui-tv-row webui-tv-alt\" data-r=\"1\""), std::string::npos);
  EXPECT_EQ(html.find("webui-tv-alt\" data-r=\"0\""), std::string::npos);
  EXPECT_EQ(occurrences(html, "text-align:right;"), 48) << "column 1 only";
  EXPECT_EQ(occurrences(html, "text-align:right;padding-right:8px;"), 48) << "apart from the next column's text";
  EXPECT_EQ(occurrences(html, "text-overflow:ellipsis;"), 48 * 2) << "a cut text ends in an ellipsis";
  EXPECT_EQ(view_->columnAlignment(0), AlignmentFlag::Left);
  ItemViewPart& header = static_cast<ItemViewPart&>(*view_->children()[0]);
  EXPECT_EQ(occurrences(header.html(), "text-align:right;"), 1);
  // After a scroll the shade still follows the row's number, not its place in the window.
  send(view_->scrolled(), {{"_st", "100020"}, {"_ch", "300"}});
  html = rows().html();
  // 100020 px puts row 5001 at the top, and 16 less gives 4985. An odd first row tells the two
  // ways of shading apart, since by its place in the window it would be plain. The shade class
  // comes last in the attribute, so the text before the quote ends in it for odd rows and in the
  // row class for even ones.
  const int first = view_->firstRenderedRow();
  EXPECT_NE(html.find(std::string(first % 2 ? "webui-tv-alt" : "webui-tv-row") + "\" data-r=\"" +
                      std::to_string(first) + "\""),
            std::string::npos);
}

// A layout may make the view taller than its own height: the window follows the viewport
// the browser reports, so the rows at the end of a long viewport are drawn too.
TEST_F(WTableViewTest, TheWindowCoversTheViewportTheBrowserReports) {
  send(view_->scrolled(), {{"_st", std::to_string(9000 * 20)}, {"_ch", "1000"}});
  // A viewport of 1000 px holds 50 rows, so the last one shown is 9049, well beyond what the
  // view's own height of 300 px would cover.
  const int last_shown = 9000 + 1000 / 20 - 1;
  EXPECT_LE(view_->firstRenderedRow(), 9000);
  EXPECT_GE(view_->firstRenderedRow() + view_->renderedRowCount(), last_shown + 1);
  // Scrolling within what the browser shows moves the window when its end is not drawn.
  send(view_->scrolled(), {{"_st", std::to_string(9000 * 20 + 60 * 20)}, {"_ch", "1000"}});
  // The top row is now 9060 and the last one shown 9109, so the window has to reach at least 9110,
  // which is last_shown + 61.
  EXPECT_GE(view_->firstRenderedRow() + view_->renderedRowCount(), last_shown + 61);
}

TEST_F(WTableViewTest, HeaderAlignmentAndHeightStandApartFromTheCells) {
  ItemViewPart& header = static_cast<ItemViewPart&>(*view_->children()[0]);
  EXPECT_EQ(header.html().find("height:"), std::string::npos) << "as high as its text by default";
  view_->setColumnAlignment(1, AlignmentFlag::Right);
  view_->setHeaderAlignment(0, AlignmentFlag::Center);
  // A header without an alignment of its own follows its column, so this call is what keeps the
  // header of column 1 from being right-aligned.
  view_->setHeaderAlignment(1, AlignmentFlag::Left);
  view_->setHeaderHeight(28);
  const std::string html = header.html();
  EXPECT_EQ(occurrences(html, "text-align:center;"), 1);
  EXPECT_EQ(occurrences(html, "text-align:right;"), 0) << "the header of column 1 is left-aligned";
  EXPECT_NE(html.find("height:28px;line-height:28px;"), std::string::npos);
  EXPECT_EQ(occurrences(rows().html(), "text-align:right;"), 48) << "the cells keep their column's alignment";
  EXPECT_EQ(occurrences(rows().html(), "text-align:center;"), 0);
  EXPECT_EQ(view_->headerAlignment(0), AlignmentFlag::Center);
  // The view has two columns, so this asks for one that does not exist and gets the default.
  EXPECT_EQ(view_->headerAlignment(2), AlignmentFlag::Left);
}

// A column delegate that draws its cells marked and edits them in a combo box of "a" and "b",
// whose choice ends the edit by itself.
class ChoiceDelegate : public WItemDelegate {
 public:
  // Appends to the output, as the row's markup is already in it. The bracketed mark is what the
  // test counts to tell this drawing from the default one.
  void renderCell(std::string& out, const WModelIndex& index) const override {
    out += "[choice " + asString(index.data()) + "]";
  }
  std::unique_ptr<WWidget> createEditor(const WModelIndex&) const override {
    auto box = std::make_unique<WComboBox>();
    box->addItem("a");
    box->addItem("b");
    WComboBox* raw = box.get();
    // The lambda captures the raw pointer because box is moved out on return. It stays valid, as
    // the box's own signal holds the lambda. Sending the pointer along tells the view which editor
    // asks to be closed, and true asks for the choice to be saved.
    raw->activated().connect([this, raw](int) { closeEditor().emit(raw, true); });
    return box;
  }
  // Supplies the value that is written to the model when the editor is closed with saving, here
  // the text of the chosen entry.
  std::any editState(WWidget* editor, const WModelIndex&) const override {
    return static_cast<WComboBox*>(editor)->currentText();
  }
};

TEST_F(WTableViewTest, EditTriggersOpenTheEditor) {
  struct Case {
    const char* name;
    WFlags<EditTrigger> triggers;
    std::vector<bool> editingAfterClicks;  // after each single click on the cell
    bool editingAfterDoubleClick;
  };
  // The double click is sent alone, without the single clicks a browser would report before it.
  // This is why the single click and selected row triggers expect no editor after it.
  const Case cases[] = {
      {"double click (the default)", EditTrigger::DoubleClicked, {false, false}, true},
      {"single click", EditTrigger::SingleClicked, {true}, false},
      {"click on a selected row", EditTrigger::SelectedClicked, {false, true}, false},
      {"none", EditTrigger::None, {false, false}, false},
  };
  model_->item(2, 1)->setEditable(true);
  view_->setSelectionMode(SelectionMode::Single);
  EXPECT_EQ(view_->editTriggers(), EditTrigger::DoubleClicked);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_->setEditTriggers(c.triggers);
    // The last click of the previous case leaves row 2 selected. Without clearing it, the selected
    // row trigger would open the editor on the first click and not on the second.
    view_->clearSelection();
    for (bool editing : c.editingAfterClicks) {
      clickRow(2, nullptr, -1, 1);
      EXPECT_EQ(view_->isEditing(), editing);
    }
    view_->closeEditor(false);
    view_->clearSelection();
    send(rows().cellDoubleClicked(), {{"_row", "2"}, {"_col", "1"}, {"_lg", std::to_string(generationDrawn())}});
    EXPECT_EQ(view_->isEditing(), c.editingAfterDoubleClick);
    view_->closeEditor(false);
    clickRow(2, nullptr, -1, 0);  // column 0 is not editable
    EXPECT_FALSE(view_->isEditing());
  }
  // A click inside the open editor's cell leaves the editor open and the rows undrawn.
  view_->setEditTriggers(EditTrigger::SingleClicked);
  clickRow(2, nullptr, -1, 1);
  ASSERT_TRUE(view_->isEditing());
  // Takes the redraw that opening the editor caused, so the next batch covers the second click
  // alone.
  batch();
  clickRow(2, nullptr, -1, 1);
  EXPECT_TRUE(view_->isEditing());
  EXPECT_EQ(occurrences(batch(), rows().id()), 0);
  model_->item(2, 1)->setEditable(false);
  view_->closeEditor(false);
}

TEST_F(WTableViewTest, ColumnDelegateDrawsEditsAndClosesItsOwnEditor) {
  auto choice = std::make_shared<ChoiceDelegate>();
  view_->setItemDelegateForColumn(1, choice);
  EXPECT_EQ(view_->itemDelegateForColumn(1), choice);
  // Column 0 has no delegate of its own and falls back to the view's general one.
  EXPECT_EQ(view_->itemDelegate(model_->index(0, 0)), view_->itemDelegate().get());
  std::string html = rows().html();
  EXPECT_EQ(occurrences(html, "[choice "), 48) << "column 1 of every drawn row";
  EXPECT_NE(html.find("row 0"), std::string::npos);

  model_->item(2, 1)->setEditable(true);
  view_->edit(model_->index(2, 1));
  auto* box = dynamic_cast<WComboBox*>(rows().editor());
  ASSERT_NE(box, nullptr);
  choice->closeEditor().emit(nullptr, true);  // another editor's request
  EXPECT_TRUE(view_->isEditing());
  box->setCurrentIndex(1);
  // The choice is signalled by hand. The delegate's handler turns it into a request to close with
  // saving, and the view then stores "b" in the item.
  box->activated().emit(1);
  EXPECT_FALSE(view_->isEditing());
  EXPECT_EQ(model_->item(2, 1)->text(), "b");

  view_->edit(model_->index(2, 1));
  // The first editor is gone once closed, so the pointer to the new one has to be fetched again.
  box = dynamic_cast<WComboBox*>(rows().editor());
  ASSERT_NE(box, nullptr);
  box->setCurrentIndex(0);
  choice->closeEditor().emit(box, false);
  EXPECT_FALSE(view_->isEditing());
  EXPECT_EQ(model_->item(2, 1)->text(), "b") << "closed without saving";

  view_->setItemDelegateForColumn(1, nullptr);
  EXPECT_EQ(occurrences(rows().html(), "[choice "), 0);
}

TEST_F(WTableViewTest, HeaderClicksAreReportedWithAndWithoutSorting) {
  // Each click with the sort the view held when the handler ran.
  std::vector<std::tuple<int, int, SortOrder>> clicks;
  view_->headerClicked().connect(
      [&](int column, const WMouseEvent&) { clicks.emplace_back(column, view_->sortColumn(), view_->sortOrder()); });
  ItemViewPart& header = static_cast<ItemViewPart&>(*view_->children()[0]);
  view_->setSortingEnabled(false);
  send(header.cellClicked(), {{"_col", "1"}});
  EXPECT_EQ(view_->sortColumn(), -1);
  view_->setSortingEnabled(true);
  send(header.cellClicked(), {{"_col", "0"}});
  EXPECT_EQ(view_->sortColumn(), 0);
  send(header.cellClicked(), {{"_col", "0"}});
  send(header.cellClicked(), {{"_col", "5"}});  // no such column
  using Click = std::tuple<int, int, SortOrder>;
  // The handler runs after the view has updated its sort: the first click on column 0 already
  // reports ascending and the second descending. With sorting off the column is reported beside a
  // sort column of -1, and column 5 leaves no entry.
  EXPECT_EQ(clicks, (std::vector<Click>{
                        {1, -1, SortOrder::Ascending}, {0, 0, SortOrder::Ascending}, {0, 0, SortOrder::Descending}}));
}

// A model over its own records, which counts the sorts it is asked for.
class RecordModel : public WAbstractTableModel {
 public:
  explicit RecordModel(int rows) : rows_(rows) {}
  // A valid parent has no rows, which makes the model a flat table without children.
  int rowCount(const WModelIndex& parent = WModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const WModelIndex& parent = WModelIndex()) const override { return parent.isValid() ? 0 : 2; }
  std::any data(const WModelIndex& index, int role = ItemDataRole::Display) const override {
    if (role != ItemDataRole::Display) return {};
    return std::string(index.column() == 0 ? "record " : "value ") + std::to_string(index.row());
  }
  std::any headerData(int section, Orientation, int role) const override {
    if (role != ItemDataRole::Display) return {};
    return std::string(section == 0 ? "Name" : "Value");
  }
  // Leaves the records as they are and counts the call, so the test can prove that a header click
  // did not reach the model.
  void sort(int, SortOrder) override { ++sorts; }
  int sorts = 0;

 private:
  int rows_;
};

TEST(WTableViewOwnModelTest, ShowsRecordsAndASortOrderItIsToldAndScrollsARowIntoView) {
  WApplication app{WEnvironment()};
  auto model = std::make_shared<RecordModel>(1000);
  WTableView* view = app.root()->addNew<WTableView>();
  view->setHeight(300);
  view->setModel(model);
  view->setSortingEnabled(false);
  takeBatch(app);
  ItemViewPart& header = static_cast<ItemViewPart&>(*view->children()[0]);
  ItemViewPart& rows = static_cast<ItemViewPart&>(*view->children()[1]);
  EXPECT_NE(rows.html().find("record 3"), std::string::npos);
  EXPECT_FALSE(model->index(0, 0, model->index(1, 0)).isValid()) << "no children";
  EXPECT_FALSE(model->parent(model->index(1, 1)).isValid());

  // Sorting is disabled, so this changes just the mark in the header; the later click on column 0
  // neither moves it nor sorts.
  view->setSortIndicator(1, SortOrder::Descending);
  EXPECT_NE(header.html().find("Value &#9660;"), std::string::npos);
  std::vector<int> clicked;
  view->headerClicked().connect([&](int column, const WMouseEvent&) { clicked.push_back(column); });
  header.cellClicked().processEvent(EventData(ParameterList{{"_col", "0"}}));
  EXPECT_EQ(clicked, std::vector<int>{0});
  EXPECT_EQ(model->sorts, 0) << "the screen sorts";
  EXPECT_EQ(view->sortColumn(), 1) << "the indicator stays until the screen moves it";

  takeBatch(app);
  view->scrollTo(model->index(500, 0));  // 300 px, 20 px rows: the row's bottom at the viewport's bottom
  // The result is 9720 px, where rows 486 to 500 fill the viewport. Row 495 is among them, so the
  // next request leaves the position alone.
  EXPECT_EQ(view->scrollTop(), 501 * 20 - 300);
  EXPECT_NE(rows.html().find("record 500"), std::string::npos);
  std::string reply = takeBatch(app);
  EXPECT_NE(reply.find("webui.showRow"), std::string::npos);
  view->scrollTo(model->index(495, 0));  // already visible: no move
  EXPECT_EQ(view->scrollTop(), 501 * 20 - 300);
  view->scrollTo(model->index(10, 0));  // above: to the top
  EXPECT_EQ(view->scrollTop(), 200);
  // Row 400 starts at 8000 px, and the hint puts it at the top although scrolling down by default
  // aligns a row with the bottom. The last request, for row 5000 of 1000, keeps this position.
  view->scrollTo(model->index(400, 0), ScrollHint::PositionAtTop);
  EXPECT_EQ(view->scrollTop(), 8000);
  view->scrollTo(model->index(5000, 0));  // no such row
  EXPECT_EQ(view->scrollTop(), 8000);
}

}  // namespace
}  // namespace webui
