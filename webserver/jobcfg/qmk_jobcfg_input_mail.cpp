// The input page's mail section: the job's IMAP accounts, its mail rules and the demo mode.
#include "qmk_jobcfg_frame.h"
#include "qmk_jobcfg_input.h"
#include "qmk_jobcfg_input_support.h"
#include "qmk_mail_dialogs_hook.h"

#include <webserver/session/qmk_app.h>

#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <core/mail/qmk_imap_cfg.h>

#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WMessageBox.h>
#include <webui/WPanel.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>

#include <vector>

namespace {

// The third field is the default, so a job that has stored nothing shows the demo mode off.
const qmk_jobcfg_input::Switch kDemoMode{"imap_demo_mode",
                                         "Activar modo demo IMAP (Envía enlaces de trabajo a los remitentes)", "0",
                                         qmk_jobcfg_input::OnRule::exactly_one};

// Header texts of the accounts table; "Mail" is not translated.
const std::pair<const char*, bool> kHeaders[] = {
    {"Nombre", true}, {"Servidor IMAP", true}, {"Activa", true}, {"Mail", false}, {"Acciones", true}};

// The caption is looked up through InputLoc while the object name is kept as given, so the name
// does not change with the language. Ownership passes to the caller, which hands the button to the
// toolbar.
std::unique_ptr<webui::WPushButton> ToolButton(const char* text, const char* icon, const char* name) {
  auto button = std::make_unique<webui::WPushButton>(InputLoc(text));
  button->setIcon(webui::WLink(icon));
  button->setObjectName(name);
  return button;
}

// Has an icon and no caption, so the tooltip carries the translated word. The rows share the same
// object names; which account a button acts on is known by its click handler.
std::unique_ptr<webui::WPushButton> RowButton(const char* icon, const char* tip, const std::string& name) {
  auto button = std::make_unique<webui::WPushButton>();
  button->setIcon(webui::WLink(icon));
  button->setToolTip(InputLoc(tip));
  button->setObjectName(name);
  return button;
}

// Without a job the result is empty, so the dialogs can be opened without a null check at each
// call.
std::string JobId(const C_Varnex_Job* job) { return job ? job->GetGuid() : std::string(); }

}  // namespace

void qmk_jobcfg_input::AddMail(webui::WContainerWidget* page) {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::AddMail");
  page->addWidget(qmk_jobcfg_bold_line("IMAP service allows to create batches from IMAP mail accounts."));
  webui::WPanel* group = page->addWidget(
      qmk_jobcfg_option_group("<img src='qmv/icons_o/24x24/mail.png'/><strong>IMAP Input service.</strong>"));
  group->setObjectName("imap_group");
  webui::WContainerWidget* body = qmk_jobcfg_option_group_body(group)->addNew<webui::WContainerWidget>();
  auto* tools = body->addNew<webui::WToolBar>();
  auto* add = tools->addButton(ToolButton("Añadir cuenta", "qmv/icons_o/24x24/navigate_plus.png", "imap_add"));
  add->clicked().connect([this](const webui::WMouseEvent&) { AddAccount(); });
  tools->addSeparator();
  auto* rules =
      tools->addButton(ToolButton("Reglas e-mail", "qmv/icons_o/24x24/document_attachment.png", "imap_rules"));
  rules->clicked().connect([this](const webui::WMouseEvent&) {
    CNFLogAv trace(kInputTrace, "qmk_jobcfg_input::MailRules");
    qmk_show_mail_rules_dialog(InputLoc("Reglas e-mail"), JobId(job));
  });
  accounts_table = body->addNew<webui::WTable>();
  accounts_table->setObjectName("imap_accounts");
  // PopulateImap writes through accounts_table, so the table has to be created first.
  PopulateImap();
  AddStoredSwitch(body, kDemoMode);
}

