/*
 * Builds one page of named widgets that exercises the web UI library end to end, each feature
 * writing its outcome into a text widget beside it. A request parameter picks what is built: a
 * redirect, the item views, the layouts, or the full page. A builder adds widgets to the root and
 * connects slots that capture them as plain pointers, so a slot relies on those widgets outliving
 * it or on the order of its own steps. State that must last beyond a builder, such as the timer,
 * the image, the script signal and the push threads, lives in members. The destructor joins the
 * push threads before the members go.
 */
#include "TestApplication.h"
#include "TestNamed.h"

#include <webui/ItemValue.h>
#include <webui/WAnchor.h>
#include <webui/WBreak.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WHBoxLayout.h>
#include <webui/WImage.h>
#include <webui/WLengthValidator.h>
#include <webui/WLineEdit.h>
#include <webui/WMemoryResource.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WServer.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WTreeView.h>
#include <webui/WVBoxLayout.h>

#include <chrono>
#include <stdexcept>

namespace webui {
namespace {

// buildSignIn() fills the placeholders by name, so a name changed here must be changed there too.
// `${id:user}` calls the function registered as "id", which ties each label to its field. The part
// between the signed-in marks shows only after signIn() sets that condition.
const char* kSignInTemplate =
    "<form role=\"form\" style=\"width:280px\"><div class=\"form-group\">"
    "<label for=\"${id:user}\">${usrlabel}</label>${user}</div>"
    "<div class=\"form-group\"><label for=\"${id:password}\">${pwdlabel}</label>${password}</div>"
    "<div class=\"form-group\">${remember}</div>"
    "<div class=\"form-group centered\">${submit-button}</div>"
    "${<signed-in>}<p class=\"welcome\">signed in</p>${</signed-in>}"
    "<div class=\"form-group centered\">${info}</div></form>";

// A 1x1 red and a 2x2 blue PNG.
const std::vector<unsigned char> kRedPixel = {
    137, 80, 78, 71, 13, 10, 26,  10,  0,   0,   0,   13, 73, 72, 68, 82, 0,  0,  0,   1,   0,  0,   0,
    1,   8,  2,  0,  0,  0,  144, 119, 83,  222, 0,   0,  0,  12, 73, 68, 65, 84, 120, 156, 99, 248, 207,
    192, 0,  0,  3,  1,  1,  0,   201, 254, 146, 239, 0,  0,  0,  0,  73, 69, 78, 68,  174, 66, 96,  130};
// Takes the place of the red pixel in the same resource when "change image" is clicked. The
// different size lets a browser tell the two apart by dimensions alone.
const std::vector<unsigned char> kBlueSquare = {
    137, 80, 78, 71, 13, 10,  26,  10,  0,   0,   0,  13,  73, 72, 68, 82, 0,  0,   0,   2,  0,   0,  0,   2,
    8,   2,  0,  0,  0,  253, 212, 154, 115, 0,   0,  0,   15, 73, 68, 65, 84, 120, 156, 99, 96,  96, 248, 15,
    70,  96, 10, 0,  23, 246, 3,   253, 126, 235, 55, 243, 0,  0,  0,  0,  73, 69,  78,  68, 174, 66, 96,  130};

// Turns a message box answer into the word its report shows. A button other than Yes, No or Ok
// gives "none", the same word the reports start with.
const char* answerText(StandardButton button) {
  switch (button) {
    case StandardButton::Yes:
      return "yes";
    case StandardButton::No:
      return "no";
    case StandardButton::Ok:
      return "ok";
    default:
      return "none";
  }
}

}  // namespace

std::unique_ptr<WApplication> TestApplication::create(const WEnvironment& environment) {
  return std::make_unique<TestApplication>(environment);
}

// The first matching parameter wins: a request with both "goto" and "views" is redirected. For
// "views" and "layouts" only their presence counts, not their value. The early returns leave
// members such as user_, timer_ and image_ without widgets or objects, so code that uses them must
// be reachable only from the full page. The builders add to the root in turn, which makes their
// call order the order on the page.
TestApplication::TestApplication(const WEnvironment& environment) : WApplication(environment) {
  setTitle("webui test");
  if (const std::string* target = environment.getParameter("goto")) {
    redirect(*target);
    return;
  }
  if (environment.getParameter("views")) {
    buildItemViews();
    return;
  }
  if (environment.getParameter("layouts")) {
    buildLayouts();
    return;
  }
  buildSignIn();
  buildNavigation();
  buildCookie();
  buildCounter();
  buildStaleTarget();
  buildEcho();
  buildKeysAndMouse();
  buildScripted();
  buildDialogs();
  buildTimer();
  buildPush();
  buildLongRun();
  buildImage();
  auto* quitButton = named(root()->addNew<WPushButton>("quit"), "quit");
  quitButton->clicked().connect([this] { quit("bye"); });
  auto* fail = named(root()->addNew<WPushButton>("fail"), "fail");
  // The exception leaves the slot uncaught here, so it reaches whatever dispatched the click.
  fail->clicked().connect([] { throw std::runtime_error("the handler failed"); });
}

void TestApplication::buildSignIn() {
  auto* form = named(root()->addNew<WTemplate>(kSignInTemplate), "signin");
  form->addFunction("id", &WTemplate::Functions::id);
  user_ = named(form->bindNew<WLineEdit>("user"), "user");
  // An empty name fails and one of 1 to 50 characters passes; signIn() asks for the result.
  user_->setValidator(std::make_shared<WLengthValidator>(1, 50));
  user_->setAutoComplete(false);
  password_ = named(form->bindNew<WLineEdit>("password"), "password");
  password_->setValidator(std::make_shared<WLengthValidator>(1, 50));
  password_->setEchoMode(EchoMode::Password);
  password_->setPlaceholderText("Escriba clave");
  form->bindString("usrlabel", "Usuario:");
  form->bindString("pwdlabel", "Clave:");
  form->bindNew<WCheckBox>("remember", "Recordarme");
  auto* submit = named(form->bindNew<WPushButton>("submit-button", "Entrar"), "submit");
  submit->setDefault(true);
  info_ = named(form->bindNew<WText>("info", "Introduzca su usuario y contraseña"), "info");
  submit->clicked().connect(this, &TestApplication::signIn);
  // Enter in a field also reaches the template around it, as keys bubble.
  auto* enters = named(root()->addNew<WText>("template enters: 0", TextFormat::Plain), "template-enters");
  // The count lives in the slot itself, which is why the lambda is mutable. The first Enter shows
  // "template enters: 1".
  form->enterPressed().connect(
      [enters, count = 0]() mutable { enters->setText("template enters: " + std::to_string(++count)); });
  // Enter in either field takes the same path as the button. It also raises the count above, since
  // the key goes on to the template.
  user_->enterPressed().connect(this, &TestApplication::signIn);
  password_->enterPressed().connect(this, &TestApplication::signIn);
}

// Checks the name first and returns before changing anything but the message, so a failed try
// keeps the form, its condition and the session id as they were.
void TestApplication::signIn() {
  if (user_->validate() != ValidationState::Valid) {
    info_->setText("Insertar nombre usuario");
    info_->decorationStyle().setForegroundColor(WColor(StandardColor::Red));
    return;
  }
  // The cast is unchecked. It holds because bindNew() made the field directly in the template;
  // wrapping the field in another container would make its parent something else.
  auto* form = static_cast<WTemplate*>(user_->parent());
  form->setCondition("signed-in", true);
  // The message is about to include what the user typed. Setting plain text first makes a name
  // such as "<b>x</b>" appear as those characters and not as markup.
  info_->setTextFormat(TextFormat::Plain);
  info_->setText("Bienvenido " + user_->text());
  // A default color takes back the red left by an earlier failed try.
  info_->decorationStyle().setForegroundColor(WColor());
  // Comes last, so only a successful sign-in changes the id. Code that needs the id later has to
  // read it afresh, as buildPush() does at each click.
  changeSessionId();
}

void TestApplication::buildNavigation() {
  root()->addNew<WAnchor>(WLink(LinkType::InternalPath, "/a"), "to a")->setObjectName("link-a");
  root()->addNew<WAnchor>(WLink(LinkType::InternalPath, "/b"), "to b")->setObjectName("link-b");
  // Starts with the path the page was opened at, because the signal below tells only of later
  // changes.
  auto* path = named(root()->addNew<WText>(internalPath(), TextFormat::Plain), "path");
  internalPathChanged().connect([path](const std::string& newPath) { path->setText(newPath); });
  auto* jump = named(root()->addNew<WPushButton>("jump to c"), "jump");
  jump->clicked().connect([this] { setInternalPath("/c", true); });
  root()->addNew<WBreak>();
}

void TestApplication::buildCookie() {
  // The result is null when the request brought no such cookie, which shows as "none". The text is
  // written once, while the page is built, so the two buttons below do not change it; a newly
  // built page shows their effect.
  const std::string* cookie = environment().getCookie("test_cookie");
  named(root()->addNew<WText>("cookie: " + (cookie ? *cookie : std::string("none")), TextFormat::Plain), "cookie");
  auto* set = named(root()->addNew<WPushButton>("set cookie"), "set-cookie");
  set->clicked().connect([this] { setCookie("test_cookie", "hello world", 3600); });
  auto* remove = named(root()->addNew<WPushButton>("remove cookie"), "remove-cookie");
  remove->clicked().connect([this] { removeCookie("test_cookie"); });
}

void TestApplication::buildCounter() {
  auto* text = named(root()->addNew<WText>("count: 0", TextFormat::Plain), "count");
  auto* button = named(root()->addNew<WPushButton>("count"), "count-button");
  button->clicked().connect([this, text] { text->setText("count: " + std::to_string(++count_)); });
}

// Shows what becomes of clicks on a widget that is going away. The counter stands outside the box,
// so it can still be read after the victim is removed, and a click that still got through would
// show there.
void TestApplication::buildStaleTarget() {
  auto* box = named(root()->addNew<WContainerWidget>(), "stale-box");
  auto* clicks = named(root()->addNew<WText>("victim clicks: 0", TextFormat::Plain), "victim-clicks");
  auto* victim = named(box->addNew<WPushButton>("victim"), "victim");
  victim->clicked().connect([this, clicks] { clicks->setText("victim clicks: " + std::to_string(++victimClicks_)); });
  auto* remove = named(root()->addNew<WPushButton>("remove victim"), "remove-victim");
  remove->clicked().connect([box, victim, remove] {
    box->removeWidget(victim);
    // The slot keeps a plain pointer to the victim. Disabling the button keeps a second click from
    // passing that pointer to removeWidget() again.
    remove->disable();
  });
  // A button that deletes itself from its own click: deletion waits until the click is done.
  auto* self = named(box->addNew<WPushButton>("remove me"), "remove-me");
  self->clicked().connect([self, box] {
    self->removeFromParent();
    // The captured box is read after the button has been removed from its parent. The closure
    // belongs to the button's own signal, so this line depends on the delayed deletion.
    box->addNew<WText>("removed", TextFormat::Plain)->setObjectName("removed");
  });
}

void TestApplication::buildEcho() {
  auto* row = root()->addNew<WContainerWidget>();
  auto* field = named(row->addNew<WLineEdit>(), "typing");
  auto* echo = named(row->addNew<WText>("", TextFormat::Plain), "echo");
  field->textInput().connect([field, echo] { echo->setText(field->text()); });
}

void TestApplication::buildKeysAndMouse() {
  auto* field = named(root()->addNew<WLineEdit>(), "keys");
  auto* report = named(root()->addNew<WText>("", TextFormat::Plain), "key-report");
  // Keys, focus and blur share one report, and the latest event overwrites the one before.
  field->keyWentDown().connect(
      [report](const WKeyEvent& event) { report->setText("key: " + std::to_string(static_cast<int>(event.key()))); });
  field->focussed().connect([report] { report->setText("focussed"); });
  field->blurred().connect([report] { report->setText("blurred"); });
  auto* pad = named(root()->addNew<WContainerWidget>(), "pad");
  pad->resize(200, 100);
  // The text covers part of the pad, so a click may land on the child and still reach the pad's
  // slot by bubbling. A click 30 pixels across and 40 down is reported as "30,40".
  pad->addNew<WText>("a child under the mouse", TextFormat::Plain);
  auto* where = named(root()->addNew<WText>("", TextFormat::Plain), "mouse-report");
  pad->clicked().connect([where](const WMouseEvent& event) {
    where->setText(std::to_string(event.widget().x) + "," + std::to_string(event.widget().y));
  });
}

void TestApplication::buildScripted() {
  require(kTestScriptPath);
  auto* target = named(root()->addNew<WText>("", TextFormat::Plain), "scripted");
  // The scripts find this signal by the target's id and the name "marked", so both must match what
  // they emit. It is a member because it has to live on after this builder returns.
  marked_ = std::make_unique<JSignal<std::string, int>>(target, "marked");
  marked_->connect([target](const std::string& text, int number) {
    target->setText("marked " + text + " " + std::to_string(number));
  });
  auto* languages = named(root()->addNew<WComboBox>(), "languages");
  for (const char* name : {"Spanish", "English", "Portuguese-br"}) languages->addItem(name);
  auto* chosen = named(root()->addNew<WText>("", TextFormat::Plain), "chosen");
  // Reports both the index and the text: choosing the second entry gives "activated 1 English".
  languages->activated().connect([languages, chosen](int index) {
    chosen->setText("activated " + std::to_string(index) + " " + languages->currentText());
  });
  auto* call = named(root()->addNew<WPushButton>("call script"), "call-script");
  // The call goes out to the browser and comes back as a signal: testMark emits "<hello>" and 42,
  // and the target shows "marked <hello> 42". Being plain text, it keeps the angle brackets.
  call->clicked().connect([this, target] { callJavaScriptFunction("testMark", {target->id(), "<hello>"}); });
  // A script required by an event and called in the same reply: the call waits for it.
  auto* late = named(root()->addNew<WPushButton>("require and call"), "require-late");
  late->clicked().connect([this, target] {
    require(kLateScriptPath);
    // Answers through the same "marked" signal as testMark, so the target then shows "marked late
    // 7".
    callJavaScriptFunction("testLate", {target->id(), "late"});
  });
}

TestApplication::~TestApplication() {
  // Destroying a std::thread that is still joinable ends the process, so each one is joined first.
  // After a recent click this can wait for the rest of that thread's 700 ms sleep.
  for (auto& pusher : pushers_) pusher.join();
}

void TestApplication::buildDialogs() {
  // Shown without blocking; the answer comes through finished().
  auto* dialogReport = named(root()->addNew<WText>("dialog: none", TextFormat::Plain), "dialog-report");
  auto* open = named(root()->addNew<WPushButton>("open dialog"), "open-dialog");
  open->clicked().connect([dialogReport] {
    // Made with new because the click handler returns while the dialog is still open; a local one
    // would be gone by then. The finished() slot below deletes it.
    auto* dialog = new WDialog("Un diálogo");
    dialog->setObjectName("dialog");
    dialog->contents()->addNew<WText>("Diga algo", TextFormat::Plain);
    named(dialog->contents()->addNew<WLineEdit>(), "dialog-text");
    // Escape cancels it, as the screens' dialogs listen for it on their contents.
    dialog->contents()->escapePressed().connect([dialog] { dialog->reject(); });
    named(dialog->footer()->addNew<WPushButton>("Aceptar"), "dialog-ok")->clicked().connect([dialog] {
      dialog->accept();
    });
    named(dialog->footer()->addNew<WPushButton>("Cancelar"), "dialog-cancel")->clicked().connect([dialog] {
      dialog->reject();
    });
    // Accepting and rejecting both end here, so this is the one place that frees the dialog. The
    // report is written before the delete, because the closure holding the captured pointers goes
    // with the dialog's signal.
    dialog->finished().connect([dialog, dialogReport](DialogCode code) {
      dialogReport->setText(code == DialogCode::Accepted ? "dialog: accepted" : "dialog: rejected");
      delete dialog;
    });
    dialog->show();
  });

  // The handler blocks in the message box and uses its answer.
  auto* answer = named(root()->addNew<WText>("answer: none", TextFormat::Plain), "answer");
  auto* ask = named(root()->addNew<WPushButton>("ask"), "ask");
  ask->clicked().connect([answer] {
    // Set before the blocking call, so the page can show it while the question is open.
    answer->setText("answer: waiting");
    StandardButton button =
        WMessageBox::show("Pregunta", "<p>¿Continuar?</p>", StandardButton::Yes | StandardButton::No);
    answer->setText(std::string("answer: ") + answerText(button));
  });

  // exec() inside a handler that runs inside another exec(); both continue in turn.
  auto* nestedReport = named(root()->addNew<WText>("nested: none", TextFormat::Plain), "nested-report");
  auto* nested = named(root()->addNew<WPushButton>("nested"), "nested");
  nested->clicked().connect([nestedReport] {
    // The dialog can be a local, and the slots can capture it by reference, because exec() does
    // not return until it is closed.
    WDialog outer("Exterior");
    outer.setObjectName("outer");
    auto* inner = outer.contents()->addNew<WText>("inner: none", TextFormat::Plain);
    inner->setObjectName("inner-report");
    named(outer.contents()->addNew<WPushButton>("inner"), "open-inner")->clicked().connect([inner] {
      StandardButton button = WMessageBox::show("Interior", "<p>¿Seguro?</p>", StandardButton::Ok);
      inner->setText(std::string("inner: ") + answerText(button));
    });
    named(outer.footer()->addNew<WPushButton>("Aceptar"), "outer-ok")->clicked().connect([&outer] { outer.accept(); });
    DialogCode code = outer.exec();
    // The inner text belongs to the outer dialog, so it is read before that goes out of scope.
    // Answering the inner box and then accepting gives "nested: accepted after inner: ok"; without
    // opening the inner box the ending is "inner: none".
    nestedReport->setText(std::string("nested: ") + (code == DialogCode::Accepted ? "accepted" : "rejected") +
                          " after " + inner->text());
  });
}

void TestApplication::buildTimer() {
  auto* input = named(root()->addNew<WLineEdit>(), "timer-input");
  auto* report = named(root()->addNew<WText>("ticks: 0", TextFormat::Plain), "timer-report");
  // The timer is not a widget in the page, so the member owns it. It stays idle until the start
  // button is clicked.
  timer_ = std::make_unique<WTimer>();
  timer_->setInterval(std::chrono::milliseconds(200));
  // Each tick also copies the field's text, so the report shows what the server knows of the
  // typing at that moment, such as "ticks: 3 abc". Stopping and starting again continues the
  // count.
  timer_->timeout().connect(
      [this, input, report] { report->setText("ticks: " + std::to_string(++ticks_) + " " + input->text()); });
  named(root()->addNew<WPushButton>("start timer"), "timer-start")->clicked().connect([this] { timer_->start(); });
  named(root()->addNew<WPushButton>("stop timer"), "timer-stop")->clicked().connect([this] { timer_->stop(); });
}

void TestApplication::buildPush() {
  auto* pushed = named(root()->addNew<WText>("pushed: none", TextFormat::Plain), "pushed");
  auto* start = named(root()->addNew<WPushButton>("push later"), "push-later");
  start->clicked().connect([this, pushed] {
    // Updates are switched on before the thread starts, so they are enabled by the time it asks
    // for one.
    enableUpdates(true);
    pushed->setText("pushed: waiting");
    // The server and the page id are fetched here, in the session's own handler, and copied into
    // the thread. The thread has no current application to ask.
    WServer* server = WServer::instance();
    std::string page = sessionId();
    pushers_.emplace_back([server, page, pushed] {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      // The thread itself never touches a widget. It hands the change to the page as posted work,
      // where the current application is again the page's own.
      server->post(page, [pushed] {
        pushed->setText("pushed: from another thread");
        // No browser request is waiting for this change, so it has to be sent out explicitly.
        WApplication::instance()->triggerUpdate();
      });
    });
  });
}

void TestApplication::buildLongRun() {
  auto* report = named(root()->addNew<WText>("progress: none", TextFormat::Plain), "progress-report");
  auto* run = named(root()->addNew<WPushButton>("long run"), "long-run");
  run->clicked().connect([this, report] {
    WDialog progress("Procesando");
    progress.setObjectName("progress");
    auto* step = named(progress.contents()->addNew<WText>("step 0", TextFormat::Plain), "progress-step");
    // The cancel slot writes to this local by reference. That holds because the dialog, and with
    // it the slot, lives only as long as this handler.
    bool cancelled = false;
    named(progress.footer()->addNew<WPushButton>("Cancelar"), "progress-cancel")->clicked().connect([&cancelled] {
      cancelled = true;
    });
    progress.show();
    // Declared outside the loop because the report needs it afterwards.
    int i = 1;
    // An uncancelled run takes at least 200 times 50 ms, or 10 seconds. Cancelling while step 5 is
    // shown still finishes that round, so i becomes 6 and the report subtracts one: "cancelled at
    // 5".
    for (; i <= 200 && !cancelled; ++i) {
      step->setText("step " + std::to_string(i));
      // Lets the new step text out and the cancel click in while this handler is still running.
      // Without it, the flag could not change before the loop had ended.
      processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    report->setText(cancelled ? "progress: cancelled at " + std::to_string(i - 1) : "progress: finished");
  });
}

void TestApplication::buildImage() {
  // The image widget and the member share this one resource, so the button can replace the data
  // without touching the widget or its link.
  image_ = std::make_shared<WMemoryResource>("image/png", kRedPixel);
  image_->suggestFileName("pixel.png", ContentDisposition::Inline);
  named(root()->addNew<WImage>(WLink(image_), "pixel"), "image");
  named(root()->addNew<WPushButton>("change image"), "image-change")->clicked().connect([this] {
    image_->setData(kBlueSquare);
  });
}

const char* const kTestScriptPath = "/test/script.js";
const char* const kLateScriptPath = "/test/late.js";
// Emits 7 where testMark emits 42, so the number tells which script answered.
const char* const kLateScript = "webui.define('testLate', (id, text) => webui.emit(id, 'marked', text, 7));\n";

// Sets the mark on the body only if the target element is already in the document, which shows
// whether the call ran after the widget was drawn. The signal is emitted either way.
const char* const kTestScript =
    "webui.define('testMark', (id, text) => {\n"
    "  if (document.getElementById(id)) document.body.dataset.mark = text;\n"
    "  webui.emit(id, 'marked', text, 42);\n"
    "});\n";

// A tree whose folder loads its children when first expanded, in place of a placeholder.
void TestApplication::buildLazyTree() {
  auto model = std::make_shared<WStandardItemModel>();
  auto folder = std::make_unique<WStandardItem>("Folder");
  // Without a child the folder would have nothing to expand, and the slot that loads the real
  // children would never run.
  folder->appendRow(std::make_unique<WStandardItem>("loading"));
  model->appendRow(std::move(folder));
  model->appendRow(std::make_unique<WStandardItem>("Leaf"));
  auto* tree = named(root()->addNew<WTreeView>(), "tree-view");
  tree->setModel(model);
  auto* report = named(root()->addNew<WText>("", TextFormat::Plain), "tree-report");
  tree->expanded().connect([model, report](const WModelIndex& index) {
    WStandardItem* item = model->itemFromIndex(index);
    // After the first load the first child is "child 1", so expanding again stops here. Only items
    // with children may reach this line, as child(0) is used unchecked.
    if (item->child(0)->text() != "loading") return;
    item->removeRow(0);
    for (int i = 1; i <= 3; ++i) item->appendRow(std::make_unique<WStandardItem>("child " + std::to_string(i)));
    // Appends to the report instead of replacing it, so a second load would show as a repeated
    // "loaded Folder;".
    report->setText(report->text() + "loaded " + item->text() + ";");
  });
  tree->selectionChanged().connect(
      [tree, report] { report->setText("selected " + asString(tree->selectedIndex().data())); });
}

// A page of item views: a table of 10,000 rows, "row i" with the number 10000 - i that
// may be edited; edits are reported below it.
// A 600-pixel row of two columns: the first as wide as the width its text asks for (150),
// the second taking the rest, where a text that asks for 120 gets the column's width.
void TestApplication::buildLayouts() {
  auto* row = named(root()->addNew<WContainerWidget>(), "layout-row");
  row->resize(600, 200);
  auto* columns = row->setLayout(std::make_unique<WHBoxLayout>());
  // Makes a column as a box with its own vertical layout. The box is named and filled while it is
  // still held here, since the last line hands it over to the row.
  const auto column = [columns](const std::string& name, int textWidth, int stretch) {
    auto box = std::make_unique<WContainerWidget>();
    named(box.get(), name);
    auto* layout = box->setLayout(std::make_unique<WVBoxLayout>());
    auto text = std::make_unique<WText>(name + " text");
    named(text.get(), name + "-text")->resize(textWidth, 30);
    layout->addWidget(std::move(text));
    columns->addWidget(std::move(box), stretch);
  };
  // Stretch 0 keeps a column at the width its content asks for, and stretch 1 gives the other what
  // remains of the 600 pixels.
  column("sized-column", 150, 0);
  column("stretched-column", 120, 1);
  buildSplitRow();
  buildHiddenInLayout();
}

// A row whose boundary the user drags: its left widget asked for 150 pixels; "replace"
// draws the row again with a new right-hand widget.
void TestApplication::buildSplitRow() {
  auto* row = named(root()->addNew<WContainerWidget>(), "split-row");
  row->resize(600, 100);
  auto* split = row->setLayout(std::make_unique<WHBoxLayout>());
  named(split->addWidget(std::make_unique<WText>("left")), "split-left")->setWidth(WLength(150));
  auto* right = named(split->addWidget(std::make_unique<WText>("right 0"), 1), "split-right");
  split->setResizable(0, true);
  auto* replace = named(root()->addNew<WPushButton>("replace"), "split-replace");
  // The slot keeps its own pointer to the current right-hand widget and updates it at each click;
  // otherwise the second click would remove a widget already taken out. The new one gets the same
  // name and stretch, so it takes the old one's role, and the first click shows "right 1".
  replace->clicked().connect([row, split, right, count = 0]() mutable {
    row->removeWidget(right);
    right = named(split->addWidget(std::make_unique<WText>("right " + std::to_string(++count)), 1), "split-right");
  });
}

// A 300-pixel column of three stretched boxes whose middle one starts hidden; the button
// shows or hides it again.
void TestApplication::buildHiddenInLayout() {
  auto* stack = named(root()->addNew<WContainerWidget>(), "stack");
  stack->resize(200, 300);
  auto* layout = stack->setLayout(std::make_unique<WVBoxLayout>());
  // No margins and no spacing leave all 300 pixels to the boxes: three equal stretches come to 100
  // each, two to 150.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  WWidget* middle = nullptr;
  for (const char* name : {"stack-a", "stack-b", "stack-c"}) {
    WWidget* box = layout->addWidget(std::make_unique<WText>(name), 1);
    named(box, name);
    // Compares the contents, since comparing the two char pointers would only compare addresses.
    if (std::string(name) == "stack-b") middle = box;
  }
  middle->hide();
  named(root()->addNew<WPushButton>("toggle"), "stack-toggle")->clicked().connect([middle] {
    middle->setHidden(!middle->isHidden());
  });
}

void TestApplication::buildItemViews() {
  constexpr int kRows = 10000;
  auto model = std::make_shared<WStandardItemModel>(0, 2);
  model->setHeaderData(0, Orientation::Horizontal, std::string("Name"));
  model->setHeaderData(1, Orientation::Horizontal, std::string("Number"));
  for (int i = 0; i < kRows; ++i) {
    // A fresh row for each round, because appendRow() takes over the items of the one before.
    WStandardItem::Items row;
    row.push_back(std::make_unique<WStandardItem>("row " + std::to_string(i)));
    row.push_back(std::make_unique<WStandardItem>());
    // Stored as a number, not as text. It runs against the row order: row 0 holds 10000 and row
    // 9999 holds 1.
    row[1]->setData(kRows - i, ItemDataRole::Display);
    row[1]->setEditable(true);
    model->appendRow(std::move(row));
  }
  auto* view = named(root()->addNew<WTableView>(), "table-view");
  view->setHeight(300);
  view->setModel(model);
  view->setSelectionMode(SelectionMode::Single);
  auto* report = named(root()->addNew<WText>("", TextFormat::Plain), "table-report");
  // Connected after the rows are filled in, so building the model leaves the report empty. Only
  // the first index is used, which is enough for an edit of one cell: 55 typed in row 3 gives
  // "edited: 3,1=55".
  model->dataChanged().connect([report](const WModelIndex& index, const WModelIndex&) {
    report->setText("edited: " + std::to_string(index.row()) + "," + std::to_string(index.column()) + "=" +
                    asString(index.data()));
  });
  buildLazyTree();
  view->selectionChanged().connect([report, view] {
    auto selected = view->selectedIndexes();
    // Clearing the selection also arrives here, so the empty case is tested before the first index
    // is read. Selections and edits share this report, and the latest one stands.
    report->setText("selected: " + (selected.empty() ? std::string("none") : asString(selected[0].data())));
  });
}

}  // namespace webui
