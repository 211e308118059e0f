/*
 * Shows the sign-up form, checks what was entered and turns it into an account with a mailed
 * activation link. createUI builds the widgets, and both Enter and the submit button lead to
 * CreateUserAccount. That method copies the fields into a FormValues, runs CheckForm and either
 * shows the refusal or passes the same values to Register. The widget pointers are borrowed from
 * the form and filled by BindFields, so nothing may use them before it has run.
 */
#include "qmk_cloud_user_register.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_mail_link_base.h>
#include "qmk_account_panel.h"

#include <core/log/CNFLogAv.h>
#include <core/mail/qmk_mail.h>
#include <core/users/qmk_acc_actions.h>
#include <core/users/qmv_user.h>
#include <core/util/MailAddress.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WEnvironment.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPanel.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

namespace {

// Each placeholder must match a name bound in createUI or BindFields, including the spelling
// "acept_terms". The "id:" forms go through the function registered in createUI and tie each label
// to its input.
constexpr const char* kFormTemplate =
    "<form role=\"form\" style=\"width:380px\"><div class=\"form-horizontal\">"
    "<div class=\"form-group\"><h4 style=\"text-align:center\">${register_message}</h4></div>"
    "<div class=\"form-group\"><label for=\"${id:usera}\">${usrlabel}</label>${usera}</div>"
    "<div class=\"form-group\"><label for=\"${id:email}\">${label_mail}</label>${email}</div>"
    "<div class=\"form-group\"><label for=\"${id:language}\">${label_language}</label>${language}</div>"
    "<div class=\"form-group\"><label for=\"${id:password}\">${pwdlabel}</label>${password}</div>"
    "<div class=\"form-group\"><label for=\"${id:password2}\">${pwdlabel2}</label>${password2}</div>"
    "<div class=\"form-group\">${acept_terms}</div>"
    "<div class=\"form-group\"><br/></div>"
    "<div class=\"form-group centered\">${info}</div>"
    "<div class=\"form-group centered\"><br/>${submit-button} ${cancel-button}</div>"
    "</div></form>";

// Compared with std::string::size(), so it counts bytes: five are refused and six pass.
constexpr size_t kMinimumPasswordLength = 6;
constexpr int kActivationOpenings = 25;

// Turns the numeric result into the bool that CheckForm's function pointer requires.
bool ValidEmail(const std::string& address) { return nf_IsValidEmail(address) != 0; }

}  // namespace

// Stops at the first failure, so the order decides which message the visitor sees. The `exists`
// query runs only once the name is filled in and the address is well formed. With a free name, a
// valid address and the passwords "12345" and "1234", the answer is "too short", since length is
// tested before equality. It touches no widget, and its messages are untranslated text that
// ShowRefusal passes through qmk_loc.
qmk_cloud_user_register::Refusal qmk_cloud_user_register::CheckForm(const FormValues& values,
                                                                    bool (*valid_email)(const std::string&),
                                                                    const std::function<bool()>& exists) {
  if (values.name.empty()) return {"Nombre de usuario es obligatorio", Field::user};
  if (values.email.empty()) return {"Correo electrónico es obligatorio", Field::email};
  if (!valid_email(values.email)) return {"Correo electrónico no válido", Field::email};
  // The query does not tell which of the two is taken, so the focus goes to the name.
  if (exists()) return {"Nombre de usuario o correo electrónico ya registrados", Field::user};
  if (values.password.size() < kMinimumPasswordLength) return {"Clave de acceso demasiado corta", Field::password};
  if (values.password != values.password2) return {"Clave de acceso no coincide", Field::password};
  if (!values.accepted) return {"Debe aceptar las condiciones de uso para continuar", Field::none};
  return {};
}

// Any index other than 0 gives "english", including a negative one for no selection. The numbering
// must follow the order in which BindFields adds the entries.
std::string qmk_cloud_user_register::LanguageOfEntry(int index) { return index == 0 ? "spanish" : "english"; }

