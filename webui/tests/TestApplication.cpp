#include "TestApplication.h"

#include <webui/WAnchor.h>
#include <webui/WBreak.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLengthValidator.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

#include <stdexcept>

namespace webui {
namespace {

const char* kSignInTemplate =
    "<form role=\"form\" style=\"width:280px\"><div class=\"form-group\">"
    "<label for=\"${id:user}\">${usrlabel}</label>${user}</div>"
    "<div class=\"form-group\"><label for=\"${id:password}\">${pwdlabel}</label>${password}</div>"
    "<div class=\"form-group\">${remember}</div>"
    "<div class=\"form-group centered\">${submit-button}</div>"
    "${<signed-in>}<p class=\"welcome\">signed in</p>${</signed-in>}"
    "<div class=\"form-group centered\">${info}</div></form>";

template <class W>
W* named(W* widget, const std::string& name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace

std::unique_ptr<WApplication> TestApplication::create(const WEnvironment& environment) {
  return std::make_unique<TestApplication>(environment);
}

TestApplication::TestApplication(const WEnvironment& environment) : WApplication(environment) {
  setTitle("webui test");
  if (const std::string* target = environment.getParameter("goto")) {
    redirect(*target);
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
  auto* quitButton = named(root()->addNew<WPushButton>("quit"), "quit");
  quitButton->clicked().connect([this] { quit("bye"); });
  auto* fail = named(root()->addNew<WPushButton>("fail"), "fail");
  fail->clicked().connect([] { throw std::runtime_error("the handler failed"); });
}

void TestApplication::buildSignIn() {
  auto* form = named(root()->addNew<WTemplate>(kSignInTemplate), "signin");
  form->addFunction("id", &WTemplate::Functions::id);
  user_ = named(form->bindNew<WLineEdit>("user"), "user");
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
  form->enterPressed().connect([enters, count = 0]() mutable {
    enters->setText("template enters: " + std::to_string(++count));
  });
  user_->enterPressed().connect(this, &TestApplication::signIn);
  password_->enterPressed().connect(this, &TestApplication::signIn);
}

void TestApplication::signIn() {
  if (user_->validate() != ValidationState::Valid) {
    info_->setText("Insertar nombre usuario");
    info_->decorationStyle().setForegroundColor(WColor(StandardColor::Red));
    return;
  }
  auto* form = static_cast<WTemplate*>(user_->parent());
  form->setCondition("signed-in", true);
  info_->setTextFormat(TextFormat::Plain);
  info_->setText("Bienvenido " + user_->text());
  info_->decorationStyle().setForegroundColor(WColor());
  changeSessionId();
}

void TestApplication::buildNavigation() {
  root()->addNew<WAnchor>(WLink(LinkType::InternalPath, "/a"), "to a")->setObjectName("link-a");
  root()->addNew<WAnchor>(WLink(LinkType::InternalPath, "/b"), "to b")->setObjectName("link-b");
  auto* path = named(root()->addNew<WText>(internalPath(), TextFormat::Plain), "path");
  internalPathChanged().connect([path](const std::string& newPath) { path->setText(newPath); });
  auto* jump = named(root()->addNew<WPushButton>("jump to c"), "jump");
  jump->clicked().connect([this] { setInternalPath("/c", true); });
  root()->addNew<WBreak>();
}

void TestApplication::buildCookie() {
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

void TestApplication::buildStaleTarget() {
  auto* box = named(root()->addNew<WContainerWidget>(), "stale-box");
  auto* clicks = named(root()->addNew<WText>("victim clicks: 0", TextFormat::Plain), "victim-clicks");
  auto* victim = named(box->addNew<WPushButton>("victim"), "victim");
  victim->clicked().connect([this, clicks] { clicks->setText("victim clicks: " + std::to_string(++victimClicks_)); });
  auto* remove = named(root()->addNew<WPushButton>("remove victim"), "remove-victim");
  remove->clicked().connect([box, victim, remove] {
    box->removeWidget(victim);
    remove->disable();
  });
  // A button that deletes itself from its own click: deletion waits until the click is done.
  auto* self = named(box->addNew<WPushButton>("remove me"), "remove-me");
  self->clicked().connect([self, box] {
    self->removeFromParent();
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
  field->keyWentDown().connect([report](const WKeyEvent& event) {
    report->setText("key: " + std::to_string(static_cast<int>(event.key())));
  });
  field->focussed().connect([report] { report->setText("focussed"); });
  field->blurred().connect([report] { report->setText("blurred"); });
  auto* pad = named(root()->addNew<WContainerWidget>(), "pad");
  pad->resize(200, 100);
  pad->addNew<WText>("a child under the mouse", TextFormat::Plain);
  auto* where = named(root()->addNew<WText>("", TextFormat::Plain), "mouse-report");
  pad->clicked().connect([where](const WMouseEvent& event) {
    where->setText(std::to_string(event.widget().x) + "," + std::to_string(event.widget().y));
  });
}

void TestApplication::buildScripted() {
  require(kTestScriptPath);
  auto* target = named(root()->addNew<WText>("", TextFormat::Plain), "scripted");
  marked_ = std::make_unique<JSignal<std::string, int>>(target, "marked");
  marked_->connect([target](const std::string& text, int number) {
    target->setText("marked " + text + " " + std::to_string(number));
  });
  auto* languages = named(root()->addNew<WComboBox>(), "languages");
  for (const char* name : {"Spanish", "English", "Portuguese-br"}) languages->addItem(name);
  auto* chosen = named(root()->addNew<WText>("", TextFormat::Plain), "chosen");
  languages->activated().connect([languages, chosen](int index) {
    chosen->setText("activated " + std::to_string(index) + " " + languages->currentText());
  });
  auto* call = named(root()->addNew<WPushButton>("call script"), "call-script");
  call->clicked().connect([this, target] { callJavaScriptFunction("testMark", {target->id(), "<hello>"}); });
}

const char* const kTestScriptPath = "/test/script.js";
const char* const kTestScript =
    "webui.define('testMark', (id, text) => {\n"
    "  if (document.getElementById(id)) document.body.dataset.mark = text;\n"
    "  webui.emit(id, 'marked', text, 42);\n"
    "});\n";

}  // namespace webui
