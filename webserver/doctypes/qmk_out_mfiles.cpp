// The form of the document management module's settings and its connection to the server;
// the property table is in qmk_out_mfiles_fields.cpp.

#include "qmk_out_mfiles.h"

#include "qmk_output_cfg_form.h"
#include "varn_outputcfg_tree.h"

#include <webserver/dialogs/qmk_dlg_info.h>
#include <webserver/fields/qmk_dlg_var_wiz.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <core/output/OutputComponents.h>

#include <platform/CPluginLoader.h>

#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTemplate.h>

namespace {

using Form = qmk_output_cfg_form;

std::string L(const char* text) { return qmk_loc(*qmk_app::instance(), text); }

// Rows creates the server rows in this order. Each name here needs a label in BindLabels and a
// widget in FillConnection, and the same name is used as the module's parameter.
constexpr const char* kServerSlots[] = {"host",   "CredentialsType",  "username", "password",
                                        "domain", "ProtocolSequence", "Endpoint", "AllowAnonymousConnection"};
// The same holds for the destination rows, whose widgets come from FillDestination. FileName is
// not listed because its row also has a button, so Rows adds it separately.
constexpr const char* kDestinationSlots[] = {"Vault",        "ObjectType",     "ObjectClass", "AppsDocUpdate",
                                             "AddToId",      "AppsExternalDB", "IdOverwrite", "AddToIdDeletePrevious",
                                             "stopOnErrors", "AppsDocUpload",  "SingleFile"};

// Both texts are translation keys and are translated here, so callers pass the untranslated
// Spanish text.
void Notice(const char* caption, const char* text) {
  webui::WMessageBox::show(L(caption), L(text), webui::StandardButton::Ok);
}

// A box of these items with `value` chosen; none chosen when it is not among them.
webui::WComboBox* Choice(webui::WTemplate* form, const std::string& slot, const std::vector<std::string>& items,
                         const std::string& value) {
  webui::WComboBox* box = Form::BindChoice(form, slot, items, value);
  // The choice is set again by searching the text, so that an unknown stored value shows as no
  // choice instead of as another item.
  box->setCurrentIndex(box->findText(value));
  return box;
}

// The server's authentication kind for the credentials box's text; 0 for none.
int Authentication(const std::string& credentials) {
  // The texts must match the items FillConnection offers. With no choice the result is 0, on which
  // handle_clicked_test stops before it creates a server object.
  if (credentials == "SpecificWindowsUser") return platform::kMFilesSpecificWindowsUser;
  if (credentials == "SpecificMFilesUser") return platform::kMFilesSpecificMFilesUser;
  return 0;
}

}  // namespace

qmk_out_mfiles::qmk_out_mfiles(const std::string& title)
    : qmk_out_module_cfg(title, {"qmk_out_mfiles", "mfiles", "Conectar al servidor"}) {}

// The session and the vault are released first, so neither is still held when DropServer
// disconnects the server and lets it go.
qmk_out_mfiles::~qmk_out_mfiles() {
  Trace("~qmk_out_mfiles");
  session_.Reset();
  vault_.Reset();
  DropServer();
}

// The form's rows in their order.
std::string qmk_out_mfiles::Rows() const {
  std::string rows =
      Form::Row("name") + Form::Row("source") + Form::Row("source_filters") + Form::Heading("Label_server_info");
  for (const char* slot : kServerSlots) rows += Form::Row(slot);
  rows += Form::Heading("Label_dest_info");
  for (const char* slot : kDestinationSlots) rows += Form::Row(slot);
  // The fields heading has to stay last, because FillForm puts the property table directly below
  // the form.
  return rows + Form::Row("FileName", "col-sm-7", "FileName_bt") + Form::Heading("Label_FieldsInfo");
}

