/*
 * Lays out, fills and reads back the settings form of an FTP output module, and tries a connection
 * with what is typed in it. Rows names the slots, FillForm binds a label and a widget to each and
 * keeps the widgets in members, and SetParameters and handle_clicked_test read those members, so
 * FillForm has to run first. The test hands its values straight to an FtpClient and leaves the
 * module's parameters as they are.
 */
#include "qmk_out_ftp_cfg.h"

#include "OutputIcon.h"
#include "qmk_output_cfg_form.h"
#include "varn_outputcfg_tree.h"

#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>

#include <core/job/C_Varnex_Job.h>
#include <core/output/FtpClient.h>
#include <core/output/OutputComponents.h>
#include <core/output/varn_out_ftp.h>

#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>

namespace {

using Form = qmk_output_cfg_form;

std::string L(const char* text) { return qmk_loc(*qmk_app::instance(), text); }

}  // namespace

qmk_out_ftp_cfg::qmk_out_ftp_cfg(const std::string& title)
    : qmk_out_module_cfg(title, {"qmk_out_ftp_cfg", "ftp", "Probar conexión"}) {}

qmk_out_ftp_cfg::~qmk_out_ftp_cfg() { Trace("~qmk_out_ftp_cfg"); }

// The form's rows in their order, the four destination rows with their "..." buttons.
std::string qmk_out_ftp_cfg::Rows() const {
  std::string rows =
      Form::Row("name") + Form::Row("source") + Form::Row("source_filters") + Form::Heading("Label_server_info");
  for (const char* slot : {"host", "port", "pasive", "username", "password"}) rows += Form::Row(slot);
  rows += Form::Heading("Label_dest_info");
  // The third argument names the slot of the row's button, for example "MainPath_bt"; FillForm
  // builds the same name to bind it.
  for (const char* slot : {"MainPath", "Dir", "File", "Extension"})
    rows += Form::Row(slot, "col-sm-7", std::string(slot) + "_bt");
  return rows;
}

// Every slot bound here has to exist in Rows, and a new row needs its label, its widget and its
// line in SetParameters.
void qmk_out_ftp_cfg::FillForm(webui::WTemplate* form) {
  const struct {
    const char* slot;
    const char* caption;
  } labels[] = {{"name", "Nombre"},          {"source", "Origen"},       {"source_filters", "Filtros origen"},
                {"host", "Servidor ftp"},    {"port", "Puerto ftp"},     {"pasive", "Modo pasivo"},
                {"username", "Usuario ftp"}, {"password", "Clave ftp"},  {"MainPath", "Ruta principal"},
                {"Dir", "Directorio"},       {"File", "Nombre fichero"}, {"Extension", "Extensión"}};
  for (const auto& label : labels) Form::BindLabel(form, label.slot, L(label.caption));
  Form::BindLabel(form, "server_info", L("Conexión FTP"));
  Form::BindLabel(form, "dest_info", L("Destino de los ficheros"));
  name_ = Form::BindEdit(form, "name", module->GetParameter("name"));
  name_->setReadOnly(true);
  source_ = Form::BindSource(form, *job, node->name, module->GetParameter("source"));
  // The form slot is "source_filters" while the module's parameter is "sourcefilters"; the two
  // spellings are not interchangeable.
  source_filters_ = Form::BindFilter(form, module->GetParameter("sourcefilters"));
  host_ = Form::BindEdit(form, "host", module->GetParameter("host"));
  port_ = Form::BindEdit(form, "port", module->GetParameter("port"));
  pasive_ = Form::BindChoice(form, "pasive", {"true", "false"}, module->GetParameter("pasive"));
  username_ = Form::BindEdit(form, "username", module->GetParameter("username"));
  // Unlike the other edits this one is given no stored value; an empty field later stands for the
  // stored password.
  password_ = Form::BindPassword(form, "password");
  // The two arrays run in parallel and must keep the same order: index 2 binds the slot "File" and
  // puts its edit into file_.
  webui::WLineEdit** destinations[] = {&main_path_, &dir_, &file_, &extension_};
  const char* slots[] = {"MainPath", "Dir", "File", "Extension"};
  for (int i = 0; i < 4; ++i) {
    *destinations[i] = Form::BindEdit(form, slots[i], module->GetParameter(slots[i]));
    // The buttons are there as the form shows them; they do nothing yet.
    Form::BindMoreButton(form, std::string(slots[i]) + "_bt");
  }
}

// Copies the texts into the module just as they are typed; the port, for one, is not checked as a
// number here.
void qmk_out_ftp_cfg::SetParameters() {
  const std::pair<const char*, std::string> values[] = {{"name", name_->text()},
                                                        {"source", source_->currentText()},
                                                        {"sourcefilters", source_filters_->currentText()},
                                                        {"host", host_->text()},
                                                        {"port", port_->text()},
                                                        {"pasive", pasive_->currentText()},
                                                        {"username", username_->text()}};
  for (const auto& [parameter, value] : values) module->SetParameter(parameter, value);
  // The password stays out of the list above, which would overwrite the stored one with an empty
  // text.
  Form::SetTypedPassword(*module, "password", password_);
  for (auto [parameter, edit] : {std::pair{"MainPath", main_path_}, std::pair{"Dir", dir_}, std::pair{"File", file_},
                                 std::pair{"Extension", extension_}})
    module->SetParameter(parameter, edit->text());
}

void qmk_out_ftp_cfg::handle_clicked_test() {
  Trace("handle_clicked_test");
  FtpClient::Server server;
  // The stored password may have to be read from the module, so this runs guarded; when it fails
  // the test ends before any connection is tried.
  if (!Form::Guarded(node->name,
                     [&] { server.password = Form::TypedOrStoredPassword(*module, "password", password_); }))
    return;
  server.host = host_->text();
  server.user = username_->text();
  // The port text goes through the conversion of varn_out_ftp, the output module's own class, not
  // through a separate parser.
  server.port = varn_out_ftp::LenientNumber(port_->text());
  // Only the exact text "true" turns passive mode on; anything else means active mode.
  server.passive = pasive_->currentText() == "true";
  qmk_app* app = qmk_app::instance();
  qmk_progress_scope progress(app, L("Progreso"), L("Conectando a servidor"));
  progress->SetText(L("Conectando a servidor"));
  FtpClient client;
  const int result = client.Connect(server);
  // The progress display is closed before the result's message box opens.
  progress.close();
  // The error text is copied before Disconnect, so that it is still the one Connect left.
  const std::string error = client.LastErrorText();
  client.Disconnect();
  ShowTestResult(result, server.host, error);
}

// A result of 0 means connected. For any other value the host and then the error text fill the two
// %s of the message.
void qmk_out_ftp_cfg::ShowTestResult(int result, const std::string& host, const std::string& error) {
  if (result == 0) {
    webui::WMessageBox::show(L("Info"), OutputFilled(L("Conectado a: %s"), host), webui::StandardButton::Ok);
    return;
  }
  webui::WMessageBox::show(L("Error"), OutputFilled(L("Error conectando al FTP: %s (%s)"), {host, error}),
                           webui::StandardButton::Ok);
}
