/*
 * Checks the HTML that widgets draw for themselves and the update batches the application gathers
 * for changed ones, by comparing strings. The tests share a fixture that owns an application.
 * Widgets are added to its root or built loose, changed through setters or signals, then drawn
 * with html() or collected with batch(). Taking a batch uses up the pending changes, so two tests
 * take one early and discard it to keep their set-up out of what they examine. Attribute order and
 * spacing count, so a change in how a widget writes its attributes shows up here even if a browser
 * would draw the same page.
 */
#include "AppTestBatch.h"

#include <webui/WAnchor.h>
#include <webui/WApplication.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WGridLayout.h>
#include <webui/WHBoxLayout.h>
#include <webui/WImage.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WMediaPlayer.h>
#include <webui/WPanel.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WTextArea.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <gtest/gtest.h>

#include <functional>

namespace webui {
namespace {

// An application on the test thread, so widgets get ids and changes are tracked.
class WidgetRenderingTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so pending changes and the widget tree start afresh
  // and no test leans on another.
  WidgetRenderingTest() : app_(environment()) {}
  // Static because it is called in the initializer list, before app_ exists.
  static WEnvironment environment() { return WEnvironment(); }
  // Takes what has gathered since the previous call. Commands in the result are HTML-escaped, so
  // expectations spell their quotes as &quot;.
  std::string batch() { return takeBatch(app_); }
  // Outlives the local widgets of a test body: those go when the body returns, this one afterwards
  // with the fixture.
  WApplication app_;
};

// Compares the whole element, so an extra, missing or reordered attribute fails as well. The rich
// text case keeps its i element but loses the onclick attribute and the script with its content.
TEST_F(WidgetRenderingTest, WidgetsRenderEscapedElements) {
  struct Case {
    const char* name;
    // A factory instead of a finished widget: a unique_ptr could neither be copied into the table
    // nor moved out of a const one.
    std::function<std::unique_ptr<WWidget>()> make;
    // ID stands for the generated id. The loop below replaces each occurrence, so a case must not
    // use these two capitals for something else.
    std::string html;
  };
  const Case cases[] = {
      {"plain text", [] { return std::make_unique<WText>("<i>a & b</i>", TextFormat::Plain); },
       "<span id=\"ID\">&lt;i&gt;a &amp; b&lt;/i&gt;</span>"},
      {"rich text", [] { return std::make_unique<WText>("<i onclick=\"x()\">a</i><script>x()</script>"); },
       "<span id=\"ID\"><i>a</i></span>"},
      {"line edit",
       [] {
         // The quotes in the value must become &quot;, or the first of them would end the
         // attribute early.
         auto edit = std::make_unique<WLineEdit>("say \"hi\"");
         edit->setEchoMode(EchoMode::Password);
         edit->setPlaceholderText("<clave>");
         edit->setAutoComplete(false);
         return edit;
       },
       "<input id=\"ID\" class=\"form-control\" type=\"password\" value=\"say &quot;hi&quot;\" autocomplete=\"off\" "
       "data-wv=\"ID\" placeholder=\"&lt;clave&gt;\">"},
      {"text area", [] { return std::make_unique<WTextArea>("</textarea><b>"); },
       "<textarea id=\"ID\" class=\"form-control\" cols=\"20\" rows=\"5\" "
       "data-wv=\"ID\">&lt;/textarea&gt;&lt;b&gt;</textarea>"},
      {"combo box",
       [] {
         // Option values are the item positions 0 and 1, not the texts, so index 1 marks the
         // second option as selected.
         auto combo = std::make_unique<WComboBox>();
         combo->addItem("Spanish");
         combo->addItem("<English>");
         combo->setCurrentIndex(1);
         return combo;
       },
       "<select id=\"ID\" class=\"form-select\" data-wv=\"ID\"><option value=\"0\">Spanish</option>"
       "<option value=\"1\" selected>&lt;English&gt;</option></select>"},
      {"combo box without a current item",
       [] {
         // With index -1 no option is marked as selected. A browser would then show the first one
         // by itself, and data-none on the select tells the two situations apart.
         auto combo = std::make_unique<WComboBox>();
         combo->addItem("true");
         combo->addItem("false");
         combo->setCurrentIndex(-1);
         return combo;
       },
       "<select id=\"ID\" class=\"form-select\" data-wv=\"ID\" data-none><option value=\"0\">true</option>"
       "<option value=\"1\">false</option></select>"},
      {"check box",
       [] {
         // One widget draws three elements. The input's id is the widget's id with an i added,
         // which the label's for attribute points to, while data-wv carries the plain widget id.
         auto box = std::make_unique<WCheckBox>("Recordarme");
         box->setChecked();
         return box;
       },
       "<span id=\"ID\" class=\"form-check form-check-inline\"><input type=\"checkbox\" class=\"form-check-input\" "
       "id=\"IDi\" data-wv=\"ID\" checked><label class=\"form-check-label\" for=\"IDi\">Recordarme</label></span>"},
      {"check box on a line of its own",
       [] {
         // Without inline the outer element turns from span into div and loses form-check-inline.
         auto box = std::make_unique<WCheckBox>("Activar");
         box->setInline(false);
         return box;
       },
       "<div id=\"ID\" class=\"form-check\"><input type=\"checkbox\" class=\"form-check-input\" id=\"IDi\" "
       "data-wv=\"ID\"><label class=\"form-check-label\" for=\"IDi\">Activar</label></div>"},
      {"default button, disabled, sized",
       [] {
         auto button = std::make_unique<WPushButton>("Entrar");
         button->setDefault(true);
         button->setWidth(120);
         button->disable();
         return button;
       },
       "<button id=\"ID\" class=\"btn btn-primary\" style=\"width:120px;\" type=\"button\" disabled>Entrar</button>"},
      {"size limits and margins",
       [] {
         auto text = std::make_unique<WText>("t");
         // A default WLength means no limit in that direction, so this call yields max-height
         // alone and the next one min-width alone.
         text->setMaximumSize(WLength(), WLength(45));
         text->setMinimumSize(WLength(10, WLength::Unit::Percentage), WLength());
         text->setMargin(WLength(0));
         // Takes back the 0 that the line before gave to the left and right, leaving margin-top
         // and margin-bottom. In the reverse order the 0 would cover all four sides.
         text->setMargin(WLength(), Side::Left | Side::Right);
         return text;
       },
       "<span id=\"ID\" style=\"min-width:10%;max-height:45px;margin-top:0px;margin-bottom:0px;\">t</span>"},
      {"own style without a closing semicolon, then hidden",
       [] {
         auto text = std::make_unique<WText>("t");
         // The value lacks its final semicolon. One has to be added before display:none, or both
         // would merge into a single invalid declaration; standing later, display:none then wins
         // over display:flex.
         text->setAttributeValue("style", "display:flex");
         text->hide();
         return text;
       },
       "<span id=\"ID\" style=\"display:flex;display:none;\">t</span>"},
      {"internal-path anchor", [] { return std::make_unique<WAnchor>(WLink(LinkType::InternalPath, "/a b"), "to"); },
       "<a id=\"ID\" href=\"/a b\" data-path=\"/a b\">to</a>"},
      {"decoration",
       [] {
         // An empty link draws no href, and browsers show no hand over such an anchor, so the
         // cursor has to come from the style.
         auto anchor = std::make_unique<WAnchor>(WLink(), "Restablecer");
         anchor->decorationStyle().setCursor(Cursor::PointingHand);
         anchor->decorationStyle().setForegroundColor(WColor(StandardColor::Red));
         return anchor;
       },
       "<a id=\"ID\" style=\"cursor:pointer;color:rgb(255,0,0);\">Restablecer</a>"},
      {"image, hidden, with tool tip and attributes",
       [] {
         auto image = std::make_unique<WImage>(WLink("icons/\"x\".png"), "alt");
         image->hide();
         image->setToolTip("tip");
         image->setAttributeValue("data-x", "1");
         // Set the same way as data-x, yet missing from the expected element: the event handler
         // attribute is dropped.
         image->setAttributeValue("onload", "evil()");
         return image;
       },
       "<img id=\"ID\" style=\"display:none;\" title=\"tip\" data-x=\"1\" src=\"icons/&quot;x&quot;.png\" "
       "alt=\"alt\">"},
      {"video player with its source, poster and title",
       [] {
         auto player = std::make_unique<WMediaPlayer>(MediaType::Video);
         player->addSource(MediaEncoding::M4V, WLink("./qmv/videos/a \"b\".mp4"));
         player->setPoster(WLink("./qmv/videos/a.jpg"));
         // The title is drawn twice, as an attribute of the video and as text in the div below it,
         // and has to be escaped in both places.
         player->setTitle("<Alta>");
         return player;
       },
       "<div id=\"ID\"><video class=\"webui-media\" controls preload=\"metadata\" poster=\"./qmv/videos/a.jpg\" "
       "title=\"&lt;Alta&gt;\"><source src=\"./qmv/videos/a &quot;b&quot;.mp4\" type=\"video/mp4\"></video>"
       "<div class=\"webui-media-title\">&lt;Alta&gt;</div></div>"},
      {"video player without poster or title",
       [] {
         // The default constructor already gives a video player. Without a poster or title,
         // neither the attributes nor the title's div are drawn.
         auto player = std::make_unique<WMediaPlayer>();
         player->addSource(MediaEncoding::WEBMV, WLink("v.webm"));
         return player;
       },
       "<div id=\"ID\"><video class=\"webui-media\" controls preload=\"metadata\"><source src=\"v.webm\" "
       "type=\"video/webm\"></video></div>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Has no parent: html() also draws a widget that is not in the tree.
    auto widget = c.make();
    std::string expected = c.html;
    // Searches from the start again after each replacement, so it ends only if the generated id
    // does not itself contain ID. With an id of w5, IDi becomes w5i.
    for (std::size_t at; (at = expected.find("ID")) != std::string::npos;) expected.replace(at, 2, widget->id());
    EXPECT_EQ(widget->html(), expected);
  }
}

TEST_F(WidgetRenderingTest, ConnectedSignalsRenderTheirTriggers) {
  auto* edit = app_.root()->addNew<WLineEdit>();
  // An empty slot is enough, as the connection itself brings the trigger out. The line edit in the
  // table above has no connections and draws no hx- attributes.
  edit->enterPressed().connect([] {});
  edit->textInput().connect([] {});
  std::string html = edit->html();
  EXPECT_NE(html.find("hx-post=\"/_ev\""), std::string::npos);
  EXPECT_NE(html.find("hx-trigger=\"webui:enter, input\""), std::string::npos);
  EXPECT_NE(html.find("data-keys=\"enter\""), std::string::npos);
  auto* label = app_.root()->addNew<WLabel>("Usuario:");
  // The label's for attribute names the edit's id, by which a browser hands a click on the label
  // to the field.
  label->setBuddy(edit);
  EXPECT_NE(label->html().find("for=\"" + edit->id() + "\""), std::string::npos);
}

// Covers three ways a change travels: a changed widget replaces its own element, a new child is
// appended to its parent's element, and a changed container is redrawn with its children inside.
TEST_F(WidgetRenderingTest, BatchesCarryChangedWidgetsOnce) {
  auto* box = app_.root()->addNew<WContainerWidget>();
  auto* text = box->addNew<WText>("one");
  // Uses up the creation of box and text, so that the next batch has just the new text to carry.
  batch();

  text->setText("two");
  std::string changed = batch();
  EXPECT_NE(changed.find("<span hx-swap-oob=\"true\" id=\"" + text->id() + "\">two</span>"), std::string::npos);

  auto* added = box->addNew<WText>("new");
  // Changes the widget while it is still waiting to be appended, so the class has to arrive inside
  // the appended element.
  added->setStyleClass("fresh");
  std::string appended = batch();
  EXPECT_NE(appended.find("hx-swap-oob=\"beforeend:#" + box->id() + "\""), std::string::npos);
  EXPECT_EQ(appended.find("hx-swap-oob=\"true\" id=\"" + added->id()), std::string::npos);  // not sent twice
  EXPECT_NE(appended.find("id=\"" + added->id() + "\" class=\"fresh\""), std::string::npos);

  // Parent and child both change here. The redrawn box already contains the text's new words, so
  // the text must not get a swap of its own as well.
  box->setStyleClass("outer");
  text->setText("three");
  std::string both = batch();
  EXPECT_NE(both.find("<div hx-swap-oob=\"true\" id=\"" + box->id() + "\" class=\"outer\">"), std::string::npos);
  EXPECT_EQ(both.find("hx-swap-oob=\"true\" id=\"" + text->id()), std::string::npos);
  EXPECT_NE(both.find(">three</span>"), std::string::npos);

  // Without a parent there is no element on the page to replace, so its changes stay out of the
  // batch.
  auto detached = std::make_unique<WText>("away");
  detached->setText("still away");
  EXPECT_EQ(batch().find("away"), std::string::npos);
}

// The glue's commands travel escaped inside the batch's template.
TEST_F(WidgetRenderingTest, ANewWindowAndTheMediaPlayersStopAreCommandsOfTheBatch) {
  auto* player = app_.root()->addNew<WMediaPlayer>();
  // Uses up the player's own drawing before the commands are examined.
  batch();
  // The command is an array written as JSON and then HTML-escaped: its quotes become &quot; and
  // the & of the address &amp;, while the space stays. The _blank target is not passed here;
  // openWindow adds it.
  app_.openWindow("https://docs.example/a b?x=1&y=2");
  std::string opened = batch();
  EXPECT_NE(opened.find("[&quot;open&quot;,&quot;https://docs.example/a b?x=1&amp;y=2&quot;,&quot;_blank&quot;]"),
            std::string::npos)
      << opened;
  // A call command names a client function and puts its arguments in an inner array, here just the
  // player's id.
  player->stop();
  std::string stopped = batch();
  EXPECT_NE(stopped.find("[&quot;call&quot;,&quot;media.stop&quot;,[&quot;" + player->id() + "&quot;]]"),
            std::string::npos)
      << stopped;
}

TEST_F(WidgetRenderingTest, TextThatIsNotUtf8StillMakesABatch) {
  // The byte ff cannot occur in UTF-8 and is replaced by U+FFFD, written as EF BF BD below. The
  // space after \xff is needed: a hex escape swallows all hex digits that follow, and the b of
  // byte is one.
  app_.setTitle("bad \xff byte");
  std::string text = batch();
  EXPECT_NE(text.find("[[&quot;title&quot;,&quot;bad \xEF\xBF\xBD byte&quot;]]"), std::string::npos);
}

TEST_F(WidgetRenderingTest, LayoutsAndCompositesRenderTheirChildren) {
  auto* box = app_.root()->addNew<WContainerWidget>();
  auto* layout = box->setLayout(std::make_unique<WVBoxLayout>());
  // Zero margins are still written out as padding. The 6px gap in the expectation is not set here,
  // so it is the layout's default.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(std::make_unique<WText>("top"));
  // Stretch 1 becomes flex:1 1 0. The zero minimum sizes let the item shrink below its content
  // instead of pushing the box larger.
  layout->addWidget(std::make_unique<WText>("fill"), 1);
  std::string html = box->html();
  EXPECT_NE(html.find("display:flex;flex-direction:column;padding:0px 0px 0px 0px;gap:6px;"), std::string::npos);
  EXPECT_NE(
      html.find("<div class=\"webui-item webui-item-column\" style=\"flex:1 1 0;min-width:0;min-height:0;\"><span"),
      std::string::npos);
  // Widgets added through the layout count as children of the container.
  EXPECT_EQ(box->count(), 2);

  // setLayout returns a pointer to the layout it takes over, with its own type, so the chain ends
  // in the grid and not in the container.
  auto* grid = app_.root()->addNew<WContainerWidget>()->setLayout(std::make_unique<WGridLayout>());
  grid->addWidget(std::make_unique<WText>("cell"), 1, 2);
  auto* panel = app_.root()->addNew<WPanel>();
  panel->setTitle("<strong>Bienvenido</strong><script>x</script>");
  panel->setCentralWidget(std::make_unique<WText>("body"));
  EXPECT_NE(panel->html().find("<div class=\"card-header\"><strong>Bienvenido</strong></div>"), std::string::npos);
  auto* bar = app_.root()->addNew<WToolBar>();
  // Right alignment is drawn as ms-auto, Bootstrap's automatic start margin, which pushes the
  // group to the far end.
  bar->addWidget(std::make_unique<WComboBox>(), AlignmentFlag::Right);
  EXPECT_NE(bar->html().find("btn-group ms-auto"), std::string::npos);
  bar->addButton(std::make_unique<WPushButton>("uno"));
  // Ends the running button group and starts another, so uno must lie before the boundary searched
  // for below and dos after it.
  bar->addSeparator();
  bar->addButton(std::make_unique<WPushButton>("dos"));
  const std::string groups = bar->html();
  const auto second = groups.find("</div><div class=\"btn-group me-2\" role=\"group\">");
  // Has to stop the test: npos is the largest value, so the less-than check after it would pass
  // without a boundary.
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(groups.find(">uno<"), second);
  EXPECT_GT(groups.find(">dos<"), second);
}

// A collapsible panel's title bar toggles its body (kept, hidden) and says so; expanding
// slides the body in once, as the animation asks. A widget may keep the browser's menu off.
TEST_F(WidgetRenderingTest, ACollapsiblePanelTogglesFromItsTitleBar) {
  auto* panel = app_.root()->addNew<WPanel>();
  panel->setTitle("Opciones");
  panel->setCentralWidget(std::make_unique<WText>("body"));
  panel->setCollapsible(true);
  panel->setAnimation(WAnimation(AnimationEffect::SlideInFromTop, TimingFunction::EaseOut, 100));
  // Done before the slots are connected, so whatever this call emits stays out of the recorded
  // signals.
  panel->setCollapsed(true);
  std::vector<std::string> signals;
  panel->collapsed().connect([&] { signals.push_back("collapsed"); });
  panel->expanded().connect([&] { signals.push_back("expanded"); });
  std::string html = panel->html();
  EXPECT_NE(html.find("class=\"card panel webui-collapsed\""), std::string::npos);
  EXPECT_NE(html.find("<div class=\"card-body d-none\">"), std::string::npos);
  EXPECT_NE(html.find(">body<"), std::string::npos);
  // Relies on the title bar being the first child. static_cast does not check the type, so a
  // different child order would break this test.
  auto& bar = static_cast<WInteractWidget&>(*panel->children()[0]);
  bar.clicked().processEvent(EventData(ParameterList{}));
  // Kept in a variable because drawing uses up the slide-in: another html() call before the check
  // would lose the animation.
  html = panel->html();
  EXPECT_NE(html.find("<div class=\"card-body webui-slide-in-top\" style=\"animation-duration:100ms;"
                      "animation-timing-function:ease-out\">"),
            std::string::npos);
  EXPECT_NE(panel->html().find("<div class=\"card-body\">"), std::string::npos);  // played once
  bar.clicked().processEvent(EventData(ParameterList{}));
  EXPECT_TRUE(panel->isCollapsed());
  EXPECT_EQ(signals, (std::vector<std::string>{"expanded", "collapsed"}));
  // From here on a click on the bar has no effect, and the panel stays collapsed instead of being
  // opened.
  panel->setCollapsible(false);
  bar.clicked().processEvent(EventData(ParameterList{}));
  EXPECT_TRUE(panel->isCollapsed());

  auto* plain = app_.root()->addNew<WText>("x");
  // Dropped when drawn, like onload on the image above; the supported way is the call below, which
  // leaves a data-noctx mark.
  plain->setAttributeValue("oncontextmenu", "return false;");
  EXPECT_EQ(plain->html().find("oncontextmenu"), std::string::npos);
  plain->preventBrowserContextMenu();
  EXPECT_NE(plain->html().find("data-noctx=\"1\""), std::string::npos);
}

// Parts put before a column's filling item keep their own height and come first, in the order
// asked for; the filling item keeps its stretch.
TEST_F(WidgetRenderingTest, ABoxLayoutInsertsWidgetsBeforeItsItems) {
  auto* box = app_.root()->addNew<WContainerWidget>();
  auto* layout = box->setLayout(std::make_unique<WVBoxLayout>());
  layout->addWidget(std::make_unique<WText>("strip"), 1);
  layout->insertWidget(0, std::make_unique<WText>("second"));
  // Inserted at 0 after second was, so it pushes that one back: the order is now first, second,
  // strip.
  layout->insertWidget(0, std::make_unique<WText>("first"));
  // Index 9 lies beyond the three items present and is taken as the end.
  layout->insertWidget(9, std::make_unique<WText>("last"));
  std::string html = box->html();
  const auto first = html.find(">first<");
  const auto second = html.find(">second<");
  const auto strip = html.find(">strip<");
  const auto last = html.find(">last<");
  // Checking the last position is enough. If one of the others were missing, its npos would stand
  // on the left of a less-than and fail there.
  ASSERT_NE(last, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(second, strip);
  EXPECT_LT(strip, last);
  EXPECT_NE(
      html.find("<div class=\"webui-item webui-item-column\" style=\"flex:1 1 0;min-width:0;min-height:0;\"><span"),
      std::string::npos);
  EXPECT_EQ(layout->count(), 4);
  EXPECT_EQ(box->count(), 4);
}

// A nested layout sits in a container of its own; a resizable item gets a handle after it
// (none after the last item), and a reported size fixes the item and is passed on.
TEST_F(WidgetRenderingTest, BoxLayoutsNestLayoutsAndResizeItemsByTheirHandles) {
  auto* box = app_.root()->addNew<WContainerWidget>();
  auto* layout = box->setLayout(std::make_unique<WVBoxLayout>());
  layout->addWidget(std::make_unique<WText>("bar"));
  // The nested row is item 1 of the column, between bar at 0 and below at 2; the indexes passed to
  // setResizable and resizeItem count it as one item.
  auto* row = layout->addLayout(std::make_unique<WHBoxLayout>(), 1);
  row->addWidget(std::make_unique<WText>("inner"), 1);
  layout->addWidget(std::make_unique<WText>("below"), 1);
  layout->setResizable(0, false);
  layout->setResizable(1, true);
  layout->setResizable(2, true);  // the last item: no handle
  std::vector<std::pair<int, int>> reports;
  layout->itemResized().connect([&](int index, int size) { reports.emplace_back(index, size); });

  std::string html = box->html();
  EXPECT_NE(html.find("display:flex;flex-direction:row;"), std::string::npos);
  EXPECT_NE(html.find(">inner<"), std::string::npos);
  EXPECT_EQ(html.find("data-split=\"0\""), std::string::npos);
  // data-split holds the index of the item before the handle. In a column the axis is v, and the
  // handle lies between the nested row and the text below it.
  const auto handle = html.find("<div class=\"webui-splitter webui-splitter-v\" data-split=\"1\" data-axis=\"v\">");
  ASSERT_NE(handle, std::string::npos);
  EXPECT_LT(html.find(">inner<"), handle);
  EXPECT_LT(handle, html.find(">below<"));
  EXPECT_EQ(html.find("data-split=\"2\""), std::string::npos);

  // The given size replaces the item's stretch: flex:1 1 0 turns into flex:0 0 240px, which
  // neither grows nor shrinks.
  layout->resizeItem(1, 240);
  layout->resizeItem(0, 50);  // not resizable: ignored
  // A single pair: the refused resize of item 0 is not passed on either.
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 240}}));
  EXPECT_NE(box->html().find("style=\"flex:0 0 240px;\""), std::string::npos);

  auto* sized = app_.root()->addNew<WContainerWidget>()->setLayout(std::make_unique<WHBoxLayout>());
  sized->addWidget(std::make_unique<WText>("left"));
  sized->addWidget(std::make_unique<WText>("right"), 1);
  // A size given here applies at once, without a resize being reported first. In a row the handle
  // is of the h kind.
  sized->setResizable(0, true, WLength(120));
  EXPECT_NE(sized->container()->html().find("flex:0 0 120px;"), std::string::npos);
  EXPECT_NE(sized->container()->html().find("webui-splitter-h"), std::string::npos);
}

