/*
 * Shows the mail rules of one job in an editable table with a form for adding a rule below it, and
 * stores each accepted change at once, so "Aceptar" has nothing left to save. Populate loads the
 * table; edits, additions and deletions each have a handler that checks the input and calls the
 * matching do_ method. A rule is identified by its sender, so row_senders_ remembers the sender
 * each row is stored under. populated_ is false while code changes the model, which separates
 * those changes from the user's. job_guid must be set before ShowDialog.
 */
#include "qmk_dlg_mailrules.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/client/varn_client.h>
#include <core/mail/qmv_mail_rules.h>
#include <core/users/qmv_user.h>

#include <webui/WAnchor.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kRegexTester = "https://regex101.com/";
// The arrow column plus the five fields of a rule, so column c holds field c - 1.
constexpr int kColumns = 6;
// The source named in the reports of a failed statement.
constexpr const char* kSource = "qmv_mail_rules";

std::string L(const std::string& text) { return qmk_loc(*qmk_app::instance(), text); }

// These names are the slots of kFormTemplate and also end the object names. kPlaceholders, edits_
// and the table columns share their order, and the rules are built from the edits by position, so
// a change of order has to be made in all of them.
const char* const kSlots[] = {"senderregexp", "att_importonlyregexp", "att_ignorefilesregexp", "att_splitdocifmeets",
                              "att_joindocifmeets"};
const char* const kPlaceholders[] = {"Dirección de origen", "Importar solo si", "Ignorar adjuntos si",
                                     "Dividir adjuntos si", "Unir adjuntos si"};

// A slot is filled by the bindNew call in BuildForm that uses the same name, so the two must be
// changed together.
const char* const kFormTemplate =
    "<div class=\"form-inline\"><div class=\"form-group\">${deleteRowBtn}</div></div>"
    "<div class=\"form-inline\">"
    "<div class=\"form-group\">${senderregexp}</div><div class=\"form-group\">${att_importonlyregexp}</div>"
    "<div class=\"form-group\">${att_ignorefilesregexp}</div><div class=\"form-group\">${att_splitdocifmeets}</div>"
    "<div class=\"form-group\">${att_joindocifmeets}</div><div class=\"form-group\">${addRowBtn}</div></div>"
    "<div class=\"form-inline\"><div class=\"form-group\">${helpline}</div>"
    "<div class=\"form-group\">${helpline2}</div></div>"
    "<div class=\"form-inline\"><div class=\"form-group\">${helplink}</div></div>";

// Fills the first mark alone. A format without a mark comes back unchanged, and the value is
// dropped.
std::string Quoted(const std::string& format, const std::string& value) {
  std::string text = format;
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

std::unique_ptr<webui::WStandardItem> TextItem(const std::string& text) {
  auto item = std::make_unique<webui::WStandardItem>(text);
  item->setSelectable(true);
  item->setEditable(true);
  return item;
}

}  // namespace

qmk_dlg_mailrules::qmk_dlg_mailrules(const std::string& title) : webui::WDialog(title) {}

qmk_dlg_mailrules::~qmk_dlg_mailrules() = default;

bool qmk_dlg_mailrules::ShowDialog() {
  setWidth(webui::WLength(900));
  setObjectName("mailrules_dialog");
  auto* ok = footer()->addNew<webui::WPushButton>(L("Aceptar"));
  ok->setIcon("qmv/icons_o/24x24/ok.png");
  ok->setObjectName("mailrules_ok");
  ok->clicked().connect(bindSafe([this] { accept(); }));
  auto* box = contents()->setLayout(std::make_unique<webui::WVBoxLayout>());
  view_ = box->addWidget(std::make_unique<webui::WTableView>());
  view_->setObjectName("mailrules_table");
  auto* holder = box->addWidget(std::make_unique<webui::WContainerWidget>());
  // Must come before Populate, which ends in handle_selection_changed and so needs delete_button_.
  BuildForm(*holder->addNew<webui::WTemplate>(kFormTemplate));
  model_ = std::make_shared<webui::WStandardItemModel>(0, kColumns);
  // Connected before the table is filled, so Populate relies on populated_ to keep this handler
  // quiet.
  model_->itemChanged().connect(bindSafe([this](webui::WStandardItem* item) { handle_item_changed(item); }));
  view_->selectionChanged().connect(bindSafe([this] { handle_selection_changed(); }));
  Populate();
  return exec() == webui::DialogCode::Accepted;
}

