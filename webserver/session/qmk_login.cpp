/*
 * Shows the sign-in form and takes a user from the typed name and password to the opened
 * application. Login draws a ticket from the process-wide throttle; the attempt is then checked at
 * once by CheckAttempt or put off by DeferAttempt, whose timer leads through OnAttemptDue to the
 * same check. The page holds at most one ticket, 0 meaning none, and gives it back on success, on
 * failure, on a changed name and on destruction. After a successful check the page identity is
 * changed, the machine is remembered or forgotten, and the form makes way for the current
 * application.
 */
#include "qmk_login.h"

#include "qmk_app.h"
#include "qmk_loc.h"
#include "qmk_mail_link_base.h"
#include "qmk_redirect.h"

#include <common/CFileVersionInfo.h>
#include <core/db/qmk_db.h>
#include <core/log/CNFLogAv.h>
#include <core/mail/qmk_mail.h>
#include <core/users/qmk_acc_actions.h>
#include <core/users/qmv_user.h>
#include <core/util/HtmlText.h>
#include <core/util/StaticFileUrl.h>
#include <webui/WAnchor.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLengthValidator.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPanel.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>

#include <algorithm>
#include <cctype>

namespace {

// The placeholder names must match those used in the Bind methods. "${id:user}" calls the function
// registered as "id" in createUI, which ties a label to the generated id of its field.
constexpr const char* kFormTemplate =
    "<form role=\"form\" style=\"width:280px\"><div class=\"form-horizontal\">"
    "<div class=\"form-group pull-right\">${lang_toolbar}</div>"
    "<div class=\"form-group\">&nbsp;</div>"
    "<div class=\"form-group\"><label for=\"${id:user}\">${usrlabel}</label>${user}</div>"
    "<div class=\"form-group\"><label for=\"${id:password}\">${pwdlabel}</label>${password}</div>"
    "<div class=\"form-group\">${remember}</div>"
    "<div class=\"form-group centered\">${submit-button}</div>"
    "<br/><div class=\"form-group centered\">${info}</div>"
    "<div class=\"form-group centered\">${custominfo}</div>"
    "<br/><div class=\"form-group centered\">${new_user}</div>"
    "<div class=\"form-group centered\">${forgot_password}</div>"
    "</div></form>";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string SystemParameter(qmk_app& app, const std::string& name) {
  std::string value;
  qmk_db(app.client()).qmv_sys_get_param(name, value, "");
  return value;
}

// Serves for both the name and the password: 1 to 50 characters, with the browser's own completion
// turned off.
std::unique_ptr<webui::WLineEdit> LoginField() {
  auto field = std::make_unique<webui::WLineEdit>();
  field->setValidator(std::make_shared<webui::WLengthValidator>(1, 50));
  field->setAutoComplete(false);
  return field;
}

// The link has no target of its own; the caller connects the click. That is why the hand cursor is
// set explicitly.
std::unique_ptr<webui::WAnchor> ActionLink(const std::string& text) {
  auto anchor = std::make_unique<webui::WAnchor>(webui::WLink(), text, webui::TextFormat::Plain);
  anchor->decorationStyle().setCursor(webui::Cursor::PointingHand);
  return anchor;
}

// Names differ in case only are one name to the slowing, so case cannot get around it.
std::string ThrottleName(const std::string& user_name) {
  std::string name = user_name;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

}  // namespace

qmk_login::qmk_login(qmk_app& app) : app_(app) {}

// A user may leave while an attempt is still waiting; without this release its ticket would stay
// in the throttle's line.
qmk_login::~qmk_login() { ReleaseAttempt(); }

std::string qmk_login::T(const std::string& text) const { return qmk_loc(app_, text); }

const std::vector<std::string>& qmk_login::Languages() {
  static const std::vector<std::string> kLanguages{"Chinese-Hans", "Chinese-Hant",  "Croatian", "Dutch",
                                                   "English",      "French",        "German",   "Lithuanian",
                                                   "Portuguese",   "Portuguese-br", "Spanish",  "Bulgarian"};
  return kLanguages;
}

// Compares whole names without regard to case: "portuguese-br" gives 9 and is not mistaken for
// "Portuguese" at 8. An unknown language gives -1.
int qmk_login::LanguageIndex(const std::string& language) {
  const auto& languages = Languages();
  for (size_t index = 0; index < languages.size(); ++index)
    if (Lower(languages[index]) == Lower(language)) return static_cast<int>(index);
  return -1;
}

std::string qmk_login::PanelTitle() {
  // The running program's version, read from its file once per process.
  static const std::string version_text = [] {
    // When the version cannot be read the text stays empty, and because it is static it stays so
    // for the life of the process.
    CFileVersionInfo version;
    return version.CreateForModule() ? "v" + version.GetFileVersion() : std::string();
  }();
  // The instance title is a stored setting, so the joined text is HTML-encoded before the literal
  // tags go around it; encoding afterwards would show the tags as text.
  return "<strong>" +
         _htmlenc(T("Bienvenido a") + " " + SystemParameter(app_, "qmv_instance_title") + " " + version_text) +
         "</strong>";
}

// The Bind methods run first because they set the field pointers that the focus calls at the end
// and the handlers of the form use.
void qmk_login::createUI() {
  CNFLogAv log("varn_qmv.exe", "qmk_login::createUI");
  log.syslog("qmk_login.cpp", __LINE__, CNFLogAv::kInformation, "qmk_login:" + app_.GetInstallationFolder());
  for (const char* sheet : {"qmv/qmv_styles_v1.css", "resources/everywidget.css"})
    app_.useStyleSheet(webui::WLink(url_addLastVersionToFile(sheet, app_.GetInstallationFolder())), "all");
  app_.root()->setStyleClass("maindiv_welcome_cloud");

  auto panel = std::make_unique<webui::WPanel>();
  panel->setStyleClass("maindiv_centered");
  panel->setObjectName("qmk_login");
  panel->setTitle(PanelTitle());
  auto form = std::make_unique<webui::WTemplate>(kFormTemplate);
  form->addFunction("id", &webui::WTemplate::Functions::id);
  BindFields(*form);
  BindLinks(*form);
  BindLanguageList(*form);
  form->enterPressed().connect([this] { Login(); });
  panel->setCentralWidget(std::move(form));
  app_.root()->addWidget(std::move(panel));
  user_edit->setFocus();
  user_edit->selectAll();
}

void qmk_login::BindFields(webui::WTemplate& form) {
  // The form owns the widgets and the members only point at them, so they must not be used once
  // root()->clear() has removed the form.
  user_edit = form.bindWidget("user", LoginField());
  user_edit->setObjectName("user");
  password_edit = form.bindWidget("password", LoginField());
  password_edit->setObjectName("password");
  password_edit->setPlaceholderText(T("Escriba clave"));
  password_edit->setEchoMode(webui::EchoMode::Password);
  form.bindString("usrlabel", T("Usuario:"), webui::TextFormat::Plain);
  form.bindString("pwdlabel", T("Clave:"), webui::TextFormat::Plain);

  auto* submit = form.bindNew<webui::WPushButton>("submit-button", T("Entrar"));
  submit->setWidth(webui::WLength(120));
  submit->setDefault(true);
  submit->setObjectName("submit-button");
  submit->clicked().connect([this] { Login(); });
  submit_button_ = submit;
  remember_check = form.bindNew<webui::WCheckBox>("remember", T("Recordarme"));
  remember_check->setObjectName("remember");
  info_text = form.bindNew<webui::WText>("info", T("Introduzca su usuario y contraseña"), webui::TextFormat::Plain);
  info_text->setObjectName("info");
  // The site's own logo or text: rich text, passed through the kit's sanitizer.
  custominfo_text = form.bindNew<webui::WText>("custominfo", SystemParameter(app_, "qmv_ui_login_welcome_logo"),
                                               webui::TextFormat::XHTML);
  user_edit->enterPressed().connect([this] { Login(); });
  password_edit->enterPressed().connect([this] { Login(); });
}

void qmk_login::BindLinks(webui::WTemplate& form) {
  auto* new_user = form.bindWidget("new_user", ActionLink(T("Nuevo usuario: Crea tu cuenta aquí")));
  new_user->setObjectName("new_user");
  new_user->clicked().connect([this] { OpenCreateAccount(); });
  auto* forgot = form.bindWidget("forgot_password", ActionLink(T("Restablecer contraseña")));
  forgot->setObjectName("forgot_password");
  forgot->clicked().connect([this] { SendPasswordReminder(); });
}

void qmk_login::BindLanguageList(webui::WTemplate& form) {
  auto toolbar = std::make_unique<webui::WToolBar>();
  auto list = std::make_unique<webui::WComboBox>();
  for (const auto& language : Languages()) list->addItem(language);
  const int selected = LanguageIndex(app_.get_UI_LANGUAGE());
  // With an unlisted language the box keeps its default selection.
  if (selected >= 0) list->setCurrentIndex(selected);
  list->setObjectName("language");
  language_list_ = toolbar->addWidget(std::move(list), webui::AlignmentFlag::Right);
  language_list_->activated().connect([this] { ChangeLanguage(); });
  form.bindWidget("lang_toolbar", std::move(toolbar));
}

void qmk_login::ShowError(const std::string& text) {
  info_text->setText(text);
  info_text->decorationStyle().setForegroundColor(webui::WColor("red"));
}

// Returns 1 only when the user is signed in by the time it returns. A 0 can mean a missing name, a
// refused password or an attempt that has merely been put off, so callers cannot read it as a
// refusal.
int qmk_login::Login() {
  const std::string user_name = user_edit->text();
  const std::string password = password_edit->text();
  if (user_name.empty()) {
    ShowError(T("Insertar nombre usuario"));
    return 0;
  }
  // One attempt at a time: the Enter key still reaches this method while the button is disabled,
  // and without this test it would draw another ticket and restart the wait.
  if (attempt_waiting_) return 0;
  qmk_signin_throttle& throttle = qmk_signin_throttle::instance();
  // Keeps the rule of one ticket per page, since the next line overwrites the number and a ticket
  // still held could then no longer be released.
  ReleaseAttempt();
  attempt_ticket_ = throttle.Admit(ThrottleName(user_name), app_.environment().clientAddress());
  // Kept as typed, so that OnAttemptDue can tell whether the name was edited during the wait.
  attempt_user_ = user_name;
  const auto delay = throttle.Wait(attempt_ticket_, qmk_signin_throttle::clock::now());
  if (delay.count() > 0) {
    DeferAttempt(delay);
    return 0;
  }
  return CheckAttempt(user_name, password);
}

// Waits without blocking the thread: it notes the due time, disables the button and starts a timer
// that is created once and then reused. The ticket stays held meanwhile. The due time uses the
// throttle's own clock, so that it compares with the times the throttle is given.
void qmk_login::DeferAttempt(std::chrono::milliseconds delay) {
  attempt_waiting_ = true;
  attempt_due_ = qmk_signin_throttle::clock::now() + delay;
  submit_button_->setDisabled(true);
  if (!attempt_timer_) {
    attempt_timer_ = std::make_unique<webui::WTimer>();
    attempt_timer_->setSingleShot(true);
    attempt_timer_->timeout().connect([this] { OnAttemptDue(); });
  }
  attempt_timer_->setInterval(delay);
  attempt_timer_->start();
}

// The browser drives the timer: a tick that comes early waits again for the rest.
void qmk_login::OnAttemptDue() {
  const auto now = qmk_signin_throttle::clock::now();
  if (now < attempt_due_) {
    // The cast cuts off fractions, so one millisecond is added to keep the next tick from falling
    // short again: with 9.6 ms left, the timer is set to 9 + 1 = 10 ms.
    attempt_timer_->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(attempt_due_ - now) +
                                std::chrono::milliseconds(1));
    attempt_timer_->start();
    return;
  }
  // Must come before the call of Login below, which returns at once while an attempt is marked as
  // waiting.
  attempt_waiting_ = false;
  submit_button_->setDisabled(false);
  const std::string user_name = user_edit->text();
  // A name changed while the attempt waited is another attempt, in the line for that name.
  if (user_name != attempt_user_) {
    ReleaseAttempt();
    Login();
    return;
  }
  // Those ahead in the line may have failed meanwhile: the wait is looked at again.
  const auto more = qmk_signin_throttle::instance().Wait(attempt_ticket_, now);
  if (more.count() > 0) {
    // The ticket is kept, so the attempt does not lose its place; the button is disabled again for
    // the remaining time.
    DeferAttempt(more);
    return;
  }
  // The password is read now, not when the wait began, so a correction typed in the meantime
  // counts.
  CheckAttempt(user_name, password_edit->text());
}

