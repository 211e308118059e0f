/*
 * Builds one page with painted canvases, charts, draggable thumbnails and a user table beside a
 * role tree, for tests that work it through a browser. The constructor makes the shared image and
 * the report text first, because the build steps pass both on to their widgets. Handlers and drop
 * events then write their outcome into such texts, where it can be read from the page. Widgets and
 * signal handlers hold plain pointers to one another, which works as long as the root keeps them
 * all.
 */
#include "PaintTestApp.h"
#include "TestNamed.h"

#include <webui/Chart/WCartesianChart.h>
#include <webui/Chart/WPieChart.h>
#include <webui/ItemValue.h>
#include <webui/WContainerWidget.h>
#include <webui/WDate.h>
#include <webui/WImage.h>
#include <webui/WMemoryResource.h>
#include <webui/WPaintDevice.h>
#include <webui/WPaintedWidget.h>
#include <webui/WPainter.h>
#include <webui/WPushButton.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WText.h>
#include <webui/WTreeView.h>

namespace webui {
namespace {

// A 2x2 blue PNG.
const std::vector<unsigned char> kBlueSquare = {
    137, 80, 78, 71, 13, 10,  26,  10,  0,   0,   0,  13,  73, 72, 68, 82, 0,  0,   0,   2,  0,   0,  0,   2,
    8,   2,  0,  0,  0,  253, 212, 154, 115, 0,   0,  0,   15, 73, 68, 65, 84, 120, 156, 99, 96,  96, 248, 15,
    70,  96, 10, 0,  23, 246, 3,   253, 126, 235, 55, 243, 0,  0,  0,  0,  73, 69,  78,  68, 174, 66, 96,  130};

// Background, a filled rectangle (red, or green after recolouring), an ellipse, a line,
// a text and an image; counts its paint events.
class TestCanvas : public WPaintedWidget {
 public:
  TestCanvas(std::shared_ptr<WMemoryResource> image, WText* count) : image_(std::move(image)), count_(count) {}
  // Asks for two updates in one event, so the paint count tells whether they are merged: one click
  // should raise it by one.
  void recolor() {
    green_ = !green_;
    update();
    update();
  }

 protected:
  void paintEvent(WPaintDevice* device) override {
    // Counted here and not in recolor(), so paints for any cause are included. The changed text
    // belongs to the same reply as the drawing.
    count_->setText("paints: " + std::to_string(++paints_));
    WPainter painter(device);
    const double w = device->width().toPixels(), h = device->height().toPixels();
    // Painted first, since each later shape goes over what is already there.
    painter.fillRect(WRectF(0, 0, w, h), WBrush(WColor(220, 234, 252)));
    // Without a pen the rectangle and the ellipse get no outline. The line and the text further
    // down need one again, hence the black pen set before them.
    painter.setPen(WPen(PenStyle::None));
    painter.setBrush(WBrush(green_ ? WColor(0, 160, 0) : WColor(200, 0, 0)));
    painter.drawRect(10, 10, 50, 40);
    painter.setBrush(WBrush(WColor(StandardColor::Blue)));
    painter.drawEllipse(WRectF(70, 10, 40, 40));
    painter.setPen(WPen(WColor(StandardColor::Black)));
    painter.drawLine(WPointF(0, 80), WPointF(w, 80));
    painter.drawText(WRectF(10, 55, 100, 20), AlignmentFlag::Left | AlignmentFlag::Top, "painted <text>");
    // Stretches the 2 by 2 image to 20 by 20 pixels. The last two arguments are the image's own
    // size, not the size drawn.
    painter.drawImage(WRectF(150, 10, 20, 20), WPainter::Image(image_->url(), 2, 2));
  }

 private:
  // Shared ownership keeps the resource alive for as long as this canvas may put its URL into a
  // drawing.
  std::shared_ptr<WMemoryResource> image_;
  WText* count_;
  int paints_ = 0;
  bool green_ = false;
};

// Draws the size the page gave it as text.
class SizedCanvas : public WPaintedWidget {
 public:
  explicit SizedCanvas(WText* size) : size_(size) {}

 protected:
  void paintEvent(WPaintDevice* device) override {
    // Cuts fractions off, so a measured width of 299.6 is reported as 299.
    const int w = static_cast<int>(device->width().toPixels()), h = static_cast<int>(device->height().toPixels());
    size_->setText("size " + std::to_string(w) + "x" + std::to_string(h));
    WPainter painter(device);
    painter.fillRect(WRectF(0, 0, w, h), WBrush(WColor(0, 0, 200)));
  }

