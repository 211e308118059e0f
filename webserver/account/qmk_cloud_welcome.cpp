/*
 * Builds a cloud user's page in the session root and answers its buttons. BuildView does nothing
 * without a session and a user; otherwise Show adds the style sheets, the header and two panels,
 * one with the greeting and the finish or save button, one with the tool bars that open dialogs.
 * The parts share the user's stored parameters: the finish handler reads the formats saved by the
 * regional dialog and writes cloud_welcome_complete, which the next Show reads to choose between
 * the two buttons.
 */
#include "qmk_cloud_welcome.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <core/util/HtmlText.h>
#include <core/util/StaticFileUrl.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WMessageBox.h>
#include <webui/WPanel.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr const char* kCheckIcon = "qmv/icons_o/24x24/check.png";

// Dereferences the instance without a test, so it may be called only while a session exists.
qmk_app& App() { return *qmk_app::instance(); }

std::string T(const std::string& text) { return qmk_loc(App(), text); }

std::unique_ptr<webui::WPanel> MarginPanel(const std::string& title) {
  auto panel = std::make_unique<webui::WPanel>();
  panel->setTitle(_htmlenc(title));
  panel->setAttributeValue("style", "margin:10px 50px");
  return panel;
}

// The string is taken as finished markup. Callers pass translated text and the user name through
// _htmlenc first, so that a < in them shows as a character and does not start a tag.
std::unique_ptr<webui::WText> Rich(const std::string& markup) {
  return std::make_unique<webui::WText>(markup, webui::TextFormat::XHTML);
}

}  // namespace

// Returns 1 when the page was built and 0 when nothing was added. The instance test must stand
// first, because App() dereferences that pointer.
int qmk_cloud_welcome::BuildView(webui::WVBoxLayout*, int) {
  if (!qmk_app::instance() || !App().has_user()) return 0;
  Show();
  return 1;
}

void qmk_cloud_welcome::Show() {
  CNFLogAv log(kTraceModule, "qmk_cloud_welcome::Show");
  qmk_app& app = App();
  for (const char* sheet : {"qmv/qmv_styles_v1.css", "resources/everywidget.css"})
    app.useStyleSheet(webui::WLink(url_addLastVersionToFile(sheet, app.GetInstallationFolder())), "all");
  app.root()->setStyleClass("maindiv_cloud_cfg");
  if (auto header = app.headerDisplay("")) app.root()->addWidget(std::move(header));
  std::string complete;
  // With nothing stored the value is "0", so AccountPanel gets false and offers the finish button.
  // Once handle_finish_configuration has stored "1", the next build passes true and offers the
  // save button. Any text other than "0" counts as finished.
  app.user().get_param("cloud_welcome_complete", complete, "0");
  auto page = std::make_unique<webui::WContainerWidget>();
  page->setObjectName("qmk_cloud_welcome");
  page->addWidget(AccountPanel(app, complete != "0"));
  page->addWidget(OptionsPanel(app));
  app.root()->addWidget(std::move(page));
}

std::unique_ptr<webui::WContainerWidget> qmk_cloud_welcome::AccountPanel(qmk_app& app, bool finished) {
  auto panel = MarginPanel(T("Detalles de la cuenta"));
  auto body = std::make_unique<webui::WContainerWidget>();
  const std::string name = _htmlenc(app.user().get_username());
  // The heading is left open here, with h3 and strong unclosed. The finished text stays inside the
  // h3 and closes it at the end; the unfinished one closes both at once and puts its notice in an
  // h4.
  const std::string hello = "<h3><strong>" + _htmlenc(T("Hola")) + " " + name;
  body->addWidget(Rich(finished ? hello + "</strong><br/>" +
                                      _htmlenc(T("Utiliza esta página para modificar detalles de tu cuenta.")) + "</h3>"
                                : hello + "</strong></h3><br/><h4>" +
                                      _htmlenc(T("Es necesario completar la configuración de tú perfil para poder "
                                                 "continuar.")) +
                                      "</h4>"))
      ->setObjectName("qmk_cloud_greeting");
  auto* bar = body->addNew<webui::WToolBar>();
  auto button = std::make_unique<webui::WPushButton>(T(finished ? "Guardar configuración" : "Finalizar configuración"));
  button->setObjectName(finished ? "qmk_cloud_save" : "qmk_cloud_finish");
  button->setIcon(kCheckIcon);
  button->setDefault(true);
  if (finished)
    button->clicked().connect([&app] { handle_save_configuration(app); });
  else
    button->clicked().connect([&app] { handle_finish_configuration(app); });
  bar->addButton(std::move(button));
  // The bar and its button must be in place before this move, since body is empty afterwards.
  // Pointers such as bar stay valid, as the widgets only change owner.
  panel->setCentralWidget(std::move(body));
  auto holder = std::make_unique<webui::WContainerWidget>();
  holder->addWidget(std::move(panel));
  return holder;
}