// Rebuilds the table from nothing, first when the page is built and again after a confirmed add,
// edit or delete, so no caller has to patch single rows. Without an application or a job it stops
// after the header.
void qmk_jobcfg_input::PopulateImap() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::PopulateImap");
  accounts_table->clear();
  accounts_table->setHeaderCount(1);
  // AddAccountRow fills the columns by number in this order: 0 name, 1 server, 2 active, 3 user, 4
  // actions. Moving a header means changing both places.
  for (int c = 0; c < static_cast<int>(std::size(kHeaders)); ++c) {
    const auto& [text, translated] = kHeaders[c];
    accounts_table->elementAt(0, c)->addNew<webui::WText>(translated ? InputLoc(text) : std::string(text),
                                                          webui::TextFormat::Plain);
  }
  for (const char* style : {"table form-inline", "table-bordered", "table-hover", "table-condensed"})
    accounts_table->addStyleClass(style);
  qmk_app* app = qmk_app::instance();
  if (!app || !job) return;
  std::vector<std::string> names;
  qmk_imap_cfg::get_cfgs(app->client(), names);
  // Row 0 holds the headers. The number grows with the accounts shown, so skipped ones leave no
  // gap: if A belongs to another job and B and C to this one, B lands in row 1 and C in row 2.
  int row = 1;
  for (const std::string& name : names) {
    qmk_imap_cfg cfg(app->client());
    // The names are not limited to this job, so each configuration is loaded and compared by job
    // guid; one that fails to load is left out.
    if (!cfg.fromXML(name) || cfg.job_guid != job->GetGuid()) continue;
    AddAccountRow(row++, name, cfg.server, cfg.cfguser, cfg.active);
  }
}

void qmk_jobcfg_input::AddAccountRow(int row, const std::string& name, const std::string& server,
                                     const std::string& user, int active) {
  auto text = [this, row](int column, const std::string& value) {
    accounts_table->elementAt(row, column)->addNew<webui::WText>(value, webui::TextFormat::Plain);
  };
  text(0, name);
  text(1, server);
  auto* flag = accounts_table->elementAt(row, 2)->addNew<webui::WCheckBox>(InputLoc(active ? "Activa" : "Inactiva"));
  flag->setChecked(active == 1);
  // The box just displays the state; changing the account goes through the edit button's dialog.
  flag->disable();
  text(3, user);
  webui::WTableCell* actions = accounts_table->elementAt(row, 4);
  auto* remove = actions->addWidget(RowButton("qmv/icons_o/16x16/delete.png", "Eliminar", "imap_delete"));
  // The name is captured by value: the parameter refers to an element of PopulateImap's local
  // list, which is gone when a click arrives.
  remove->clicked().connect([this, name](const webui::WMouseEvent&) { DeleteAccount(name); });
  auto* edit = actions->addWidget(RowButton("qmv/icons_o/16x16/pencil.png", "Editar", "imap_edit"));
  edit->clicked().connect([this, name](const webui::WMouseEvent&) { EditAccount(name); });
}

void qmk_jobcfg_input::AddAccount() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::AddAccount");
  // The empty name stands where EditAccount passes the account's own; the table is rebuilt if the
  // dialog returns true.
  if (qmk_show_imap_account_dialog(InputLoc("Añadir cuenta IMAP4"), JobId(job), "")) PopulateImap();
}

void qmk_jobcfg_input::EditAccount(const std::string& name) {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::EditAccount");
  if (!qmk_show_imap_account_dialog(InputLoc("Editar cuenta IMAP4"), JobId(job), name)) return;
  // Logged before the rebuild: name refers to the copy held by the row's click handler, and
  // PopulateImap clears that row.
  qmk_jobcfg_log_change(job, "imap cfg edited: " + name);
  PopulateImap();
}

void qmk_jobcfg_input::DeleteAccount(const std::string& name) {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::DeleteAccount");
  const std::string question = InputLocWith("¿Está seguro de eliminar la configuración: \"%s\"?", name);
  if (webui::WMessageBox::show(InputLoc("Acción"), question,
                               webui::StandardButton::Yes | webui::StandardButton::Cancel) !=
      webui::StandardButton::Yes)
    return;
  qmk_app* app = qmk_app::instance();
  if (app) qmk_imap_cfg::delete_cfg(app->client(), name);
  qmk_jobcfg_log_change(job, "imap cfg deleted: " + name);
  PopulateImap();
}