 private:
  WText* size_;
};

// A thumbnail that takes drops of other thumbnails.
class TestThumb : public WImage {
 public:
  TestThumb(const WLink& link, WText* report) : WImage(link), report_(report) {
    acceptDrops("thumb-page", "img_drop_target_hover");
  }

 protected:
  void dropEvent(WDropEvent event) override {
    // Leaves out other types, a thumbnail dropped onto itself and an event without a mouse event.
    // The last check must come first because the position is read from that event below.
    if (event.mimeType() != "thumb-page" || event.source() == this || !event.mouseEvent()) return;
    const auto* source = dynamic_cast<WWidget*>(event.source());
    // The thumbnails are 40 pixels high, so 20 is the middle: a drop at y 19 reports "before" and
    // one at y 20 reports "after".
    report_->setText("moved " + (source ? source->objectName() : std::string("?")) + " onto " + objectName() + " " +
                     (event.mouseEvent()->widget().y >= 20 ? "after" : "before"));
  }

 private:
  WText* report_;
};

class UsersModel : public WStandardItemModel {
 public:
  using WStandardItemModel::WStandardItemModel;
  // Must stay equal to the type that RoleTree accepts, or the tree takes no rows from the table.
  std::string mimeType() const override { return "varn_user"; }
};

// Role nodes take dropped users: each selected row of the source, last first.
class RoleTree : public WTreeView {
 public:
  explicit RoleTree(WText* report) : report_(report) {
    setDropsEnabled(true);
    acceptDrops("varn_user");
  }

 protected:
  void dropEvent(const WDropEvent& event, const WModelIndex& target) override {
    // Dragged rows arrive as the selection model of the table. Any other kind of source gives null
    // here and is turned away on the next line.
    auto* selection = dynamic_cast<WItemSelectionModel*>(event.source());
    if (event.mimeType() != "varn_user" || !selection) return;
    std::string role = asString(target.data(ItemDataRole::User));
    // The role's number is kept as User data. A target that yields no text for it is reported, so
    // that a test can tell an ignored drop from one that never arrived.
    if (role.empty()) return report_->setText("drop ignored");
    std::string users;
    // Copied into a local, so that both reverse iterators belong to the same set. With rows 1 and
    // 3 selected the report ends in "id3,id1".
    WModelIndexSet selected = selection->selectedIndexes();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
      users += (users.empty() ? "" : ",") + asString(it->data(ItemDataRole::User));
    report_->setText("role " + role + " got " + users);
  }