// Entries with translated set to false are bound as they stand and never pass through L;
// "Endpoint", for example, reads the same in every language.
void qmk_out_mfiles::BindLabels(webui::WTemplate* form) {
  const struct {
    const char* slot;
    const char* caption;
    bool translated;
  } labels[] = {{"name", "Nombre", true},
                {"source", "Origen", true},
                {"source_filters", "Filtros origen", true},
                {"host", "Dirección del Servidor", true},
                {"CredentialsType", "Tipo de Credenciales de conexión", true},
                {"username", "Usuario", true},
                {"password", "Clave", true},
                {"domain", "Dominio", true},
                {"ProtocolSequence", "ProtocolSequence", false},
                {"Endpoint", "Endpoint", false},
                {"AllowAnonymousConnection", "Allow Anonymous Connection", false},
                {"Vault", "Vault", false},
                {"ObjectType", "ObjectType", false},
                {"ObjectClass", "ObjectClass", false},
                {"AppsDocUpdate", "Actualizar documento (si existe id)", true},
                {"AddToId", "Añadir a un ID existente", true},
                {"AppsExternalDB", "Objecto vinculado a BD Externa", true},
                {"IdOverwrite", "Usar una propiedad como ID", true},
                {"AddToIdDeletePrevious", "Borrar documento si existe", true},
                {"stopOnErrors", "Detener si hay errores", true},
                {"AppsDocUpload", "Subir documento", true},
                {"SingleFile", "Fichero único", true},
                {"FileName", "Nombre fichero", true}};
  for (const auto& label : labels)
    Form::BindLabel(form, label.slot, label.translated ? L(label.caption) : label.caption);
  Form::BindLabel(form, "server_info", L("Servidor M-FILES"));
  Form::BindLabel(form, "dest_info", L("Exportación a M-FILES"));
  Form::BindLabel(form, "FieldsInfo", L("Enlace de campos a M-FILES"));
}

// The flag decides how a parameter that was never set appears. An empty AppsDocUpdate (flag true)
// shows "false" and is saved as "false" on acceptance, while an empty stopOnErrors (flag false)
// shows no choice.
webui::WComboBox* qmk_out_mfiles::BindTrueFalse(webui::WTemplate* form, const std::string& slot, bool empty_is_false) {
  std::string value = module->GetParameter(slot);
  if (empty_is_false && value.empty()) value = "false";
  return Choice(form, slot, {"true", "false"}, value);
}

void qmk_out_mfiles::FillConnection(webui::WTemplate* form) {
  name_ = Form::BindEdit(form, "name", module->GetParameter("name"));
  name_->setReadOnly(true);
  const std::string source = module->GetParameter("source"), filter = module->GetParameter("sourcefilters");
  // Choice is used for the source and its filter so that a stored source which is no longer among
  // the job's names leaves the box without a choice.
  source_ = Choice(form, "source", Form::SourceNames(*job, node->name), source);
  source_filters_ = Choice(form, "source_filters", {std::begin(Form::kFilters), std::end(Form::kFilters)}, filter);
  host_ = Form::BindEdit(form, "host", module->GetParameter("host"));
  std::string credentials = module->GetParameter("CredentialsType");
  // "LoggedOnWindowsUser" is not among the offered items, so a module stored with it is shown as
  // "SpecificWindowsUser". Accepting the form then writes that value back.
  if (credentials == "LoggedOnWindowsUser") credentials = "SpecificWindowsUser";
  credentials_ = Choice(form, "CredentialsType", {"SpecificWindowsUser", "SpecificMFilesUser"}, credentials);
  username_ = Form::BindEdit(form, "username", module->GetParameter("username"));
  // No stored value is handed to this field; left empty, it stands for the password the module
  // already has.
  password_ = Form::BindPassword(form, "password");
  domain_ = Form::BindEdit(form, "domain", module->GetParameter("domain"));
  protocol_ = Choice(form, "ProtocolSequence", {"ncacn_ip_tcp", "ncacn_spx", "ncalrpc", "ncacn_http"},
                     module->GetParameter("ProtocolSequence"));
  endpoint_ = Form::BindEdit(form, "Endpoint", module->GetParameter("Endpoint"));
  anonymous_ = BindTrueFalse(form, "AllowAnonymousConnection", false);
}

// SetParameters reads the vault, type and class boxes whether or not a connection was made.
// Offering the stored value in each lets the form be opened and accepted offline without losing
// them.
void qmk_out_mfiles::FillDestination(webui::WTemplate* form) {
  // Until a connection each box offers only the stored value.
  auto stored = [&](const char* slot) {
    const std::string value = module->GetParameter(slot);
    return Choice(form, slot, {value}, value);
  };
  vault_box_ = stored("Vault");
  type_box_ = stored("ObjectType");
  class_box_ = stored("ObjectClass");
  doc_update_ = BindTrueFalse(form, "AppsDocUpdate", true);
  add_to_id_ = Form::BindEdit(form, "AddToId", module->GetParameter("AddToId"));
  external_db_ = BindTrueFalse(form, "AppsExternalDB", false);
  id_overwrite_ = Form::BindEdit(form, "IdOverwrite", module->GetParameter("IdOverwrite"));
  delete_previous_ = BindTrueFalse(form, "AddToIdDeletePrevious", false);
  stop_on_errors_ = BindTrueFalse(form, "stopOnErrors", false);
  doc_upload_ = BindTrueFalse(form, "AppsDocUpload", true);
  single_file_ = BindTrueFalse(form, "SingleFile", true);
  file_name_ = Form::BindEdit(form, "FileName", module->GetParameter("FileName"));
  // The handler captures nothing, which works because ShowVariables is static and uses no member
  // of the dialog.
  Form::BindMoreButton(form, "FileName_bt")->clicked().connect(bindSafe([] { ShowVariables(); }));
}