// Can be called at any time, even twice: the number is set to 0 after the release, and 0 returns
// at once.
void qmk_login::ReleaseAttempt() {
  if (attempt_ticket_ == 0) return;
  qmk_signin_throttle::instance().Release(attempt_ticket_);
  attempt_ticket_ = 0;
}

// Expects a ticket that has no wait left, and releases it on both outcomes. The throttle is told
// the result under the same lowered name and client address that Login gave to Admit, so that the
// count belongs to the same line.
int qmk_login::CheckAttempt(const std::string& user_name, const std::string& password) {
  qmk_signin_throttle& throttle = qmk_signin_throttle::instance();
  const std::string address = app_.environment().clientAddress();
  std::string text;
  if (!app_.user().qmv_CheckLogin(user_name, password, text)) {
    // Reported while the ticket is still held, so there is no moment at which the attempt is
    // neither in the line nor counted.
    throttle.Failed(ThrottleName(user_name), address, qmk_signin_throttle::clock::now());
    ReleaseAttempt();
    user_edit->setFocus();
    // The same text whichever of the two entries was wrong.
    ShowError(T("Error: Credenciales no válidas"));
    return 0;
  }
  throttle.Succeeded(ThrottleName(user_name), address);
  ReleaseAttempt();
  qmv_user::log_user_activity(app_.client(), app_.user().id(), "UserLogon",
                              "User [" + user_name + "] has login on server " + qmk_app::ComputerName() +
                                  " (client ip: " + app_.environment().clientAddress() + ")",
                              5, "", "", 0);
  // A new page identity at sign-in, so an identity known before it is worth nothing after.
  app_.changeSessionId();
  // The check box is read before the clear below removes it together with the form.
  RememberMachine(remember_check->isChecked());
  app_.root()->clear();
  app_.OpenCurrentApp("", "");
  return 1;
}

