/*
 * Checks without a browser what painting, charts and drag and drop produce on the server. Painter
 * tests read the command list of a canvas device, widget tests search the text of the reply, and
 * chart tests read the JSON configuration. Drop tests play the page: they find the "js:drop"
 * signal and process an event with positional parameters inside runWork. The helper widgets write
 * down what reached them, so a test compares one string.
 */
#include "AppTestBatch.h"

#include <webui/Chart/WCartesianChart.h>
#include <webui/Chart/WPieChart.h>
#include <webui/ItemValue.h>
#include <webui/WApplication.h>
#include <webui/WCanvasPaintDevice.h>
#include <webui/WContainerWidget.h>
#include <webui/WDate.h>
#include <webui/WDateTime.h>
#include <webui/WImage.h>
#include <webui/WPaintedWidget.h>
#include <webui/WPainter.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WText.h>
#include <webui/WTime.h>
#include <webui/WTreeView.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace webui {
namespace {

using nlohmann::json;

TEST(WPainterTest, EachCallRecordsItsCommand) {
  struct Case {
    const char* name;
    std::function<void(WPainter&)> draw;
    json command;
  };
  // A translation is recorded as a whole matrix, 1, 0, 0, 1, dx, dy. A missing pen or brush has
  // null for its colour, and an image drawn without a source rectangle ends in 0, 0, -1, -1.
  const Case cases[] = {
      {"pen", [](WPainter& p) { p.setPen(WPen(WColor(1, 2, 3))); }, json::array({"pen", "rgb(1,2,3)", 1.0})},
      {"no pen", [](WPainter& p) { p.setPen(WPen(PenStyle::None)); }, json::array({"pen", nullptr, 0})},
      {"dashed wide pen",
       [](WPainter& p) {
         // A pen made from a style alone is black. The style adds a fourth element, "dash", while
         // the solid pen of the first row has three.
         WPen pen(PenStyle::DashLine);
         pen.setWidth(3);
         p.setPen(pen);
       },
       json::array({"pen", "rgb(0,0,0)", 3.0, "dash"})},
      {"brush", [](WPainter& p) { p.setBrush(WBrush(WColor(StandardColor::Red))); },
       json::array({"brush", "rgb(255,0,0)"})},
      {"no brush", [](WPainter& p) { p.setBrush(WBrush()); }, json::array({"brush", nullptr})},
      {"save", [](WPainter& p) { p.save(); }, json::array({"save"})},
      {"translate", [](WPainter& p) { p.translate(5, 6); }, json::array({"transform", 1, 0, 0, 1, 5.0, 6.0})},
      {"rect", [](WPainter& p) { p.drawRect(WRectF(1, 2, 3, 4)); }, json::array({"rect", 1.0, 2.0, 3.0, 4.0})},
      {"line", [](WPainter& p) { p.drawLine(WPointF(1, 2), WPointF(3, 4)); },
       json::array({"line", 1.0, 2.0, 3.0, 4.0})},
      {"text",
       [](WPainter& p) { p.drawText(WRectF(0, 0, 10, 10), AlignmentFlag::Center | AlignmentFlag::Middle, "a'b"); },
       json::array({"text", 0.0, 0.0, 10.0, 10.0, "center", "middle", "a'b"})},
      {"whole image", [](WPainter& p) { p.drawImage(WPointF(1, 2), WPainter::Image("/i.png", 3, 4)); },
       json::array({"image", "/i.png", 1.0, 2.0, 3.0, 4.0, 0, 0, -1, -1})},
      {"part of an image",
       [](WPainter& p) { p.drawImage(WRectF(0, 0, 5, 5), WPainter::Image("/i.png", 9, 9), WRectF(1, 1, 2, 2)); },
       json::array({"image", "/i.png", 0.0, 0.0, 5.0, 5.0, 1.0, 1.0, 2.0, 2.0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WCanvasPaintDevice device(100, 50);
    WPainter painter(&device);
    c.draw(painter);
    // Only the last command counts, so anything recorded before the call under test does not
    // matter. The JSON library compares numbers by value, so 0 and 0.0 are equal here.
    EXPECT_EQ(device.commands().back(), c.command);
  }
}

TEST(WPainterTest, RestoreGivesBackThePenAndBrushOfSave) {
  WCanvasPaintDevice device(10, 10);
  WPainter painter(&device);
  painter.setBrush(WBrush(WColor(StandardColor::Red)));
  painter.save();
  painter.setBrush(WBrush(WColor(StandardColor::Blue)));
  painter.setPen(WPen(PenStyle::None));
  painter.restore();
  EXPECT_EQ(painter.brush().color().cssText(), "rgb(255,0,0)");
  // The pen was never set before save(), so restore() must bring back the default solid one in
  // place of the None set in between.
  EXPECT_EQ(painter.pen().style(), PenStyle::SolidLine);
  painter.restore();  // nothing saved: no command
  EXPECT_EQ(device.commands().back(), json::array({"restore"}));
  // The last command would look the same after a second "restore", so the count is what proves
  // that the unpaired call recorded nothing.
  EXPECT_EQ(std::count(device.commands().begin(), device.commands().end(), json::array({"restore"})), 1);
}

// Paints a rectangle of the device's size and reports each paint in a text.
class CountingCanvas : public WPaintedWidget {
 public:
  // The text is borrowed: the application's root owns it, and it has to be there whenever the
  // canvas paints.
  explicit CountingCanvas(WText* report) : report_(report) {}
  int paints = 0;

 protected:
  // Changes another widget while painting, which shows whether painting comes before the reply is
  // put together: if it came later, the new text would miss that reply.
  void paintEvent(WPaintDevice* device) override {
    ++paints;
    report_->setText("painted " + std::to_string(static_cast<int>(device->width().toPixels())));
    WPainter painter(device);
    // Covers the whole device, so the recorded command carries the size: 120 by 40 gives
    // ["rect",0.0,0.0,120.0,40.0].
    painter.drawRect(0, 0, device->width().toPixels(), device->height().toPixels());
  }

 private:
  WText* report_;
};

// Gives each test an application of its own. The tests rely on batch() returning only what changed
// since the previous call, and an empty string if nothing did.
class PaintedWidgetTest : public ::testing::Test {
 protected:
  PaintedWidgetTest() : app_(WEnvironment()) {}
  std::string batch() { return takeBatch(app_); }
  WApplication app_;
};

TEST_F(PaintedWidgetTest, PaintsOncePerReplyBeforeTheReplyIsDrawn) {
  auto* report = app_.root()->addNew<WText>();
  auto* canvas = app_.root()->addNew<CountingCanvas>(report);
  canvas->resize(120, 40);
  std::string first = batch();
  EXPECT_EQ(canvas->paints, 1);
  EXPECT_NE(first.find("painted 120"), std::string::npos);  // the text changed by paintEvent went too
  // The canvas element's id is the widget's id with a "c" in front, and its pixel size goes along
  // as data attributes.
  EXPECT_NE(first.find("id=\"c" + canvas->id() + "\" data-width=\"120\" data-height=\"40\""), std::string::npos);
  EXPECT_EQ(batch(), "");
  // Two requests before one reply lead to one paint: the count goes from 1 to 2, not to 3.
  canvas->update();
  canvas->update();
  std::string second = batch();
  EXPECT_EQ(canvas->paints, 2);
  // The commands travel as JSON inside an HTML attribute, so their quotes arrive as &quot;.
  EXPECT_NE(second.find("[&quot;rect&quot;,0.0,0.0,120.0,40.0]"), std::string::npos);
  canvas->resize(60, 40);  // a new size paints again without update()
  EXPECT_NE(batch().find("painted 60"), std::string::npos);
  EXPECT_EQ(canvas->paints, 3);
}

TEST_F(PaintedWidgetTest, AWidgetWithoutASizeWaitsForTheSizeThePageGivesIt) {
  auto* report = app_.root()->addNew<WText>();
  auto* canvas = app_.root()->addNew<CountingCanvas>(report);
  // Neither a percentage nor an automatic length gives the server a pixel size, so painting has to
  // wait for the page to measure the element.
  canvas->resize(WLength(100, WLength::Unit::Percentage), WLength::Auto());
  EXPECT_NE(batch().find("data-paint-measure=\"1\""), std::string::npos);
  EXPECT_EQ(canvas->paints, 0);
  EventSignalBase* resized = canvas->findSignal("js:paintSize");
  ASSERT_NE(resized, nullptr);
  // Plays the page's answer: _a0 is the width and _a1 the height, which come back as data-width
  // 320 and data-height 90.
  app_.runWork([&] { resized->processEvent(EventData({{"_a0", "320"}, {"_a1", "90"}})); });
  EXPECT_NE(batch().find("data-width=\"320\" data-height=\"90\""), std::string::npos);
  EXPECT_EQ(canvas->paints, 1);
  app_.runWork([&] { resized->processEvent(EventData({{"_a0", "320"}, {"_a1", "90"}})); });  // same size
  batch();
  // The page may report a size again without any change. A report equal to the known size must not
  // cost another paint.
  EXPECT_EQ(canvas->paints, 1);
}

class FailingCanvas : public WPaintedWidget {
 protected:
  void paintEvent(WPaintDevice*) override { throw std::runtime_error("paint failed"); }
};

TEST_F(PaintedWidgetTest, AFailingPaintIsShownAsAFailingSlotIs) {
  app_.root()->addNew<FailingCanvas>()->resize(10, 10);
  std::string reply;
  // The exception from paintEvent must not get out of the reply. Its message is shown in the page
  // instead, and the string is declared outside so that the next check can read it.
  EXPECT_NO_THROW(reply = batch());
  EXPECT_NE(reply.find("paint failed"), std::string::npos);
}

// Two rows for the chart tests: a date as text, a number (1.5, then 2.5) and an errors cell. The
// third column covers the conversions, as its first cell is empty and its second holds "7" as
// text.
std::shared_ptr<WStandardItemModel> chartModel() {
  auto model = std::make_shared<WStandardItemModel>(0, 3);
  model->setHeaderData(1, Orientation::Horizontal, std::string("Pages"));
  model->setHeaderData(2, Orientation::Horizontal, std::string("Errors"));
  const char* days[] = {"2026-01-01", "2026-01-02"};
  for (int r = 0; r < 2; ++r) {
    WStandardItem::Items row;
    row.push_back(std::make_unique<WStandardItem>(days[r]));
    row.push_back(std::make_unique<WStandardItem>());
    // Stored as a double through setData, since the item constructors used beside it take text or
    // nothing.
    row.back()->setData(r + 1.5, ItemDataRole::Display);
    row.push_back(std::make_unique<WStandardItem>(r == 0 ? "" : "7"));  // an empty cell, a number as text
    model->appendRow(std::move(row));
  }
  return model;
}

TEST(WCartesianChartTest, DrawsTheModelsSeriesAsChartJsData) {
  struct Case {
    Chart::ChartType type;
    Chart::SeriesType series;
    json pages;
    json errors;
    const char* datasetType;
  };
  // The empty cell becomes null and the text "7" becomes 7.0. A category chart sends bare values
  // in row order, while a scatter chart sends each value as an object with its own x.
  const Case cases[] = {
      {Chart::ChartType::Category, Chart::SeriesType::Bar, json::array({1.5, 2.5}), json::array({nullptr, 7.0}), "bar"},
      {Chart::ChartType::Category, Chart::SeriesType::Line, json::array({1.5, 2.5}), json::array({nullptr, 7.0}),
       "line"},
      {Chart::ChartType::Scatter, Chart::SeriesType::Point,
       json::parse(R"([{"x":"2026-01-01","y":1.5},{"x":"2026-01-02","y":2.5}])"),
       json::parse(R"([{"x":"2026-01-01","y":null},{"x":"2026-01-02","y":7.0}])"), "scatter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.series));
    Chart::WCartesianChart chart(c.type);
    chart.setModel(chartModel());
    chart.setXSeriesColumn(0);
    chart.addSeries(std::make_unique<Chart::WDataSeries>(1, c.series));
    chart.addSeries(std::make_unique<Chart::WDataSeries>(2, c.series, Chart::Axis::Y2));
    chart.addSeries(std::make_unique<Chart::WDataSeries>(9, c.series));  // no such column: left out
    json config = chart.chartConfiguration();
    // Refers into config, which therefore has to stay in place while sets is used.
    const json& sets = config["data"]["datasets"];
    // Three series were added but one names column 9 of a three-column model, so two data sets
    // remain and the indexes below stay 0 and 1.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0]["label"], "Pages");
    EXPECT_EQ(sets[0]["data"], c.pages);
    EXPECT_EQ(sets[1]["data"], c.errors);
    EXPECT_EQ(sets[0]["type"], c.datasetType);
    EXPECT_EQ(sets[1]["yAxisID"], "y2");
    EXPECT_TRUE(config["options"]["scales"].contains("y2"));
    // Category charts share one list of labels. Scatter points carry their x values themselves, so
    // the key must be absent and not merely empty.
    if (c.type == Chart::ChartType::Category)
      EXPECT_EQ(config["data"]["labels"], json::array({"2026-01-01", "2026-01-02"}));
    else
      EXPECT_FALSE(config["data"].contains("labels"));
  }
}

TEST(WCartesianChartTest, AxesLegendPaddingAndDatesReachTheConfiguration) {
  Chart::WCartesianChart chart(Chart::ChartType::Scatter);
  chart.setModel(chartModel());
  chart.setXSeriesColumn(0);
  chart.setLegendEnabled(true);
  chart.axis(Chart::Axis::X).setScale(Chart::AxisScale::DateTime);
  chart.axis(Chart::Axis::Y).setLabelFormat("%.1f");
  chart.axis(Chart::Axis::Y).setTitle("count");
  chart.setPlotAreaPadding(80, Side::Top | Side::Bottom | Side::Left);
  // The second call changes the right side only. The other three keep the 80 of the call before,
  // as the expected padding shows.
  chart.setPlotAreaPadding(220, Side::Right);
  chart.addSeries(std::make_unique<Chart::WDataSeries>(1, Chart::SeriesType::Line));
  json config = chart.chartConfiguration();
  EXPECT_EQ(config["options"]["plugins"]["legend"]["display"], true);
  EXPECT_EQ(config["options"]["layout"]["padding"], json::parse(R"({"top":80,"bottom":80,"left":80,"right":220})"));
  // A date-time scale is a linear one to Chart.js. That its numbers are dates is told apart from
  // the options, in "dates" under "webui".
  EXPECT_EQ(config["options"]["scales"]["x"]["type"], "linear");
  EXPECT_EQ(config["options"]["scales"]["y"]["title"]["text"], "count");
  // Compares the whole object, so a key added to this part of the configuration fails here and not
  // only a changed value.
  EXPECT_EQ(config["webui"], json::parse(R"({"dates":"datetime","formats":{"y":"%.1f"},"plotArea":true})"));
}

// Date and date-time X values reach the browser in the form its part reads, not in the
// session's language.
TEST(WCartesianChartTest, DateXValuesAreSentAsIsoTexts) {
  auto model = std::make_shared<WStandardItemModel>(2, 2);
  model->setData(model->index(0, 0), WDate(2026, 3, 30));
  // A date-time value keeps its time of day, "2026-04-02 14:00:00", while the plain date in the
  // row above is sent without one.
  model->setData(model->index(1, 0), WDateTime(WDate(2026, 4, 2), WTime(14, 0, 0)));
  model->setData(model->index(0, 1), 3.0);
  model->setData(model->index(1, 1), 0);
  Chart::WCartesianChart chart(Chart::ChartType::Scatter);
  chart.setModel(model);
  chart.setXSeriesColumn(0);
  chart.addSeries(std::make_unique<Chart::WDataSeries>(1, Chart::SeriesType::Line));
  json data = chart.chartConfiguration()["data"]["datasets"][0]["data"];
  EXPECT_EQ(data[0]["x"], "2026-03-30");
  EXPECT_EQ(data[1]["x"], "2026-04-02 14:00:00");
}

TEST(WCartesianChartTest, ModelChangesRedrawTheChartWithTheNextReply) {
  // The braces matter: with round brackets this line would declare a function, not an application.
  WApplication app{WEnvironment()};
  auto model = chartModel();
  auto* chart = app.root()->addNew<Chart::WCartesianChart>();
  chart->setModel(model);
  chart->addSeries(std::make_unique<Chart::WDataSeries>(1, Chart::SeriesType::Bar));
  app.flush();
  // Acknowledging the first drawing clears it from the outbox, so what follows concerns the redraw
  // alone.
  app.outbox().acknowledge(app.outbox().lastSequence());
  model->item(0, 1)->setData(42.0, ItemDataRole::Display);
  // The new row has a first cell only, so the series in column 1 gets null for it. Together with
  // the changed first value this gives [42.0,2.5,null].
  model->appendRow(std::make_unique<WStandardItem>("2026-01-03"));
  app.flush();
  // Asks for what came after the last but one sequence number, which is the newest batch.
  std::string batch = app.outbox().after(app.outbox().lastSequence() - 1);
  EXPECT_NE(batch.find("[42.0,2.5,null]"), std::string::npos);
  // Looks for a second "data-chart" past the first one: two model changes must end in a single
  // redraw.
  EXPECT_EQ(batch.find("data-chart", batch.find("data-chart") + 1), std::string::npos);  // drawn once
}

TEST(WPieChartTest, SlicesTakeTheirLabelsValuesBrushesAndToolTipsFromTheModel) {
  auto model = chartModel();
  model->item(1, 1)->setToolTip("second");
  Chart::WPieChart pie;
  pie.setModel(model);
  pie.setLabelsColumn(0);
  pie.setDataColumn(2);  // an empty cell counts as 0
  // Sets the brush of the second slice only, so the first still takes its colour from the palette.
  pie.setBrush(1, WBrush(WColor(0, 255, 0)));
  pie.setDisplayLabels(Chart::LabelOption::Outside | Chart::LabelOption::TextLabel |
                       Chart::LabelOption::TextPercentage);
  json config = pie.chartConfiguration();
  EXPECT_EQ(config["type"], "pie");
  EXPECT_EQ(config["data"]["labels"], json::array({"2026-01-01", "2026-01-02"}));
  // Refers into config and must not be used after config is assigned again further down.
  const json& set = config["data"]["datasets"][0];
  // A slice needs a size, so the empty cell counts as 0 here, where the Cartesian chart sends
  // null.
  EXPECT_EQ(set["data"], json::array({0, 7.0}));
  EXPECT_EQ(set["backgroundColor"][0], "#4e79a7");  // the palette's first colour
  EXPECT_EQ(set["backgroundColor"][1], WColor(0, 255, 0).cssText());
  EXPECT_EQ(config["webui"]["pieLabels"], json::parse(R"({"position":"outside","text":true,"percentage":true})"));
  // Tool tips come from the items of the data column. "second" was set in column 1, so it shows up
  // only once that column supplies the data.
  pie.setDataColumn(1);
  config = pie.chartConfiguration();
  EXPECT_EQ(config["webui"]["tooltips"], json::array({"", "second"}));

  // Without labels, and without a data column: no label drawing, no slices.
  pie.setDisplayLabels(Chart::LabelOption::Inside);
  // A position alone asks for neither text nor percentage, so there is nothing to draw and the
  // entry is null.
  EXPECT_TRUE(pie.chartConfiguration()["webui"]["pieLabels"].is_null());
  // The model has three columns, so column 7 does not exist: labels go away together with the
  // slices.
  pie.setDataColumn(7);
  config = pie.chartConfiguration();
  EXPECT_TRUE(config["data"]["datasets"].empty());
  EXPECT_TRUE(config["data"]["labels"].empty());
}

// A drop target that records what reached it.
class Target : public WContainerWidget {
 public:
  std::string received;

 protected:
  // Writes type, source name, position inside the widget and the Control key into one string, as
  // in "thumb-page from thumb at 7,9 ctrl". A source that is not a widget shows as "?".
  void dropEvent(WDropEvent event) override {
    auto* source = dynamic_cast<WWidget*>(event.source());
    received = event.mimeType() + " from " + (source ? source->objectName() : "?") + " at " +
               std::to_string(event.mouseEvent()->widget().x) + "," + std::to_string(event.mouseEvent()->widget().y) +
               (event.mouseEvent()->modifiers() & static_cast<int>(KeyboardModifier::Control) ? " ctrl" : "");
  }
};

// One drop target and two images: one offers the type the target takes, the other a different
// type. That is enough to vary type and source independently.
class DropTest : public ::testing::Test {
 protected:
  DropTest() : app_(WEnvironment()) {
    target_ = app_.root()->addNew<Target>();
    target_->acceptDrops("thumb-page", "hover");
    source_ = app_.root()->addNew<WImage>();
    source_->setObjectName("thumb");
    source_->setDraggable("thumb-page");
    other_ = app_.root()->addNew<WImage>();
    other_->setObjectName("other");
    other_->setDraggable("other-type");
  }
  // Plays the page's drop signal. _a0 is the type, _a1 the source's id, _a4 and _a5 the position
  // in the target, and _a6 the modifier keys. The row and generation parameters stay at -1 for a
  // drop that involves no rows.
  void drop(WWidget* on, const std::string& mimeType, const std::string& sourceId, const std::string& modifiers = "0",
            const std::string& row = "-1", const std::string& generation = "-1") {
    EventSignalBase* signal = on->findSignal("js:drop");
    // A failed ASSERT leaves this helper only; the calling test goes on with its own checks.
    ASSERT_NE(signal, nullptr);
    ParameterList parameters = {{"_a0", mimeType},   {"_a1", sourceId}, {"_a2", "100"},     {"_a3", "200"},
                                {"_a4", "7"},        {"_a5", "9"},      {"_a6", modifiers}, {"_a7", row},
                                {"_a8", generation}, {"_a9", "-1"},     {"_a10", "-1"}};
    app_.runWork([&] { signal->processEvent(EventData(parameters)); });
  }
  WApplication app_;
  Target* target_ = nullptr;
  WImage* source_ = nullptr;
  WImage* other_ = nullptr;
};

TEST_F(DropTest, OnlyDragsThePageCouldMakeAreDelivered) {
  struct Case {
    const char* name;
    std::function<void()> before;
    std::string mimeType;
    // A function, so that the id is read when the row runs, after its preparation.
    std::function<std::string()> sourceId;
    std::string expected;
  };
  const Case cases[] = {
      {"a drop of an accepted type", [] {}, "thumb-page", [&] { return source_->id(); },
       "thumb-page from thumb at 7,9"},
      {"a type the target does not take", [] {}, "other-type", [&] { return other_->id(); }, ""},
      {"a source that offers another type", [] {}, "thumb-page", [&] { return other_->id(); }, ""},
      {"an unknown source", [] {}, "thumb-page", [] { return std::string("nope"); }, ""},
      {"a hidden source", [&] { source_->hide(); }, "thumb-page", [&] { return source_->id(); }, ""},
      {"a source no longer draggable", [&] { source_->unsetDraggable(); }, "thumb-page", [&] { return source_->id(); },
       ""},
      {"after stopAcceptDrops", [&] { target_->stopAcceptDrops("thumb-page"); }, "thumb-page",
       [&] { return source_->id(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Any delivered drop writes a text that is not empty, so a string still empty afterwards
    // proves that dropEvent was not called.
    target_->received.clear();
    // This line and the next two undo what an earlier row may have done: hiding the source, ending
    // its drags or stopping the target. Without them a later row could pass for the wrong reason.
    source_->show();
    source_->setDraggable("thumb-page");
    target_->acceptDrops("thumb-page", "hover");
    c.before();
    drop(target_, c.mimeType, c.sourceId());
    EXPECT_EQ(target_->received, c.expected);
  }
  // The last row stopped the drops, so the target has to accept them again first.
  target_->acceptDrops("thumb-page", "hover");
  drop(target_, "thumb-page", source_->id(), "2");
  EXPECT_EQ(target_->received, "thumb-page from thumb at 7,9 ctrl");
  EXPECT_NE(target_->html().find("data-drop=\"{&quot;thumb-page&quot;:&quot;hover&quot;}\""), std::string::npos);
  EXPECT_NE(source_->html().find("data-drag=\"thumb-page\""), std::string::npos);
}

class UsersModel : public WStandardItemModel {
 public:
  using WStandardItemModel::WStandardItemModel;
  // This type is what the table offers for its rows, as the data-drag check below shows, and it
  // must equal the one passed to acceptDrops on the tree.
  std::string mimeType() const override { return "varn_user"; }
};

// Records the target node and the dragged selection.
class RolesTree : public WTreeView {
 public:
  std::string received;

 protected:
  void dropEvent(const WDropEvent& event, const WModelIndex& index) override {
    // A drag out of an item view has the selection model as its source, not the view, so the
    // dragged rows are read from there.
    auto* selection = dynamic_cast<WItemSelectionModel*>(event.source());
    received = (index.isValid() ? asString(index.data()) : std::string("none")) + ":";
    for (const WModelIndex& selected : selection->selectedIndexes()) received += " " + asString(selected.data());
  }
};

TEST_F(DropTest, RowsOfATableDropOnDropEnabledNodesOfATree) {
  auto users = std::make_shared<UsersModel>(0, 1);
  for (int i = 0; i < 4; ++i) users->appendRow(std::make_unique<WStandardItem>("user " + std::to_string(i)));
  auto* table = app_.root()->addNew<WTableView>();
  table->setModel(users);
  table->setSelectionMode(SelectionMode::Extended);
  table->setDragEnabled(true);
  auto roles = std::make_shared<WStandardItemModel>(0, 1);
  roles->appendRow(std::make_unique<WStandardItem>("role 1"));
  // Only "role 1" is given the drop flag; "plain" keeps its default flags and serves as the node
  // that refuses drops.
  roles->item(0)->setFlags(ItemFlag::DropEnabled);
  roles->appendRow(std::make_unique<WStandardItem>("plain"));
  auto* tree = app_.root()->addNew<RolesTree>();
  tree->setModel(roles);
  tree->setDropsEnabled(true);
  tree->acceptDrops("varn_user");
  const std::string treeHtml = tree->html();  // draws generation 1
  const std::string tableHtml = table->html();
  EXPECT_NE(tableHtml.find("data-drag=\"varn_user\""), std::string::npos);
  // Row 2 is selected on the server, so a drag that starts from row 2 carries the existing
  // selection.
  table->select(users->index(2, 0));

  // _a7 and _a8 name the target row and the tree's drawing, _a9 and _a10 the source row and the
  // table's drawing. Returns what the tree recorded, or an empty string if the drop did not reach
  // it.
  auto dropRow = [&](const std::string& row, const std::string& sourceRow, const std::string& sourceGeneration) {
    EventSignalBase* signal = tree->findSignal("js:drop");
    ParameterList parameters = {{"_a0", "varn_user"}, {"_a1", table->id()}, {"_a7", row},
                                {"_a8", "1"},         {"_a9", sourceRow},   {"_a10", sourceGeneration}};
    tree->received.clear();
    app_.runWork([&] { signal->processEvent(EventData(parameters)); });
    return tree->received;
  };
  // The attribute's name, equals sign and quote take 9 characters, so this reads the one digit
  // after them. It holds for generations below ten.
  const std::string generation = tableHtml.substr(tableHtml.find("data-lg=\"") + 9, 1);
  EXPECT_EQ(dropRow("0", "2", generation), "role 1: user 2");
  // The drop is delivered all the same, but with an invalid index, which the tree records as
  // "none".
  EXPECT_EQ(dropRow("1", "2", generation), "none: user 2");    // a node that takes no drops
  EXPECT_EQ(dropRow("0", "3", generation), "role 1: user 3");  // an unselected row is selected first
  EXPECT_EQ(dropRow("0", "3", "99"), "");                      // a row of an older drawing: dropped
}

}  // namespace
}  // namespace webui