// Choosing another vault runs the whole connection again, and handle_clicked_test then selects
// that vault in the refilled list. Choosing a class only rebuilds the property table for that
// class.
void qmk_out_mfiles::ConnectBoxes() {
  // Both react to the user's choice in the browser only; filling them here runs neither.
  vault_box_->changed().connect(bindSafe([this] { handle_clicked_test(); }));
  class_box_->changed().connect(bindSafe([this] { PopulateFields(fields_, class_box_->currentText()); }));
}

// The form must already sit in a container widget, since its parent is cast to one without a
// check. The handlers are connected last, when the boxes and the table they work on exist.
void qmk_out_mfiles::FillForm(webui::WTemplate* form) {
  BindLabels(form);
  FillConnection(form);
  FillDestination(form);
  // The table goes below the form, in the same scrolled container.
  fields_ = static_cast<webui::WContainerWidget*>(form->parent())->addNew<webui::WTable>();
  fields_->setObjectName("mfiles_fields");
  fields_->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  fields_->addStyleClass("table-bordered table-hover table-condensed");
  // No server is connected while the form is being filled, so the table is first built by the
  // variant that needs none.
  PopulateFieldsNoConnection(fields_);
  ConnectBoxes();
}

// Hands the form's values to the module in a fixed order: the connection, the password, then the
// rest. The rows of the property table are not read here.
void qmk_out_mfiles::SetParameters() {
  const std::pair<const char*, std::string> connection[] = {{"name", name_->text()},
                                                            {"source", source_->currentText()},
                                                            {"sourcefilters", source_filters_->currentText()},
                                                            {"host", host_->text()},
                                                            {"CredentialsType", credentials_->currentText()},
                                                            {"username", username_->text()}};
  for (const auto& [parameter, value] : connection) module->SetParameter(parameter, value);
  // The password is set on its own, because an empty field must not replace the stored one.
  Form::SetTypedPassword(*module, "password", password_);
  // The loop below follows the order of this array. SAVECONFIGNOW stands at its end and repeats
  // the vault's text, so the module has received all the other values of this method before it.
  const std::pair<const char*, std::string> rest[] = {{"domain", domain_->text()},
                                                      {"ProtocolSequence", protocol_->currentText()},
                                                      {"Endpoint", endpoint_->text()},
                                                      {"AllowAnonymousConnection", anonymous_->currentText()},
                                                      {"Vault", vault_box_->currentText()},
                                                      {"ObjectType", type_box_->currentText()},
                                                      {"ObjectClass", class_box_->currentText()},
                                                      {"AppsDocUpdate", doc_update_->currentText()},
                                                      {"AddToId", add_to_id_->text()},
                                                      {"AppsExternalDB", external_db_->currentText()},
                                                      {"IdOverwrite", id_overwrite_->text()},
                                                      {"AddToIdDeletePrevious", delete_previous_->currentText()},
                                                      {"stopOnErrors", stop_on_errors_->currentText()},
                                                      {"AppsDocUpload", doc_upload_->currentText()},
                                                      {"SingleFile", single_file_->currentText()},
                                                      {"FileName", file_name_->text()},
                                                      {"SAVECONFIGNOW", vault_box_->currentText()}};
  for (const auto& [parameter, value] : rest) module->SetParameter(parameter, value);
}

// Needs a server in server_. No value means the list could not be read, whereas an empty vector is
// a valid answer from a server without vaults; the caller treats only the first as a failed
// connection.
std::optional<std::vector<platform::CPluginPtr<platform::IMFilesVault>>> qmk_out_mfiles::Vaults() {
  std::optional<std::vector<platform::IMFilesVault*>> listed = server_->Vaults();
  if (!listed) return std::nullopt;
  std::vector<platform::CPluginPtr<platform::IMFilesVault>> held;
  // Each raw pointer goes straight into a holder together with the server's library, so the caller
  // gets owners that release the vaults when the vector is destroyed.
  for (platform::IMFilesVault* vault : *listed)
    held.push_back(platform::CPluginPtr<platform::IMFilesVault>::Adopt(vault, server_.Library()));
  return held;
}