// The remembered sign-in is keyed by a machine identity minted now, never by one that was
// in the browser before the password was given.
void qmk_login::RememberMachine(bool remember) {
  qmv_user& user = app_.user();
  // The sign-in stored under the old machine identity is closed whether or not the user wants to
  // be remembered, so none is left behind when that identity is replaced.
  if (!app_.machine_id.empty()) user.qmv_CloseSession(app_.machine_id);
  if (!remember) {
    app_.SetSessionCookie("qmk_repw", "0", qmk_app::kCookieLifetime);
    return;
  }
  // The new identity must exist before the session is saved under it, and the "1" in the cookie
  // marks that the machine is remembered.
  app_.RenewMachineId();
  app_.SetSessionCookie("qmk_repw", "1", qmk_app::kCookieLifetime);
  user.qmv_SaveSession(app_.machine_id, user.id(), app_.environment().clientAddress(), qmk_app::ComputerName(), "WEB");
}

void qmk_login::OpenCreateAccount() {
  app_.root()->clear();
  qmk_redirect(app_, "/?_=/create_account");
}

void qmk_login::ChangeLanguage() {
  // The list shows "Spanish" but the cookie gets "spanish", the form that qmk_kit_strings compares
  // with. The redirect then loads the start page anew, since the texts already on this page do not
  // change by themselves.
  app_.SetSessionCookie("qmk_lang", Lower(language_list_->currentText()), qmk_app::kCookieLifetime);
  qmk_redirect(app_, "/");
}