// A missing cookie arrives as a null pointer, which is tested before the comparison and selects
// entry 1.
int qmk_cloud_user_register::EntryOfLanguage(const std::string* cookie) {
  return cookie && *cookie == "spanish" ? 0 : 1;
}

// The object must already be owned by a shared_ptr, because shared_from_this throws
// std::bad_weak_ptr otherwise.
void qmk_cloud_user_register::createUI() {
  CNFLogAv log("varn_qmv.exe", "qmk_cloud_user_register::createUI");
  auto panel = qmk_account_panel(app_);
  panel->setObjectName("qmk_cloud_user_register");
  auto form = std::make_unique<webui::WTemplate>(kFormTemplate);
  form->addFunction("id", &webui::WTemplate::Functions::id);
  form->bindString("register_message", qmk_loc(app_, "Crear cuenta"), webui::TextFormat::Plain);
  // Has to come before the focus calls below, which use the user_edit pointer set here.
  BindFields(*form);
  // Enter in any field reaches the form once; the fields themselves are not connected, so
  // one key press registers once.
  auto self = shared_from_this();
  form->enterPressed().connect([self] { self->CreateUserAccount(); });
  panel->setCentralWidget(std::move(form));
  app_.root()->addWidget(std::move(panel));
  user_edit->setFocus();
  user_edit->selectAll();
}

// The form takes ownership of each widget and the members keep plain pointers to them. They stay
// valid when the form moves into the panel, because only the owning pointer moves.
void qmk_cloud_user_register::BindFields(webui::WTemplate& form) {
  user_edit = form.bindWidget("usera", qmk_account_field("usera"));
  form.bindString("usrlabel", qmk_loc(app_, "Nombre para el nuevo usuario:"), webui::TextFormat::Plain);
  email_edit = form.bindWidget("email", qmk_account_field("email"));
  form.bindString("label_mail", qmk_loc(app_, "Indique su correo electronico:"), webui::TextFormat::Plain);
  language_combo = form.bindNew<webui::WComboBox>("language");
  language_combo->setObjectName("language");
  // Entry 0 must stay Spanish and entry 1 English, as LanguageOfEntry and EntryOfLanguage rely on
  // these positions.
  language_combo->addItem(qmk_loc(app_, "Español"));
  language_combo->addItem(qmk_loc(app_, "Inglés"));
  language_combo->setCurrentIndex(EntryOfLanguage(app_.environment().getCookie("qmk_lang")));
  form.bindString("label_language", qmk_loc(app_, "Indique idioma:"), webui::TextFormat::Plain);
  password_edit = form.bindWidget("password", qmk_account_password_field("password", qmk_loc(app_, "Escriba clave")));
  form.bindString("pwdlabel", qmk_loc(app_, "Clave:"), webui::TextFormat::Plain);
  password2_edit =
      form.bindWidget("password2", qmk_account_password_field("password2", qmk_loc(app_, "Repetir clave")));
  form.bindString("pwdlabel2", qmk_loc(app_, "Repetir clave:"), webui::TextFormat::Plain);
  accept_check =
      form.bindNew<webui::WCheckBox>("acept_terms", qmk_loc(app_, "Acepto las normas y politica de privacidad"));
  accept_check->setObjectName("acept_terms");

  // The click handler shares ownership of the page, so the members CreateUserAccount reads are
  // still there when the button is pressed.
  auto self = shared_from_this();
  auto* submit = form.bindNew<webui::WPushButton>("submit-button", qmk_loc(app_, "Crear nueva cuenta"));
  submit->setObjectName("submit-button");
  submit->setDefault(true);
  submit->clicked().connect([self] { self->CreateUserAccount(); });
  auto* cancel = form.bindNew<webui::WPushButton>("cancel-button", qmk_loc(app_, "Cancelar"));
  cancel->setObjectName("cancel-button");
  // A local reference lets the handler capture the session alone; naming app_ inside it would need
  // `this`.
  qmk_app& app = app_;
  cancel->clicked().connect([&app] { qmk_account_go_to_login(app); });
  // Plain format shows messages literally instead of reading them as markup.
  info_text = form.bindNew<webui::WText>("info", "", webui::TextFormat::Plain);
  info_text->setObjectName("info");
}