// Connects with the values typed in the form, lists the server's vaults and fills the type box. It
// also runs whenever the user picks another vault, so it has to cope with an existing connection
// and keep the picked vault.
void qmk_out_mfiles::handle_clicked_test() {
  Trace("handle_clicked_test");
  // The old connection goes first, so the early returns below leave no server behind that belongs
  // to earlier settings.
  if (server_) DropServer();
  const int authentication = Authentication(credentials_->currentText());
  if (authentication == 0) {
    Notice("Atención", "Elija el tipo de credenciales de conexión");
    return;
  }
  std::string password;
  // Reading the stored password calls the module, which can fail; nothing has been created or
  // cleared at this point, so returning leaves the boxes as they were.
  if (!Guarded([&] { password = Form::TypedOrStoredPassword(*module, "password", password_); })) return;
  auto made = platform::CPluginLoader().Create<platform::IMFilesServerApplication>(
      platform::CLSID_MFilesServerApplication, platform::IID_IMFilesServerApplication, "");
  // The technical reason goes only to the log, while the user sees a general text.
  if (!made) {
    CNFLogAv("varn_qmv.exe", "qmk_out_mfiles::handle_clicked_test")
        .syslog(__FILE__, __LINE__, CNFLogAv::kError, "No server interface: " + made.error);
    Notice("Atención", "No se puede crear interface al servidor M-FILES, consulte con su administrador");
    return;
  }
  // The server is stored in the member before Connect is called, so that DropServer can release it
  // on each failure path below.
  server_ = std::move(made.object);
  // The chosen vault is read before clear empties the box; after the new list is in, it is
  // selected again by its name.
  const std::string remembered = vault_box_->currentText();
  vault_box_->clear();
  try {
    server_->Connect(authentication, username_->text(), password, domain_->text(), protocol_->currentText(),
                     host_->text(), endpoint_->text(), "", anonymous_->currentText() == "true");
    // This variable lives inside the try block, so when reading a vault's name throws, the vaults
    // are already released by the time the handler drops the server.
    const auto vaults = Vaults();
    if (!vaults) {
      Notice("Error", "Error conectando a servidor");
      DropServer();
      return;
    }
    Notice("Atención", "Conectado a servidor");
    for (const auto& vault : *vaults) vault_box_->addItem(vault->Name());
  } catch (const std::exception& e) {
    // The server is dropped before the error is shown, so no half-made connection is held while
    // the user reads the text.
    DropServer();
    ShowServerError(e.what());
    return;
  }
  // If "Ventas" was chosen and the server still lists it, it is chosen again; if it is gone, no
  // vault is. Setting the index from code does not fire the changed handler, so the connection is
  // not started a second time.
  vault_box_->setCurrentIndex(vault_box_->findText(remembered));
  // Reached only after a successful connection, as every failure above has returned.
  PopulateTypes();
}

// Does nothing without a server, so it can be called at any time, also twice in a row. A failing
// Disconnect is logged and not passed on, which matters because the destructor calls this too.
void qmk_out_mfiles::DropServer() {
  if (!server_) return;
  try {
    server_->Disconnect();
  } catch (const std::exception& e) {
    CNFLogAv("varn_qmv.exe", "qmk_out_mfiles::DropServer")
        .syslog(__FILE__, __LINE__, CNFLogAv::kError, std::string("Disconnect failed: ") + e.what());
  }
  // The reset stands after the handler, so the server object is released even when Disconnect
  // failed.
  server_.Reset();
}

// Only the title is translated; the description is shown exactly as the exception gave it.
void qmk_out_mfiles::ShowServerError(const std::string& description) {
  qmk_dlg_info viewer(L("Error conectando al servidor"));
  viewer.ShowDialog(description);
}

// Adds the node's name to the shared guard, so that callers in this class pass only the call
// itself.
bool qmk_out_mfiles::Guarded(const std::function<void()>& call) { return Form::Guarded(node->name, call); }

void qmk_out_mfiles::ShowVariables() {
  qmk_dlg_var_wiz variables(L("Variables"));
  variables.ShowDialog("", "");
}