 private:
  WText* report_;
};

}  // namespace

std::unique_ptr<WApplication> PaintTestApp::create(const WEnvironment& environment) {
  return std::make_unique<PaintTestApp>(environment);
}

PaintTestApp::PaintTestApp(const WEnvironment& environment) : WApplication(environment) {
  setTitle("paint test");
  // Has to exist before buildPainted and buildThumbs, which hand this pointer to their widgets.
  image_ = std::make_shared<WMemoryResource>("image/png", kBlueSquare);
  // Plain format shows reported names as they are, with no markup read into them.
  report_ = named(root()->addNew<WText>("", TextFormat::Plain), "report");
  buildPainted();
  buildCharts();
  buildThumbs();
  buildUserRoles();
}

void PaintTestApp::buildPainted() {
  auto* count = named(root()->addNew<WText>("", TextFormat::Plain), "paint-count");
  auto* canvas = named(root()->addNew<TestCanvas>(image_, count), "painted");
  canvas->resize(200, 100);
  // The position is relative to the canvas, so a click at its top left corner reports "clicked
  // 0,0" wherever the canvas lies on the page.
  canvas->clicked().connect([this](const WMouseEvent& event) {
    report_->setText("clicked " + std::to_string(event.widget().x) + "," + std::to_string(event.widget().y));
  });
  auto* recolor = named(root()->addNew<WPushButton>("recolor"), "recolor");
  recolor->clicked().connect([canvas] { canvas->recolor(); });

  auto* size = named(root()->addNew<WText>("", TextFormat::Plain), "auto-size");
  auto* box = root()->addNew<WContainerWidget>();
  // The canvas inside is sized in percent only, so this fixed box is what gives the page something
  // to measure.
  box->resize(300, 80);
  auto* sized = named(box->addNew<SizedCanvas>(size), "painted-auto");
  sized->resize(WLength(100, WLength::Unit::Percentage), WLength(100, WLength::Unit::Percentage));
}

void PaintTestApp::buildCharts() {
  auto model = std::make_shared<WStandardItemModel>(0, 3);
  model->setHeaderData(0, Orientation::Horizontal, std::string("Name"));
  model->setHeaderData(1, Orientation::Horizontal, std::string("Pages"));
  model->setHeaderData(2, Orientation::Horizontal, std::string("Errors"));
  // Holds the model by shared pointer. The button below keeps a copy of this function, which can
  // go on adding rows after buildCharts has returned.
  auto addRow = [model](const std::string& name, double pages, double errors) {
    WStandardItem::Items row;
    row.push_back(std::make_unique<WStandardItem>(name));
    row.push_back(std::make_unique<WStandardItem>());
    row.push_back(std::make_unique<WStandardItem>());
    // Set as numbers, while the name goes in as text through the constructor.
    row[1]->setData(pages, ItemDataRole::Display);
    row[2]->setData(errors, ItemDataRole::Display);
    model->appendRow(std::move(row));
  };
  addRow("a", 1, 4);
  addRow("b", 2, 5);
  addRow("c", 3, 6);
  auto* chart = named(root()->addNew<Chart::WCartesianChart>(), "chart");
  chart->resize(500, 300);
  chart->setModel(model);
  chart->setXSeriesColumn(0);
  chart->setLegendEnabled(true);
  chart->axis(Chart::Axis::X).setTitle("name");
  chart->axis(Chart::Axis::Y).setTitle("count");
  chart->axis(Chart::Axis::Y).setLabelFormat("%.1f");
  chart->addSeries(std::make_unique<Chart::WDataSeries>(1, Chart::SeriesType::Bar));
  chart->addSeries(std::make_unique<Chart::WDataSeries>(2, Chart::SeriesType::Line));
  auto* add = named(root()->addNew<WPushButton>("chart-add"), "chart-add");
  // Each click appends one more "d" row. The pie further down shows the same model, so it gains a
  // slice of 7 at the same time.
  add->clicked().connect([addRow] { addRow("d", 7, 8); });

  auto dates = std::make_shared<WStandardItemModel>(0, 2);
  dates->setHeaderData(1, Orientation::Horizontal, std::string("Logins"));
  for (int day = 1; day <= 3; ++day) {
    WStandardItem::Items row;
    // The date is put together as text with a fixed "0", which fits single-digit days only; the
    // loop ends at 3.
    row.push_back(std::make_unique<WStandardItem>("2026-01-0" + std::to_string(day)));
    row.push_back(std::make_unique<WStandardItem>());
    row[1]->setData(day * 10.0, ItemDataRole::Display);
    dates->appendRow(std::move(row));
  }
  auto* dated = named(root()->addNew<Chart::WCartesianChart>(Chart::ChartType::Scatter), "chart-dates");
  dated->resize(500, 300);
  dated->setBackground(WBrush(WColor(220, 220, 220)));
  dated->setModel(dates);
  dated->setXSeriesColumn(0);
  dated->setLegendEnabled(true);
  dated->axis(Chart::Axis::X).setScale(Chart::AxisScale::Date);
  dated->setPlotAreaPadding(80, Side::Top | Side::Bottom | Side::Left);
  // Overrides nothing: the call above left out the right side, which gets the wider margin here.
  dated->setPlotAreaPadding(220, Side::Right);
  dated->addSeries(std::make_unique<Chart::WDataSeries>(1, Chart::SeriesType::Line, Chart::Axis::Y1));

  buildManySeriesCharts();

  auto* pie = named(root()->addNew<Chart::WPieChart>(), "chart-pie");
  pie->resize(500, 300);
  pie->setModel(model);
  pie->setLabelsColumn(0);
  pie->setDataColumn(1);
  pie->setBrush(1, WBrush(WColor(0, 255, 0)));
  pie->setDisplayLabels(Chart::LabelOption::Outside | Chart::LabelOption::TextLabel |
                        Chart::LabelOption::TextPercentage);
  // Goes to the first item of column 1, the pie's data column, and so belongs to slice "a". The
  // pie already has its model by now.
  model->item(0, 1)->setToolTip("the first");
}

// A report's chart of twenty activities by day, as the report builder sets it up, and the
// same chart without rows or series.
void PaintTestApp::buildManySeriesCharts() {
  constexpr int kSeries = 20;
  // One column more than there are series, because column 0 holds the day.
  auto many = std::make_shared<WStandardItemModel>(0, kSeries + 1);
  for (int c = 1; c <= kSeries; ++c)
    many->setHeaderData(c, Orientation::Horizontal, "UserActivityNumber" + std::to_string(c));
  for (int day = 1; day <= 5; ++day) {
    WStandardItem::Items row;
    row.push_back(std::make_unique<WStandardItem>());
    // A date value this time, not a text as in the chart before, so both kinds of X value end up
    // on the page.
    row[0]->setData(WDate(2026, 1, day), ItemDataRole::Display);
    for (int c = 1; c <= kSeries; ++c) {
      row.push_back(std::make_unique<WStandardItem>());
      // Gives repeatable values from 0 to 6: day 3 in column 5 is 15 % 7, which is 1. Columns 7
      // and 14 come out as 0 on each day.
      row[c]->setData(static_cast<double>(day * c % 7), ItemDataRole::Display);
    }
    many->appendRow(std::move(row));
  }
  // Both charts go through the same calls and differ only in name and model, so the empty one
  // tests the same setup without data.
  auto setUp = [this](const std::string& name, const std::shared_ptr<WStandardItemModel>& model) {
    auto* chart = named(root()->addNew<Chart::WCartesianChart>(Chart::ChartType::Scatter), name);
    chart->resize(700, 400);
    chart->setModel(model);
    chart->setXSeriesColumn(0);
    chart->setLegendEnabled(true);
    chart->axis(Chart::Axis::X).setScale(Chart::AxisScale::Date);
    chart->axis(Chart::Axis::Y).setLabelFormat("%.1f");
    chart->setPlotAreaPadding(80, Side::Top | Side::Bottom | Side::Left);
    chart->setPlotAreaPadding(220, Side::Right);
    std::vector<std::unique_ptr<Chart::WDataSeries>> lines;
    // Starts at 1 to skip the X column. A model without columns never enters the loop, and the
    // chart is then given an empty list.
    for (int c = 1; c < model->columnCount(); ++c)
      lines.push_back(std::make_unique<Chart::WDataSeries>(c, Chart::SeriesType::Line, Chart::Axis::Y1));
    chart->setSeries(std::move(lines));
  };
  setUp("chart-many", many);
  // Has no column at all, so even the X column chosen in setUp does not exist in it.
  setUp("chart-empty", std::make_shared<WStandardItemModel>(0, 0));
}

void PaintTestApp::buildThumbs() {
  auto* strip = root()->addNew<WContainerWidget>();
  for (int i = 1; i <= 2; ++i) {
    auto* cell = strip->addNew<WContainerWidget>();
    auto* thumb = named(cell->addNew<TestThumb>(WLink(image_), report_), "thumb-" + std::to_string(i));
    thumb->resize(40, 40);
    auto* dragImage = named(cell->addNew<WImage>(WLink(image_)), "drag-image-" + std::to_string(i));
    dragImage->resize(20, 20);
    // Hidden on the page itself; it is there to be handed to setDraggable as the picture for the
    // drag.
    dragImage->hide();
    // The type is the one TestThumb accepts in its constructor, so each thumbnail can be dropped
    // onto the other.
    thumb->setDraggable("thumb-page", dragImage, true);
  }
}

void PaintTestApp::buildUserRoles() {
  auto users = std::make_shared<UsersModel>(0, 2);
  users->setHeaderData(0, Orientation::Horizontal, std::string("Usuario"));
  users->setHeaderData(1, Orientation::Horizontal, std::string("Tipo"));
  for (int i = 0; i < 5; ++i) {
    WStandardItem::Items row;
    row.push_back(std::make_unique<WStandardItem>("user " + std::to_string(i)));
    row.push_back(std::make_unique<WStandardItem>("operator"));
    // The id is kept apart from the shown text: the cell reads "user 3" while RoleTree reports
    // "id3".
    row[0]->setData(std::string("id" + std::to_string(i)), ItemDataRole::User);
    row[0]->setDragEnabled(true);
    users->appendRow(std::move(row));
  }
  auto* table = named(root()->addNew<WTableView>(), "users");
  table->setHeight(160);
  table->setModel(users);
  table->setSelectionMode(SelectionMode::Extended);
  table->setDragEnabled(true);
  table->setSortingEnabled(false);
  // Reports the column and its new width in whole pixels, so column 0 at 150 pixels reads "resized
  // 0=150".
  table->columnResized().connect([this](int column, const WLength& width) {
    report_->setText("resized " + std::to_string(column) + "=" + std::to_string(static_cast<int>(width.toPixels())));
  });

  auto roles = std::make_shared<WStandardItemModel>(0, 1);
  for (int role = 1; role <= 2; ++role) {
    auto item = std::make_unique<WStandardItem>("role " + std::to_string(role));
    // RoleTree reads this number back as the role, giving "role 1 got" and the users' ids.
    item->setData(std::to_string(role), ItemDataRole::User);
    // Marks the node as a place to drop on; the tree itself was opened for drops in its
    // constructor.
    item->setFlags(ItemFlag::DropEnabled);
    roles->appendRow(std::move(item));
  }
  auto* tree = named(root()->addNew<RoleTree>(report_), "roles");
  tree->setModel(roles);
}

}  // namespace webui
