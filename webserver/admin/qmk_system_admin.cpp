/*
 * Shows parameters from two stores, the qmv_params table and the client's global parameters, as
 * rows of one editable table. PopulateGlobals rebuilds the whole table on each refresh or new
 * filter text and makes one ChangeRecord per editor. When an editor reports a change, its record
 * goes to the handler for its store, and both handlers end in Finish, which logs a kept value or
 * shows why it was refused. CreateAppView must run first, since it sets the table, search box and
 * status pointers that the rest use without a check.
 */
#include "qmk_system_admin.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <common/TextUtils.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WBoxLayout.h>
#include <webui/WColor.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";
// The database row of this name gets a disabled editor in AddParamRow.
constexpr const char* kVersionParam = "qmv_system_database_version";
// Dropped by name in PopulateGlobals, since none of the words in IsSecretName occurs in it and it
// would otherwise be listed in clear.
constexpr const char* kSaltParam = "md5salt";
// Stands in an editor for a secret value. The change handlers also compare against it, so a secret
// field still holding this text counts as unchanged and the mask is never stored as the value.
constexpr const char* kMask = "********";
// Takes the place of both the old and the new value of a secret in the activity log.
constexpr const char* kHidden = "(hidden)";

qmk_app& App() { return *qmk_app::instance(); }

std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

}  // namespace

qmk_system_admin::qmk_system_admin() { CNFLogAv log(kProgram, "qmk_system_admin::qmk_system_admin"); }

qmk_system_admin::~qmk_system_admin() = default;