// Goes from the typed name or mail address to a mailed link. The account, the base address and the
// code are obtained in this order, and any one of them missing ends the method before a mail is
// sent.
void qmk_login::SendPasswordReminder() {
  const std::string typed = user_edit->text();
  if (typed.empty()) {
    webui::WMessageBox::show(T("Acción"), T("Escriba su nombre usuario o correo electrónico"),
                             webui::StandardButton::Ok);
    return;
  }
  // A separate object, so that looking up the account does not load it into app_.user(), the user
  // of this session, who has not signed in.
  qmv_user account(app_.client());
  if (!account.load_user("", typed, "")) {
    webui::WMessageBox::show(T("Acción"), T("Nombre de usuario o correo electrónico no registrados"),
                             webui::StandardButton::Ok);
    return;
  }
  // Links start from the site's public address, or a host this server answers for.
  const auto link_base = qmk_mail_link_base(app_);
  if (!link_base) {
    webui::WMessageBox::show(
        T("Acción"), T("No se puede enviar el correo de restablecimiento: falta la dirección pública del sitio."),
        webui::StandardButton::Ok);
    return;
  }
  std::string code;
  qmk_acc_actions actions(app_.client());
  // Fills `code`, which the link carries in its "acc" parameter.
  if (!actions.create_acc("user_passwordreset", "", "single", 1, account.get_useremail(), account.id(), "user", "",
                          code))
    return;
  const std::string link = *link_base + "?acc=" + code;
  const std::string body = "\r\n" + T("Hola") + " " + account.get_username() + ":\r\n\r\n" +
                           T("Se ha registrado una solicitud de restablecer contraseña en nuestra web, haga click en "
                             "el link para finalizarla:") +
                           "\r\n" + link + "\r\n";
  // The mail goes to the address stored with the account, not to the text typed into the form.
  qmk_mail::fast_notification(app_.client(), account.get_useremail(), T("Varnex: Reseteado de contraseña"), body);
  qmv_user::log_user_activity(app_.client(), app_.user().id(), "CloudUserPasswordResetSend", account.get_useremail(), 5,
                              "", "", 0);
  webui::WMessageBox::show(T("Acción"),
                           T("Se ha enviado un correo de reactivación de contraseña a su dirección, revise su correo y "
                             "haga click en el link de activación."),
                           webui::StandardButton::Ok);
}