void qmk_cloud_welcome::AddTool(webui::WToolBar& bar, const char* text, const char* icon, const char* tooltip,
                                std::function<void()> handler) {
  auto button = std::make_unique<webui::WPushButton>(T(text));
  button->setIcon(icon);
  button->setToolTip(T(tooltip));
  // The untranslated text is the object name, so a button such as "Mis aplicaciones" keeps the
  // same name in every language.
  button->setObjectName(text);
  // A caller passes nullptr for a button without an action. The test keeps an empty function from
  // being connected, which would throw std::bad_function_call when called.
  if (handler) button->clicked().connect(std::move(handler));
  bar.addButton(std::move(button));
}

std::unique_ptr<webui::WContainerWidget> qmk_cloud_welcome::OptionsPanel(qmk_app&) {
  auto panel = MarginPanel(T("Opciones"));
  auto body = std::make_unique<webui::WContainerWidget>();
  body->addWidget(Rich("<h3>" + _htmlenc(T("Opciones de trabajo")) + "</h3>"));
  auto* work = body->addNew<webui::WToolBar>();
  AddTool(*work, "Mis aplicaciones", "qmv/icons_o/32x32/box_into.png", "Configuración de aplicaciones instaladas",
          [this] { handle_view_clouduser_apps(); });
  AddTool(*work, "Mis grupos de trabajo", "qmv/icons_o/32x32/users_family.png", "Unirse/Abandonar grupos de trabajo",
          nullptr);
  AddTool(*work, "Invitar usuario", "qmv/icons_o/32x32/user.png", "Invitar a un usuario a compartir un trabajo",
          nullptr);
  AddTool(*work, "Solicitar configuración de trabajo", "qmv/icons_o/32x32/document_attachment.png",
          "Solicitar una configuración de trabajo enviando documentos de ejemplo", nullptr);

  body->addWidget(Rich("<h3>" + _htmlenc(T("Opciones de configuracion general")) + "</h3>"));
  auto* general = body->addNew<webui::WToolBar>();
  AddTool(*general, "Configuración regional", "qmv/icons_o/32x32/help_earth.png", "Configuración de idiomas y formatos",
          [this] { handle_regional_settings(); });
  AddTool(*general, "Configuración de OCR", "qmv/icons_o/32x32/eye_scan.png", "Configuraciones del motor de OCR",
          [this] { handle_ocr_settings(); });

  body->addWidget(Rich("<h3>" + _htmlenc(T("Estado de la cuenta")) + "</h3>"));
  auto* account = body->addNew<webui::WToolBar>();
  AddTool(*account, "Información de uso", "qmv/icons_o/32x32/chart_area.png", "Información de uso del sistema",
          nullptr);
  panel->setCentralWidget(std::move(body));
  auto holder = std::make_unique<webui::WContainerWidget>();
  holder->addWidget(std::move(panel));
  return holder;
}

void qmk_cloud_welcome::handle_finish_configuration(qmk_app& app) {
  CNFLogAv log(kTraceModule, "qmk_cloud_welcome::handle_finish_configuration");
  // Both checks read the stored parameters, not what a dialog shows: a separator that the regional
  // dialog merely preselected still counts as absent until it is saved. The date is tested first,
  // so with both absent the user sees only the date message.
  std::string date_format, number_format;
  app.user().get_param("user_date_format", date_format, "");
  if (date_format.empty()) {
    webui::WMessageBox::show(qmk_loc(app, "Atención"), qmk_loc(app, "Seleccione formato de fecha por defecto"),
                             webui::StandardButton::Ok);
    return;
  }
  app.user().get_param("user_number_format", number_format, "");
  if (number_format.empty()) {
    webui::WMessageBox::show(qmk_loc(app, "Atención"), qmk_loc(app, "Seleccione formato numérico por defecto"),
                             webui::StandardButton::Ok);
    return;
  }
  app.user().save_param("cloud_welcome_complete", "1");
  app.OpenCurrentApp("", "");
}