// Puts the cursor where the correction is needed. For the name the old text is also selected, so
// typing replaces it; a refusal over the terms leaves the focus alone.
void qmk_cloud_user_register::ShowRefusal(const Refusal& refusal) {
  qmk_account_message(*info_text, qmk_loc(app_, refusal.message));
  switch (refusal.field) {
    case Field::user:
      user_edit->setFocus();
      user_edit->selectAll();
      break;
    case Field::email:
      email_edit->setFocus();
      break;
    case Field::password:
      password_edit->setFocus();
      break;
    case Field::none:
      break;
  }
}

void qmk_cloud_user_register::CreateUserAccount() {
  CNFLogAv log("varn_qmv.exe", "qmk_cloud_user_register::CreateUserAccount");
  // One snapshot serves both the checks and the registration, so what gets registered is what was
  // checked.
  const FormValues values{user_edit->text(), email_edit->text(), password_edit->text(), password2_edit->text(),
                          accept_check->isChecked()};
  // The lambda borrows `values`, which is fine because CheckForm calls it before returning and
  // does not keep it.
  const Refusal refusal = CheckForm(
      values, &ValidEmail, [&] { return qmv_user(app_.client()).check_user_exists(values.name, values.email) != 0; });
  if (!refusal.message.empty()) {
    ShowRefusal(refusal);
    return;
  }
  // Checked before the account exists: an account whose activation link cannot be mailed
  // could never be used.
  const auto link_base = qmk_mail_link_base(app_);
  if (!link_base) {
    qmk_account_message(
        *info_text, qmk_loc(app_, "No se puede enviar el correo de activación: falta la dirección pública del sitio."));
    return;
  }
  // On failure Register has already logged the reason, and the form stays up with its entries.
  if (!Register(values, *link_base)) return;
  webui::WMessageBox::show(qmk_loc(app_, "Acción"),
                           qmk_loc(app_,
                                   "Se ha enviado un correo de activación a su dirección, revise su correo y "
                                   "haga click en el link de activación."),
                           webui::StandardButton::Ok);
  // Comes last because it clears the page, and the widget pointers must not be used after that.
  qmk_account_go_to_login(app_);
}

// The steps depend on each other: the language setting and the activation record need the new
// account, and the mail needs the code from that record. True means that all of them were carried
// out; false means that account or record creation was refused.
bool qmk_cloud_user_register::Register(const FormValues& values, const std::string& link_base) {
  CNFLogAv log("varn_qmv.exe", "qmk_cloud_user_register::Register");
  qmv_user account(app_.client());
  if (!account.create_user(values.name, values.email, "", values.password, "cloud", 0)) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "the account was not created");
    return false;
  }
  // The language is not part of FormValues, so it is read from the list here, while the form still
  // stands.
  account.save_param("ui_language", LanguageOfEntry(language_combo->currentIndex()));
  // Filled in by create_acc and meaningful only when that call succeeds.
  std::string code;
  if (!qmk_acc_actions(app_.client())
           .create_acc("user_activation", "", "single", kActivationOpenings, values.email, account.id(), "user", "",
                       code)) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "the activation record was not created");
    return false;
  }
  // The code is appended as the first query parameter, so the base must not have a query of its
  // own: base B and code "abc" give "B?acc=abc".
  const std::string link = link_base + "?acc=" + code;
  // The link gets a line to itself, so no neighbouring text runs into it.
  const std::string body = "\r\n" + qmk_loc(app_, "Hola") + " " + values.name + ":\r\n\r\n" +
                           qmk_loc(app_,
                                   "Se ha registrado una solicitud de creación de cuenta en nuestra web, haga "
                                   "click en el link para finalizarla:") +
                           "\r\n" + link + "\r\n";
  qmk_mail::fast_notification(app_.client(), values.email, qmk_loc(app_, "Bienvenido a Varnex"), body);
  qmv_user::log_user_activity(app_.client(), account.id(), "CloudUserActivationSend", values.email, 5, "", "", 0);
  return true;
}