void qmk_dlg_mailrules::BuildForm(webui::WTemplate& form) {
  delete_button_ = form.bindNew<webui::WPushButton>("deleteRowBtn", L("Borrar"));
  delete_button_->addStyleClass("btn-danger");
  delete_button_->setObjectName("mailrules_delete");
  delete_button_->disable();
  delete_button_->clicked().connect(bindSafe([this] { handle_delete_row(); }));
  for (int i = 0; i < 5; ++i) {
    edits_[i] = form.bindNew<webui::WLineEdit>(kSlots[i]);
    const std::string placeholder = L(kPlaceholders[i]);
    edits_[i]->setPlaceholderText(placeholder);
    edits_[i]->setWidth(webui::WLength(140));
    // In the smaller type the placeholders fit the 140 pixels; a longer translation elides,
    // whole in the tool tip.
    edits_[i]->addStyleClass("form-control-sm qmv-elide");
    edits_[i]->setToolTip(placeholder);
    edits_[i]->setObjectName(std::string("mailrules_") + kSlots[i]);
  }
  auto* add = form.bindNew<webui::WPushButton>("addRowBtn", L("Añadir"));
  add->addStyleClass("btn-success");
  add->setObjectName("mailrules_add");
  add->clicked().connect(bindSafe([this] { handle_add_row(); }));
  form.bindNew<webui::WText>("helpline", L("Puede utilizar expresiones regulares"));
  form.bindNew<webui::WText>(
      "helpline2",
      "* on remitent means global defaults. Ignore function: %img.height%<500 %img.width%<300 %img.size%<5000");
  auto* link = form.bindNew<webui::WAnchor>("helplink", webui::WLink(kRegexTester), "Go to a RegEx tester.");
  link->setObjectName("mailrules_tester");
  link->setAttributeValue("target", "_blank");
  // The tester opens in a new tab: noopener gives it no handle on this window, and noreferrer
  // keeps this page's address from it.
  link->setAttributeValue("rel", "noopener noreferrer");
}

void qmk_dlg_mailrules::Populate() {
  populated_ = false;
  // Clearing removes the columns and their titles too, so they are set up again before the rows go
  // in.
  model_->clear();
  row_senders_.clear();
  model_->insertColumns(0, kColumns);
  const char* headers[] = {"Remitente", "Importar solo si", "Ignorar si", "Dividir documento si", "Unir documentos si"};
  model_->setHeaderData(0, webui::Orientation::Horizontal, std::string("#"));
  for (int c = 1; c < kColumns; ++c) model_->setHeaderData(c, webui::Orientation::Horizontal, L(headers[c - 1]));
  std::vector<qmv_mail_rule> rules;
  list_qmv_mail_rules(qmk_app::instance()->client(), job_guid, rules);
  // Compares bytes, so "*" comes before letters and "B" before "a". The order does not depend on
  // how the rules were loaded, except among equal senders.
  std::stable_sort(rules.begin(), rules.end(),
                   [](const qmv_mail_rule& a, const qmv_mail_rule& b) { return a.senderregexp < b.senderregexp; });
  for (const qmv_mail_rule& rule : rules) {
    webui::WStandardItem::Items row;
    auto key = std::make_unique<webui::WStandardItem>("qmv/icons_o/16X16/navigate_right.png", "");
    key->setEditable(false);
    // handle_delete_row reads the sender from here and not from the visible cell, whose text the
    // user can edit.
    key->setData(rule.senderregexp, webui::ItemDataRole::User);
    row.push_back(std::move(key));
    for (const std::string* text : {&rule.senderregexp, &rule.att_importonlyregexp, &rule.att_ignorefilesregexp,
                                    &rule.att_splitdocifmeets, &rule.att_joindocifmeets})
      row.push_back(TextItem(*text));
    // Before the append, rowCount() is the index the new row is about to get: 0 for the first
    // rule.
    row_senders_[model_->rowCount()] = rule.senderregexp;
    model_->appendRow(std::move(row));
  }
  LayOutView();
  populated_ = true;
}