TEST_F(WidgetRenderingTest, CheckableButtonsToggleOnClickAndDrawTheirState) {
  auto* button = app_.root()->addWidget(std::make_unique<WPushButton>("OFF"));
  std::vector<std::string> heard;
  button->checked().connect([&] { heard.push_back("checked"); });
  button->unChecked().connect([&] { heard.push_back("unchecked"); });
  app_.runWork([&] { button->clicked().emit(WMouseEvent()); });
  EXPECT_FALSE(button->isChecked());  // not checkable yet
  // Setting the state from the program is ignored too while the button is not checkable.
  button->setChecked(true);
  EXPECT_FALSE(button->isChecked());

  button->setCheckable(true);
  button->setCheckable(true);  // one toggle per click, however often it is made checkable
  EXPECT_EQ(button->html().find(" active"), std::string::npos);
  EXPECT_NE(button->html().find("aria-pressed=\"false\""), std::string::npos);
  app_.runWork([&] { button->clicked().emit(WMouseEvent()); });
  EXPECT_TRUE(button->isChecked());
  EXPECT_NE(button->html().find("class=\"btn btn-secondary active\""), std::string::npos);
  EXPECT_NE(button->html().find("aria-pressed=\"true\""), std::string::npos);
  app_.runWork([&] { button->clicked().emit(WMouseEvent()); });
  EXPECT_FALSE(button->isChecked());
  // Two entries after three clicks, since the first click came before the button was made
  // checkable.
  EXPECT_EQ(heard, (std::vector<std::string>{"checked", "unchecked"}));

  button->setChecked(true);  // set by the program: no signal
  EXPECT_TRUE(button->isChecked());
  EXPECT_EQ(heard.size(), 2u);
  // Also clears the checked state set just above, and the click that follows no longer toggles it.
  button->setCheckable(false);
  EXPECT_FALSE(button->isChecked());
  app_.runWork([&] { button->clicked().emit(WMouseEvent()); });
  EXPECT_FALSE(button->isChecked());
}