// Looks for the words anywhere in the lowercased name: "SmtpPassword" becomes "smtppassword",
// contains "password" and is a secret. The result decides masking, filtering and logging, so a new
// kind of secret name has to be added to this list.
bool qmk_system_admin::IsSecretName(const std::string& name) {
  const std::string lower = ToLowerAscii(name);
  for (const char* word : {"password", "passwd", "secret", "token"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

int qmk_system_admin::CreateAppView(webui::WVBoxLayout* layout) {
  CNFLogAv log(kProgram, "qmk_system_admin::CreateAppView");
  auto main = std::make_unique<webui::WVBoxLayout>();
  auto header = std::make_unique<webui::WContainerWidget>();
  header->setObjectName("admin_header");
  // The title is part of a string with its own markup, so only the translated text is escaped.
  header->addNew<webui::WText>("<h4><img src='qmv/icons_o/24x24/gearwheels.png'/>" +
                               HtmlEscaped(Loc("Administración")) + "</h4>");
  auto* bar = header->addNew<webui::WToolBar>();
  bar->setObjectName("admin_toolbar");
  auto refresh = std::make_unique<webui::WPushButton>();
  refresh->setObjectName("admin_refresh");
  refresh->setIcon(webui::WLink("qmv/icons_o/16x16/refresh.png"));
  refresh->setToolTip(Loc("Refrescar"));
  refresh->clicked().connect(bindSafe(&qmk_system_admin::Handle_Refresh));
  bar->addButton(std::move(refresh));
  auto search = std::make_unique<webui::WLineEdit>();
  search->setObjectName("admin_search");
  search->setWidth(webui::WLength(220));
  search->setPlaceholderText(Loc("Escriba filtro..."));
  search->keyWentUp().connect([this](const webui::WKeyEvent&) { Handle_SearchBoxEdited(); });
  // The bar takes ownership of the search box; the member is a plain pointer for reading its text
  // later.
  search_box_ = bar->addWidget(std::move(search), webui::AlignmentFlag::Right);
  // Plain format, because Finish puts parameter names and error reasons here and they must show as
  // typed, not as markup.
  status_ = header->addNew<webui::WText>("", webui::TextFormat::Plain);
  status_->setObjectName("admin_status");
  main->addWidget(std::move(header), 0);

  auto scroll = std::make_unique<webui::WScrollArea>();
  scroll->setObjectName("admin_scroll");
  scroll->setWidth(webui::WLength(540));
  scroll->setScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOn);
  auto box = std::make_unique<webui::WContainerWidget>();
  table_ = box->addNew<webui::WTable>();
  table_->setObjectName("admin_table");
  // Needs table_, set just above. Moving the box into the scroll area afterwards passes on
  // ownership only, so table_ stays valid.
  PopulateGlobals();
  scroll->setWidget(std::move(box));
  main->addWidget(std::move(scroll), 1);
  layout->addLayout(std::move(main), 1);
  return 1;
}

void qmk_system_admin::AddSectionRow(const std::string& title) {
  // The row count is the index of the next free row, and asking for that row creates it. The
  // header takes row 0, so the first section title lands in row 1 and its first parameter in row
  // 2.
  const int row = table_->rowCount();
  table_->rowAt(row)->addStyleClass("success");
  webui::WTableCell* cell = table_->elementAt(row, 0);
  cell->setWidth(webui::WLength(200));
  cell->addNew<webui::WText>(title, webui::TextFormat::Plain);
  table_->elementAt(row, 1);
}

// Decides whether a parameter gets a row. Both sides are lowercased, so the filter "PORT" finds
// "http_port"; an empty filter lets everything through.
bool qmk_system_admin::Matches(const std::string& name, const std::string& value, bool masked) const {
  if (search_text_.empty()) return true;
  const std::string wanted = ToLowerAscii(search_text_);
  // A secret is found by its name only, so that searching tells nothing of its value.
  return ToLowerAscii(name).find(wanted) != std::string::npos ||
         (!masked && ToLowerAscii(value).find(wanted) != std::string::npos);
}

void qmk_system_admin::AddParamRow(const std::string& name, const std::string& value, bool global) {
  const bool masked = IsSecretName(name);
  // A filtered parameter gets neither a row nor a record, so row numbers count only what is shown.
  if (!Matches(name, value, masked)) return;
  const int row = table_->rowCount();
  webui::WTableCell* name_cell = table_->elementAt(row, 0);
  name_cell->setWidth(webui::WLength(200));
  name_cell->addNew<webui::WText>(name, webui::TextFormat::Plain);
  auto* editor = table_->elementAt(row, 1)->addNew<webui::WLineEdit>();
  editor->setObjectName("param_" + name);
  editor->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  editor->setText(masked ? kMask : value);
  if (masked) editor->setEchoMode(webui::EchoMode::Password);
  // Only the database row is locked; a global parameter with the same name would stay editable.
  if (!global && name == kVersionParam) editor->setDisabled(true);
  // The record lives on the heap, so the pointer kept by the handler below stays good while
  // records_ grows and moves its elements.
  auto record = std::make_unique<ChangeRecord>();
  *record = ChangeRecord{editor, name, value, value, row, global, masked};
  ChangeRecord* kept = record.get();
  records_.push_back(std::move(record));
  editor->changed().connect([this, kept] {
    if (kept->global)
      Handle_GlobalParamChanged(*kept);
    else
      Handle_ParamChanged(*kept);
  });
}

// Rebuilds the table from both stores, applying search_text_ as it goes. Edits typed but not yet
// reported by an editor are lost, as all the editors are replaced.
void qmk_system_admin::PopulateGlobals() {
  qmk_app& app = App();
  // The editors go before the records, because their change handlers hold pointers into records_.
  table_->clear();
  records_.clear();
  table_->setHeaderCount(1);
  table_->decorationStyle().setBackgroundColor(webui::WColor(255, 250, 205));
  table_->setStyleClass("table form-inline");
  for (const char* style : {"table-bordered", "table-hover", "table-condensed"}) table_->addStyleClass(style);
  table_->elementAt(0, 0)->addNew<webui::WText>(Loc("Elemento"), webui::TextFormat::Plain);
  table_->elementAt(0, 1)->addNew<webui::WText>(Loc("Valor"), webui::TextFormat::Plain);
  AddSectionRow("System parameters (qmv_params)");
  try {
    qmk_recordset query(app.client());
    if (!query.do_select("SELECT property, value FROM qmv_params ORDER BY property"))
      throw std::runtime_error(query.last_error());
    for (; !query.is_eof(); query.move_next()) {
      const std::string name = query.get_val_string("property");
      // Skipped before AddParamRow, so no filter text can bring it up.
      if (name == kSaltParam) continue;
      AddParamRow(name, query.get_val_string("value"), false);
    }
  } catch (const std::exception& error) {
    // An error ends only the database part: rows already added stay, and the global parameters
    // still follow below.
    app.ReportDbError("qmk_system_admin::PopulateGlobals", "qmv_params", error.what());
  }
  AddSectionRow("Global parameters");
  for (const auto& [name, value] : app.client().gparams().entries()) AddParamRow(name, value, true);
  // Remembers which filter the rows now reflect, so that Handle_SearchBoxEdited can tell a new
  // text from an old one.
  applied_search_text_ = search_text_;
}

void qmk_system_admin::Handle_Refresh() {
  if (!qmk_require_administrator(App())) return;
  status_->setText("");
  PopulateGlobals();
}

void qmk_system_admin::Handle_SearchBoxEdited() {
  search_text_ = search_box_->text();
  // Keys that leave the text as it was, such as the arrows, end here without a new query. The
  // comparison is with the text last applied, so a text whose refill was refused is tried again at
  // the next key.
  if (search_text_ == applied_search_text_) return;
  if (!qmk_require_administrator(App())) return;
  PopulateGlobals();
}

// Last step of both change handlers. A refused value leaves the record and the typed text alone
// and only sets the status line; a kept one updates the record, writes the log, marks the row and
// clears the status.
void qmk_system_admin::Finish(ChangeRecord& record, const char* activity, const std::string& value, bool stored,
                              const std::string& reason) {
  qmk_app& app = App();
  if (!stored) {
    status_->setText(Loc("No se ha guardado") + " " + record.name + ": " + reason);
    return;
  }
  // The next change is compared with this value, so reporting the same text again does not store
  // it twice.
  record.stored_value = value;
  // A secret goes back to its mask: what was typed does not stay in the page.
  if (record.masked) record.editor->setText(kMask);
  const std::string shown_new = record.masked ? kHidden : value;
  const std::string shown_old = record.masked ? kHidden : record.filled_value;
  qmv_user::log_user_activity(app.client(), app.user().id(), activity,
                              "item " + record.name + " set to (" + shown_new + "), previous value (" + shown_old + ")",
                              1, app.user().id(), "user", 0);
  // record.row is still right here because rows and records are only ever rebuilt together. The
  // mark lasts until the next PopulateGlobals.
  table_->rowAt(record.row)->addStyleClass("warning");
  status_->setText("");
}

void qmk_system_admin::Handle_ParamChanged(ChangeRecord& record) {
  const std::string value = record.editor->text();
  // A plain field is compared with its stored value and a secret one with the mask, since the
  // editor never held the real secret. An unchanged field returns before the administrator check
  // is made.
  if (value == (record.masked ? kMask : record.stored_value) || !qmk_require_administrator(App())) return;
  std::string reason;
  // Zero means the value was not kept; the reason then reaches the status line through Finish.
  const bool stored = qmk_db(App().client()).qmv_sys_set_param(record.name, value, reason) != 0;
  Finish(record, "qmv_param changed", value, stored, reason);
}

void qmk_system_admin::Handle_GlobalParamChanged(ChangeRecord& record) {
  const std::string value = record.editor->text();
  if (value == (record.masked ? kMask : record.stored_value) || !qmk_require_administrator(App())) return;
  varn_client& client = App().client();
  std::string previous;
  // The old value has to be read before set_param replaces it, as it is what a failed save goes
  // back to.
  client.gparams().get_param(record.name, previous);
  client.gparams().set_param(record.name, value);
  const bool stored = client.SaveConfigFile("") != 0;
  // A refused save leaves the session's value as it was.
  if (!stored) client.gparams().revert_param(record.name, previous);
  Finish(record, "SystemVariableChanged", value, stored, client.config_error());
}