void qmk_dlg_mailrules::LayOutView() {
  view_->resize(webui::WLength(100), webui::WLength(300));
  view_->setWidth(webui::WLength(150));
  view_->setAlternatingRowColors(true);
  view_->setSelectionMode(webui::SelectionMode::Single);
  view_->setHeaderAlignment(0, webui::AlignmentFlag::Center);
  view_->setModel(model_);
  view_->setEditTriggers(webui::EditTrigger::SingleClicked | webui::EditTrigger::SelectedClicked);
  view_->setColumnWidth(0, webui::WLength(24));
  for (int c = 1; c < kColumns; ++c) view_->setColumnWidth(c, webui::WLength(150));
  // Brings the delete button in line with whatever selection is left after the reload.
  handle_selection_changed();
}

void qmk_dlg_mailrules::handle_selection_changed() { delete_button_->setDisabled(view_->selectedIndexes().empty()); }

void qmk_dlg_mailrules::handle_item_changed(webui::WStandardItem* item) {
  // Changes made by Populate, and the setData call at the end of this method, also arrive here and
  // must not be stored as edits.
  if (!populated_ || !item) return;
  const int row = model_->indexFromItem(item).row();
  std::string texts[5];
  // One cell has changed, but the update writes the whole rule, so all five texts are read.
  for (int c = 1; c < kColumns; ++c) texts[c - 1] = model_->item(row, c)->text();
  // Passing the stored sender lets a rule keep its own sender without counting as a duplicate.
  if (!RuleAccepted(qmv_mail_rule{texts[0], texts[1], texts[2], texts[3], texts[4]}, row_senders_[row])) {
    populated_ = false;
    Populate();  // the row shows what is stored
    return;
  }
  // On failure do_update has already shown the error, and row_senders_ keeps the sender the rule
  // is still stored under.
  if (!do_update(texts[0], texts[1], texts[2], texts[3], texts[4], row_senders_[row])) return;
  row_senders_[row] = texts[0];
  // Deleting the row addresses it by the sender it is stored under now.
  populated_ = false;
  model_->item(row, 0)->setData(texts[0], webui::ItemDataRole::User);
  populated_ = true;
}

void qmk_dlg_mailrules::handle_add_row() {
  // The sender identifies a rule, so it is the one field demanded here.
  if (edits_[0]->text().empty()) {
    webui::WMessageBox::show(L("Error"), L("Obligatorio:") + " " + L("Dirección de origen"), webui::StandardButton::Ok);
    return;
  }
  // The old sender is empty because no rule is being replaced: any row with the same sender is
  // then a duplicate.
  if (!RuleAccepted(
          qmv_mail_rule{edits_[0]->text(), edits_[1]->text(), edits_[2]->text(), edits_[3]->text(), edits_[4]->text()},
          ""))
    return;
  // do_insert leaves its reason in last_insert_error_ for the message shown here, whereas
  // do_update and do_delete show their own.
  if (!do_insert(edits_[0]->text(), edits_[1]->text(), edits_[2]->text(), edits_[3]->text(), edits_[4]->text())) {
    ShowStatementError(last_insert_error_);
    return;
  }
  // Reached after a successful insert; a refused rule stays in the fields to be corrected.
  for (webui::WLineEdit* edit : edits_) edit->setText("");
  Populate();
}

void qmk_dlg_mailrules::handle_delete_row() {
  std::vector<int> rows;
  // Several selected cells of one row count as one row, so the check below is about rows and not
  // cells.
  for (const webui::WModelIndex& index : view_->selectedIndexes())
    if (std::find(rows.begin(), rows.end(), index.row()) == rows.end()) rows.push_back(index.row());
  if (rows.size() != 1) {
    webui::WMessageBox::show(L("Atención"), L("Por favor seleccione solo un elemento"), webui::StandardButton::Ok);
    return;
  }
  // The cast throws on any type but std::string, so whatever writes this value must store a
  // std::string, as Populate and handle_item_changed do.
  const std::string sender = std::any_cast<std::string>(model_->item(rows[0], 0)->data(webui::ItemDataRole::User));
  if (webui::WMessageBox::show(L("Atención"), Quoted(L("¿Desea eliminar la configuración '%s'?"), sender),
                               webui::StandardButton::Yes | webui::StandardButton::Cancel) !=
      webui::StandardButton::Yes)
    return;
  if (!do_delete(sender)) return;
  qmk_app* app = qmk_app::instance();
  // Logged once the deletion has gone through; a cancelled or failed one returns earlier.
  qmv_user::log_user_activity(app->client(), app->user().id(), "qmv_mail_rules", "ID: " + sender, 5, "", "", 0);
  populated_ = false;
  Populate();
}