void qmk_cloud_welcome::handle_save_configuration(qmk_app& app) {
  // No setting is written here, as the dialogs store their values themselves. The path is put back
  // to "/" before OpenCurrentApp runs.
  app.setInternalPath("/", false);
  app.OpenCurrentApp("", "");
}

// The user's jobs by role: "cloudowner" lists the installed ones; no role lists every job
// the user may work with (a cloud user never sees jobs it has no role in).
void qmk_cloud_welcome::FillJobTable(webui::WTable& table, const std::string& role) {
  std::vector<std::string> jobs, descriptions;
  qmv_user::get_user_job_list(App().client(), App().user(), role, jobs, descriptions);
  for (size_t index = 0; index < jobs.size(); ++index) {
    // Row 0 holds the headings that handle_view_clouduser_apps wrote, so job 0 goes to row 1.
    // descriptions is read with the same index and must be at least as long as jobs.
    const int row = static_cast<int>(index) + 1;
    const std::string& job = jobs[index];
    // Cuts at the last @: "a@b@c" becomes "a@b". Without an @, rfind gives npos and substr keeps
    // the whole name.
    const std::string name = job.substr(0, job.rfind('@'));
    if (role.empty()) {
      auto* install = table.elementAt(row, 0)->addNew<webui::WPushButton>(T("Instalar"));
      install->setIcon("qmv/icons_o/32x32/box_into.png");
    }
    table.elementAt(row, 1)->addNew<webui::WText>(name, webui::TextFormat::Plain);
    table.elementAt(row, 2)->addNew<webui::WText>(descriptions[index], webui::TextFormat::Plain);
  }
}

void qmk_cloud_welcome::RunDialog(webui::WDialog& dialog, bool* accepted) {
  auto* close = dialog.footer()->addNew<webui::WPushButton>(T("Cerrar"));
  close->setIcon(kCheckIcon);
  close->setObjectName("qmk_dialog_close");
  // The reference stays valid while the button can be clicked, because the caller keeps the dialog
  // until exec has returned.
  close->clicked().connect([&dialog] { dialog.accept(); });
  dialog.setClosable(true);
  const webui::DialogCode result = dialog.exec();
  // accepted may be null, as the settings dialogs pass it. Otherwise it becomes true for the
  // Accepted result that the close button gives, and false for any other result.
  if (accepted) *accepted = result == webui::DialogCode::Accepted;
}

bool qmk_cloud_welcome::handle_view_clouduser_apps() {
  CNFLogAv log(kTraceModule, "qmk_cloud_welcome::handle_view_clouduser_apps");
  auto dialog = std::make_unique<webui::WDialog>(T("Instalación de aplicaciones"));
  dialog->setModal(true);
  dialog->setObjectName("qmk_cloud_apps");
  auto* area = dialog->contents()->addNew<webui::WContainerWidget>();
  area->resize(webui::WLength(640), webui::WLength(480));
  area->setOverflow(webui::Overflow::Auto);
  // The role decides twice in each pass: a non-empty one names the table qmk_installed_jobs, while
  // an empty one names it qmk_available_jobs and makes FillJobTable add the install buttons.
  for (const auto& [heading, role] :
       {std::pair{"Trabajos instalados", "cloudowner"}, std::pair{"Trabajos disponibles", ""}}) {
    area->addWidget(Rich("<h3>" + _htmlenc(T(heading)) + "</h3>"));
    auto* table = area->addNew<webui::WTable>();
    table->setObjectName(role[0] ? "qmk_installed_jobs" : "qmk_available_jobs");
    table->setHeaderCount(1);
    table->setStyleClass("table form-inline table-bordered table-hover table-condensed");
    int column = 0;
    for (const char* header : {"Acciones", "Aplicación", "Descripción"})
      table->elementAt(0, column++)->addNew<webui::WText>(T(header), webui::TextFormat::Plain);
    FillJobTable(*table, role);
  }
  bool accepted = false;
  RunDialog(*dialog, &accepted);
  return accepted;
}
