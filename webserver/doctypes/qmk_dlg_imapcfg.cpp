/*
 * Shows the form for one IMAP account, filled from the stored record when a name is given, and
 * writes it back under that name. ShowDialog loads the record, builds rows and footer and blocks
 * in exec(); saving and testing both collect the form through ReadFields. name_ decides the mode:
 * empty means a new account whose name is typed, anything else an edit with a fixed name. The
 * handlers use widget pointers that BuildRows sets, so it has to run first.
 */
#include "qmk_dlg_imapcfg.h"

#include "qmk_imap_connection_test.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/client/varn_client.h>
#include <core/mail/qmk_imap_cfg.h>

#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WGridLayout.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>

#include <cstdlib>

namespace {

std::string L(const std::string& text) { return qmk_loc(*qmk_app::instance(), text); }

// ReadFields stores the first character of the chosen entry, while BuildRows selects an entry by
// its index. Each text must therefore begin with its own position in the list, as a single digit.
const char* const kProtocols[] = {
    "0 - (default) Allow underlying interface to select the most secure protocol (currently TLS 1.0)", "1 - PCT 1.0",
    "2 - SSL 2.0", "3 - SSL 3.0", "4 - TLS 1.0"};

// Leading digits (with a sign) of the text; anything else gives 0.
int LeadingNumber(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// Translates its argument, so callers pass the untranslated text.
void Attention(const std::string& text) { webui::WMessageBox::show(L("Atención"), L(text), webui::StandardButton::Ok); }

webui::WLineEdit* AddEdit(webui::WGridLayout& grid, int row, const std::string& caption, const std::string& value,
                          const char* name) {
  grid.addWidget(std::make_unique<webui::WLabel>(L(caption)), row, 0);
  auto* edit = grid.addWidget(std::make_unique<webui::WLineEdit>(value), row, 1);
  edit->setObjectName(name);
  return edit;
}

webui::WCheckBox* AddBox(webui::WContainerWidget& holder, const std::string& caption, int checked, const char* name) {
  auto* box = holder.addNew<webui::WCheckBox>(L(caption));
  // Exactly 1 ticks the box; other values leave it empty.
  box->setChecked(checked == 1);
  box->setObjectName(name);
  return box;
}

// Column 0 stays free in this form, and BuildAfterImport uses it for the heading next to its first
// box.
webui::WCheckBox* AddBox(webui::WGridLayout& grid, int row, const std::string& caption, int checked, const char* name) {
  auto* box = grid.addWidget(std::make_unique<webui::WCheckBox>(L(caption)), row, 1);
  box->setChecked(checked == 1);
  box->setObjectName(name);
  return box;
}

// The hint goes in untranslated, and the line breaks in it are markup, so it suits fixed texts and
// not typed values.
void AddHint(webui::WGridLayout& grid, int row, const std::string& hint) {
  grid.addWidget(std::make_unique<webui::WText>(hint), row, 1);
}

}  // namespace

qmk_dlg_imapcfg::qmk_dlg_imapcfg(const std::string& title) : webui::WDialog(title) {}

qmk_dlg_imapcfg::~qmk_dlg_imapcfg() = default;

// Meant for one call per object, because rows and buttons are added on each call. They are built
// here and not in the constructor since they depend on the name.
bool qmk_dlg_imapcfg::ShowDialog(const std::string& name) {
  name_ = name;
  qmk_imap_cfg cfg(qmk_app::instance()->client());
  // A new account shows whatever defaults the record's constructor sets.
  if (!name_.empty()) cfg.fromXML(name_);
  setWidth(webui::WLength(780));
  setObjectName("imapcfg_dialog");
  // The rows scroll inside the dialog on a low window.
  contents()->setAttributeValue("style", "max-height:calc(100vh - 180px);overflow-y:auto");
  auto* grid = contents()->setLayout(std::make_unique<webui::WGridLayout>());
  grid->setColumnStretch(1, 1);
  BuildRows(*grid, cfg);
  BuildFooter();
  // Applies the loaded state once. Without it, an account stored with deletion on would show the
  // move and mark fields enabled until the first click.
  handle_delete_toggled();
  contents()->enterPressed().connect(bindSafe([this] { handle_save(); }));
  return exec() == webui::DialogCode::Accepted;
}

void qmk_dlg_imapcfg::BuildRows(webui::WGridLayout& grid, const qmk_imap_cfg& cfg) {
  int row = 0;
  cfgname_ = AddEdit(grid, row++, "Nombre configuración:", name_, "imap_name");
  // The name is the key the account is stored under, so an existing account cannot be renamed
  // here.
  cfgname_->setDisabled(!name_.empty());
  server_ = AddEdit(grid, row++, "Servidor IMAP4:", cfg.server, "imap_server");
  port_ = AddEdit(grid, row++, "Puerto (143 ó 993):", std::to_string(cfg.port), "imap_port");
  user_ = AddEdit(grid, row++, "Usuario IMAP:", cfg.cfguser, "imap_user");
  user_->setAutoComplete(false);
  password_ = AddEdit(grid, row++, "Clave IMAP:", "", "imap_password");
  password_->setEchoMode(webui::EchoMode::Password);
  // Besides hiding the text, the field asks the browser not to fill in a saved login: any text in
  // it would replace the stored password on saving.
  password_->setAutoComplete(false);
  auto* tls = grid.addWidget(std::make_unique<webui::WContainerWidget>(), row++, 1);
  use_ssl_ = AddBox(*tls, "Usar SSL", cfg.use_ssl, "imap_ssl");
  use_starttls_ = AddBox(*tls, "Usar StartTLS", cfg.use_starttls, "imap_starttls");
  autoset_ = AddBox(*tls, "Autoset Port and SSL", cfg.autoset_port_ssl, "imap_autoset");
  // Here and below, a label put in column 0 leaves row alone and the widget in column 1 advances
  // it, which keeps the two on one line.
  grid.addWidget(std::make_unique<webui::WLabel>(L("Protocolo:")), row, 0);
  protocol_ = grid.addWidget(std::make_unique<webui::WComboBox>(), row++, 1);
  protocol_->setObjectName("imap_protocol");
  for (const char* item : kProtocols) protocol_->addItem(item);
  // A stored number outside the list falls back to the first entry: 4 selects the last one, 7 or
  // -1 the default.
  protocol_->setCurrentIndex(cfg.ssl_protocol >= 0 && cfg.ssl_protocol <= 4 ? cfg.ssl_protocol : 0);
  folder_ = AddEdit(grid, row++, "Carpeta IMAP:", cfg.folder, "imap_folder");
  AddHint(grid, row++, "Sent Messages, Junk, Archive, Deleted Messages,<br/> Notes, Drafts, INBOX, ...");
  interval_ = AddEdit(grid, row++, "Chequear cada (segundos):", std::to_string(cfg.check_interval), "imap_interval");
  max_messages_ =
      AddEdit(grid, row++, "Número máximo de mensajes por lote:", std::to_string(cfg.max_messages), "imap_max");
  AddHint(grid, row++, "-1 = no limit, if 1 you can use %imap_from% as<br/> batch name and use mailback demo mode");
  basename_ = AddEdit(grid, row++, "Nombre base para el lote:", cfg.batch_basename, "imap_basename");
  basename_->setWidth(webui::WLength(100));
  AddHint(grid, row++, "%imap_cfgname% %imap_folder% %imap_cfguser%");
  error_to_sender_ = AddBox(grid, row++, "Enviar un error al remitente si no se puede procesar el correo",
                            cfg.error_to_sender, "imap_error_to_sender");
  body_as_page_ = AddBox(grid, row++, "Añadir el cuerpo del correo como una página más de los documentos",
                         cfg.body_as_page, "imap_body_as_page");
  one_doc_ = AddBox(grid, row++, "Añadir todos los adjuntos como un único documento", cfg.attachments_as_one_doc,
                    "imap_one_doc");
  sender_owner_ = AddBox(grid, row++, "Fijar usuario asociado al remitente como propietario del lote",
                         cfg.sender_is_owner, "imap_sender_owner");
  active_ = AddBox(grid, row++, "Chequeo del buzón activo", cfg.active, "imap_active");
  BuildAfterImport(grid, row, cfg);
}

// row is a reference, so numbering goes on where BuildRows stopped. The heading shares its line
// with the first box.
void qmk_dlg_imapcfg::BuildAfterImport(webui::WGridLayout& grid, int& row, const qmk_imap_cfg& cfg) {
  grid.addWidget(std::make_unique<webui::WLabel>(L("Opciones después de importar un mensaje:")), row, 0);
  delete_after_ = AddBox(grid, row++, "Eliminar correo una vez importado", cfg.delete_after_import, "imap_delete");
  delete_after_->clicked().connect(bindSafe([this] { handle_delete_toggled(); }));
  mark_as_read_ = AddBox(grid, row++, "Marcar correo como leído", cfg.mark_as_read, "imap_mark_read");
  move_to_label_ = grid.addWidget(std::make_unique<webui::WLabel>(L("Mover mensaje a la carpeta:")), row++, 1);
  move_to_label_->setObjectName("imap_move_label");
  move_to_ = grid.addWidget(std::make_unique<webui::WLineEdit>(cfg.move_to_folder), row++, 1);
  move_to_->setObjectName("imap_move_to");
  move_to_->setWidth(webui::WLength(100));
}

void qmk_dlg_imapcfg::BuildFooter() {
  auto button = [this](const std::string& caption, const char* icon, const char* name) {
    auto* pushed = footer()->addNew<webui::WPushButton>(L(caption));
    pushed->setIcon(icon);
    pushed->setObjectName(name);
    return pushed;
  };
  auto* test = button("Chequear conexión", "qmv/icons_o/24x24/server_earth.png", "imap_test");
  // An empty name_ means that the account is yet to be created, so the caption tells the two modes
  // apart.
  auto* save = button(name_.empty() ? "Crear" : "Modificar", "qmv/icons_o/24x24/check.png", "imap_save");
  auto* cancel = button("Cancelar", "qmv/icons_o/24x24/error.png", "imap_cancel");
  // bindSafe ties the handlers to the life of the dialog, which its opener keeps on the stack.
  test->clicked().connect(bindSafe([this] { handle_test_connection(); }));
  save->clicked().connect(bindSafe([this] { handle_save(); }));
  // Rejecting ends exec() with a code other than Accepted, so ShowDialog returns false and nothing
  // is stored.
  cancel->clicked().connect(bindSafe([this] { reject(); }));
}

// A deleted message can be neither moved nor marked, so those fields are greyed out. They keep
// their contents, and ReadFields still stores them.
void qmk_dlg_imapcfg::handle_delete_toggled() {
  const bool deleted = delete_after_->isChecked();
  move_to_->setDisabled(deleted);
  move_to_label_->setDisabled(deleted);
  mark_as_read_->setDisabled(deleted);
}

void qmk_dlg_imapcfg::ReadFields(qmk_imap_cfg& cfg) const {
  cfg.job_guid = job_guid;
  cfg.server = server_->text();
  cfg.port = LeadingNumber(port_->text());
  cfg.cfguser = user_->text();
  cfg.password = password_->text();
  // The form does not carry the stored password, so an edit with an empty field reads it from the
  // stored record again. A new account has no record to fall back on.
  if (cfg.password.empty() && !name_.empty()) {
    qmk_imap_cfg stored(qmk_app::instance()->client());
    if (stored.fromXML(name_)) cfg.password = stored.password;
  }
  cfg.folder = folder_->text();
  cfg.use_ssl = use_ssl_->isChecked();
  cfg.use_starttls = use_starttls_->isChecked();
  // "4 - TLS 1.0" gives "4" and so the number 4.
  cfg.ssl_protocol = LeadingNumber(protocol_->currentText().substr(0, 1));
  cfg.autoset_port_ssl = autoset_->isChecked();
  cfg.check_interval = LeadingNumber(interval_->text());
  // The sign survives the conversion, so the -1 named in the hint arrives as -1.
  cfg.max_messages = LeadingNumber(max_messages_->text());
  cfg.batch_basename = basename_->text();
  cfg.active = active_->isChecked();
  cfg.delete_after_import = delete_after_->isChecked();
  cfg.mark_as_read = mark_as_read_->isChecked();
  cfg.move_to_folder = move_to_->text();
  cfg.error_to_sender = error_to_sender_->isChecked();
  cfg.body_as_page = body_as_page_->isChecked();
  cfg.attachments_as_one_doc = one_doc_->isChecked();
  cfg.sender_is_owner = sender_owner_->isChecked();
}

// Concerns new accounts: an edited one exists already, so the check for a taken name would refuse
// its own name. The message is shown here, and callers just return.
bool qmk_dlg_imapcfg::Refused(const std::string& name) const {
  if (!name_.empty()) return false;
  if (name.empty()) {
    Attention("Nombre no puede estar vacío");
    return true;
  }
  if (qmk_imap_cfg::name_exist(qmk_app::instance()->client(), name)) {
    Attention("Nombre ya existe");
    return true;
  }
  return false;
}

void qmk_dlg_imapcfg::handle_save() {
  // An edit takes name_ and not the disabled field, so the record goes back under the name it was
  // loaded by.
  const std::string name = name_.empty() ? cfgname_->text() : name_;
  if (Refused(name)) return;
  qmk_imap_cfg cfg(qmk_app::instance()->client());
  ReadFields(cfg);
  // After a failure the dialog stays open with the typed values for another try. Only accept()
  // lets ShowDialog return true.
  if (!cfg.toXml(name)) {
    Attention("Error guardando configuración");
    return;
  }
  accept();
}

void qmk_dlg_imapcfg::handle_test_connection() {
  qmk_app* app = qmk_app::instance();
  qmk_imap_cfg cfg(app->client());
  ReadFields(cfg);
  // The certificate file comes from the station's configuration; it is not part of the account and
  // has no field in the form.
  const std::string ca_file = app->client().station_config().mail_import.ca_file;
  // The test returns its messages as boxes, worded through L. They are shown one after another,
  // and the form stays open behind them.
  for (const qmk_imap_test_box& box : qmk_imap_connection_test(qmk_imap_test_account::Of(cfg), ca_file, L))
    webui::WMessageBox::show(box.caption, box.text, webui::StandardButton::Ok);
}