// Looks for another row with the same sender first, and tests the expressions when there is none.
// With rows "a" and "b", changing "b" to "a" is refused, while saving "a" again under old sender
// "a" passes. The message is shown here, so callers need only the result.
bool qmk_dlg_mailrules::RuleAccepted(const qmv_mail_rule& rule, const std::string& old_sender) const {
  std::string text;
  for (const auto& [row, sender] : row_senders_)
    if (sender == rule.senderregexp && sender != old_sender)
      text = Quoted(L("Ya existe una regla para el remitente '%s'"), HtmlEscaped(sender));
  std::string error;
  // An empty result stands for a rule whose expressions are valid; otherwise it is the faulty
  // expression, with the reason in error.
  const std::string invalid = text.empty() ? qmv_mail_rule_invalid_expression(rule, error) : std::string();
  // An expression may hold characters that mean something in HTML, such as a less-than sign, so it
  // is escaped before it goes into the message.
  if (!invalid.empty()) text = Quoted(L("Expresión regular no válida: %s"), HtmlEscaped(invalid + " (" + error + ")"));
  if (text.empty()) return true;
  webui::WMessageBox::show(L("Error"), text, webui::StandardButton::Ok);
  return false;
}

// A failure goes to standard output and to the status text, and its reason is kept for
// handle_add_row, which shows the box.
bool qmk_dlg_mailrules::do_insert(const std::string& sender, const std::string& import_only, const std::string& ignore,
                                  const std::string& split, const std::string& join) {
  std::string reason;
  if (insert_qmv_mail_rule(qmk_app::instance()->client(), job_guid,
                           qmv_mail_rule{sender, import_only, ignore, split, join}, reason))
    return true;
  last_insert_error_ = reason;
  const std::string report = "qmv_mail_rules::Source : " + std::string(kSource) + "::Description : " + reason + " \n";
  std::fputs(report.c_str(), stdout);
  // Standard output is buffered when it is a file or a pipe, so the flush makes the line appear at
  // once.
  std::fflush(stdout);
  qmk_app::instance()->AddStatusText(report, 0, 0);
  return false;
}

bool qmk_dlg_mailrules::do_update(const std::string& sender, const std::string& import_only, const std::string& ignore,
                                  const std::string& split, const std::string& join, const std::string& old_sender) {
  qmk_app* app = qmk_app::instance();
  // The pairs point at the parameters, which outlive the loop, so the texts are not copied into
  // the table.
  const std::pair<const char*, const std::string*> logged[] = {
      {"qmv_mail_rules senderregexp set to: ", &sender},
      {"qmv_mail_rules att_importonlyregexp set to: ", &import_only},
      {"qmv_mail_rules att_ignorefilesregexp set to: ", &ignore}};
  for (const auto& [activity, value] : logged)
    qmv_user::log_user_activity(app->client(), app->user().id(), activity + *value, "", 1, "", "", 0);
  std::string reason;
  // old_sender names the stored rule and the new sender is among its values, so a changed sender
  // renames the rule and does not add a second one.
  if (update_qmv_mail_rule(app->client(), job_guid, old_sender, qmv_mail_rule{sender, import_only, ignore, split, join},
                           reason))
    return true;
  ShowStatementError(reason);
  return false;
}

// Shows its own error, so on false the caller just returns and leaves the table as it is.
bool qmk_dlg_mailrules::do_delete(const std::string& sender) {
  std::string reason;
  if (delete_qmv_mail_rule(qmk_app::instance()->client(), job_guid, sender, reason)) return true;
  ShowStatementError(reason);
  return false;
}

void qmk_dlg_mailrules::ShowStatementError(const std::string& error) const {
  webui::WMessageBox::show("Error", "Source : " + std::string(kSource) + " -Description : " + error,
                           webui::StandardButton::Ok);
}