// The kit's own look (secondary, primary for the default button) only where the screen gave
// the button none: a size is no look, and a colour added later replaces the kit's.
TEST_F(WidgetRenderingTest, AButtonTakesTheKitsLookOnlyWithoutOneOfItsOwn) {
  struct Case {
    const char* classes;
    bool isDefault;
    const char* drawn;
  };
  // The drawn order is btn, then the kit's look if it applies, then the button's own classes.
  // btn-sm is just a size, so btn-secondary is still put in; btn-default counts as a look and
  // keeps btn-primary out even for a default button.
  const Case cases[] = {
      {"", false, "btn btn-secondary"},
      {"", true, "btn btn-primary"},
      {"btn-sm", false, "btn btn-secondary btn-sm"},
      {"btn-light btn-sm", false, "btn btn-light btn-sm"},
      {"btn-sm btn-success", false, "btn btn-sm btn-success"},
      {"btn-light btn-sm btn-warning", false, "btn btn-light btn-sm btn-warning"},
      {"btn-default", true, "btn btn-default"},
      {"btn-outline-secondary", false, "btn btn-outline-secondary"},
      {"btn-close", false, "btn btn-close"},
  };
  for (const Case& c : cases) {
    auto* button = app_.root()->addWidget(std::make_unique<WPushButton>("B"));
    button->setDefault(c.isDefault);
    button->setStyleClass(c.classes);
    // Both quotes are part of the search, so a leftover or additional class fails the case.
    EXPECT_NE(button->html().find(std::string("class=\"") + c.drawn + "\""), std::string::npos)
        << c.classes << ": " << button->html();
  }
  auto* later = app_.root()->addWidget(std::make_unique<WPushButton>("B"));
  later->addStyleClass("btn-info");
  EXPECT_NE(later->html().find("class=\"btn btn-info\""), std::string::npos) << later->html();
  // With its own look gone the button falls back to the kit's, so the choice has to follow later
  // class changes in both directions.
  later->removeStyleClass("btn-info");
  EXPECT_NE(later->html().find("class=\"btn btn-secondary\""), std::string::npos) << later->html();
}

TEST_F(WidgetRenderingTest, AWidgetDeletedInsideWorkLivesUntilTheWorkEnds) {
  bool destroyed = false;
  // Reports its destruction through a flag outside itself, as a deleted object cannot be asked.
  // The flag must outlive the probe.
  struct Probe : WText {
    explicit Probe(bool& flag) : flag_(flag) {}
    ~Probe() override { flag_ = true; }
    bool& flag_;
  };
  auto* probe = app_.root()->addWidget(std::make_unique<Probe>(destroyed));
  // Copied now because probe dangles once the work below has ended.
  std::string id = probe->id();
  probe->clicked().connect([&] {
    // The discarded result would otherwise destroy the widget in the middle of its own clicked
    // signal, and the setText below would touch freed memory.
    probe->removeFromParent();  // dropped at once: deletion is deferred
    EXPECT_FALSE(destroyed);
    probe->setText("still usable");
  });
  app_.runWork([&] { probe->clicked().emit(); });
  EXPECT_TRUE(destroyed);
  // Once destroyed, the widget can no longer be looked up by its id.
  EXPECT_EQ(app_.findWidget(id), nullptr);
}

}  // namespace
}  // namespace webui
