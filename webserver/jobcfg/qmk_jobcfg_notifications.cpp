/*
 * Shows a table of events with an active flag and a recipients edit per row, and writes changes
 * back as overrides on the job. CreateLayoutView makes the table and fills it; the refresh button
 * calls PopulateNotifications again, which drops the rows and the suggestion popup and builds both
 * anew. The popup has to exist before AddEvent runs, because each row attaches its edit to it.
 * Flags are saved by StoreFlag and recipients by qmk_jobcfg_store_override, which also gets the
 * text loaded with the row.
 */
#include "qmk_jobcfg_notifications.h"

#include "qmk_jobcfg_frame.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>

#include <webui/WCheckBox.h>
#include <webui/WColor.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <stdexcept>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// Joined to an event key to name its flag: OnBatchOpen_Recipients gives
// OnBatchOpen_RecipientsActive.
constexpr const char* kActiveSuffix = "Active";
constexpr int kScrollWidth = 540;
constexpr int kEventColumnWidth = 150;
constexpr int kActiveColumnWidth = 50;

}  // namespace

// A key is at once the row's caption, the object name of its edit and the name of the override, so
// a changed spelling no longer finds values already stored. Not all keys end in "_Recipients", so
// nothing should rely on that ending.
const std::vector<std::string>& qmk_jobcfg_notifications::EventKeys() {
  static const std::vector<std::string> keys = {
      "OnBatchCreated_Recipients",           "OnBatchProcessed_Recipients",
      "OnBatchExported_Recipients",          "OnBatchExportedWithErrors_Recipients",
      "OnBatchDeleted_Recipients",           "OnBatchOpen_Recipients",
      "OnBatch_New_documents_to_index",      "OnBatch_New_documents_to_configure",
      "OnBatch_New_documents_to_approve",    "OnBatch_New_documents_to_preclass",
      "OnBatch_New_documents_to_postclass",  "OnCommented_Document_Recipients",
      "OnCommented_DocumentType_Recipients", "OnDocumentType_NewType_Recipients",
      "OnDocumentType_ToReview_Recipients",  "OnDocumentType_Configured_Recipients"};
  return keys;
}

// Offered as literal text. Nothing on this page expands them: a picked one is stored among the
// recipients with its percent signs.
const std::vector<std::string>& qmk_jobcfg_notifications::Placeholders() {
  static const std::vector<std::string> placeholders = {
      "%station_admin_mail%",    "%sys_admins_mails%",       "%job_users%",     "%job_indexers%",     "%job_operators%",
      "%job_preclassificators%", "%job_postclassificators%", "%job_approvers%", "%job_batchcreators%"};
  return placeholders;
}

// The separator splits the edit into single recipients, so that matching concerns the one being
// typed, and a picked one is followed by "; " ready for the next. Picking %job_users% in an empty
// edit leaves "%job_users%; ".
webui::WSuggestionPopup::Options qmk_jobcfg_notifications::SuggestionOptions() {
  webui::WSuggestionPopup::Options options;
  options.highlightBeginTag = "<span class=\"highlight\">";
  options.highlightEndTag = "</span>";
  options.listSeparator = ';';
  // The doubled backslash hands over a backslash and an n as two characters instead of a line
  // break, here and in the word separators.
  options.whitespace = " \\n";
  options.wordSeparators = "-., \"@\\n;";
  options.appendReplacedText = "; ";
  return options;
}

qmk_jobcfg_notifications::qmk_jobcfg_notifications(C_Varnex_Job* job) : job(job) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_notifications::qmk_jobcfg_notifications");
}

qmk_jobcfg_notifications::~qmk_jobcfg_notifications() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_notifications::~qmk_jobcfg_notifications");
}

std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_notifications::CreateLayoutView() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_notifications::CreateLayoutView");
  qmk_app& app = *qmk_app::instance();
  auto table = std::make_unique<webui::WTable>();
  table->setObjectName("jobcfg_notifications");
  // A plain pointer for later refreshes, since the table itself is moved into the scroll area's
  // body below.
  events = table.get();
  auto layout = std::make_unique<webui::WVBoxLayout>();

  auto header = std::make_unique<webui::WContainerWidget>();
  header->addWidget(qmk_jobcfg_heading("qmv/icons_o/24x24/form.png", qmk_loc(app, "Configuración de notificaciones")));
  auto* toolbar = header->addNew<webui::WToolBar>();
  auto refresh = std::make_unique<webui::WPushButton>();
  refresh->setObjectName("jobcfg_notifications_refresh");
  refresh->setIcon(webui::WLink("qmv/icons_o/16x16/refresh.png"));
  refresh->setToolTip(qmk_loc(app, "Refrescar"));
  toolbar->addButton(std::move(refresh))->clicked().connect([this] { PopulateNotifications(events); });
  toolbar->addSeparator();
  layout->addWidget(std::move(header), 0);

  auto scroll = std::make_unique<webui::WScrollArea>();
  scroll->setScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOn);
  scroll->setWidth(webui::WLength(kScrollWidth));
  auto body = std::make_unique<webui::WContainerWidget>();
  // Filled while the unique_ptr still owns the table. Moving that pointer afterwards does not move
  // the widget, so events and the row handlers stay valid.
  PopulateNotifications(events);
  body->addWidget(std::move(table));
  scroll->setWidget(std::move(body));
  // A layout's item fills its width; the area inside it keeps the table at its own width.
  scroll->setHeight(webui::WLength(100, webui::LengthUnit::Percentage));
  auto area = std::make_unique<webui::WContainerWidget>();
  area->addWidget(std::move(scroll));
  // Stretch 1 against the header's 0 gives the table's area the height that the header leaves.
  layout->addWidget(std::move(area), 1);
  return layout;
}

void qmk_jobcfg_notifications::PopulateNotifications(webui::WTable* table) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_notifications::PopulateNotifications");
  qmk_app& app = *qmk_app::instance();
  // AddEvent appends to this member, so it has to be set before the rows are made.
  events = table;
  // The edits go with the rows: the old popup serves none of the new ones.
  suggestions.reset();
  // AddEvent writes at rowCount(), so without the clearing a refresh would add a second set of
  // rows below the first.
  table->clear();
  table->setHeaderCount(1);
  table->decorationStyle().setBackgroundColor(webui::WColor(255, 250, 205, 255));
  table->addStyleClass("table form-inline");
  table->addStyleClass("table-bordered");
  table->addStyleClass("table-hover");
  table->addStyleClass("table-condensed");
  // The header takes row 0 before any event is added, so the first event lands in row 1 and the
  // sixteenth in row 16.
  int column = 0;
  for (const char* caption : {"Evento", "Activa", "Enviar a"})
    table->elementAt(0, column++)->addNew<webui::WText>(qmk_loc(app, caption));

  suggestions = std::make_unique<webui::WSuggestionPopup>(SuggestionOptions());
  // Suggestions and rows have separate try blocks. When the users' query fails, the error is
  // reported, the placeholders after it are not added, and the rows below are still built with the
  // popup as it stands.
  try {
    AddUserAddresses();
    for (const std::string& placeholder : Placeholders()) suggestions->addSuggestion(placeholder, "");
  } catch (const std::exception& error) {
    app.ReportDbError("qmk_jobcfg_notifications::PopulateNotifications", "qmk_recordset", error.what());
  }
  table->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  try {
    // A failure ends the loop: rows already added stay, and the events after it get no row until a
    // refresh.
    for (const std::string& key : EventKeys()) AddEvent(key);
  } catch (const std::exception& error) {
    app.ReportDbError("qmk_jobcfg_notifications::PopulateNotifications", "qmk_recordset", error.what());
  }
}

// Adds to the current popup, in the order of the users' names rather than of the addresses. A
// failed query becomes an exception, which PopulateNotifications catches and reports. Users
// without an address are passed over.
void qmk_jobcfg_notifications::AddUserAddresses() {
  qmk_recordset rs(qmk_app::instance()->client());
  if (!rs.do_select("SELECT email FROM qmv_users ORDER BY name")) throw std::runtime_error(rs.last_error());
  for (; !rs.is_eof(); rs.move_next()) {
    const std::string email = rs.get_val_string("email");
    if (!email.empty()) suggestions->addSuggestion(email, "");
  }
}

int qmk_jobcfg_notifications::AddEvent(const std::string& key) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_notifications::AddEvent");
  // Taken before the first elementAt, which creates the row and so raises the count.
  const int row = events->rowCount();
  auto container = std::make_unique<webui::WContainerWidget>();
  auto box = std::make_unique<webui::WCheckBox>();
  box->setObjectName(key + kActiveSuffix);
  auto* edit = container->addNew<webui::WLineEdit>();
  edit->setObjectName(key);
  // One popup serves the edits of all rows, which is why the handler of a pick has to compare
  // edits below.
  suggestions->forEdit(edit, webui::PopupTrigger::Editing);
  edit->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));

  std::string value;
  std::string active;
  // Without a job, or without an override for the key, the edit stays empty.
  if (job && job->overrides.get_param(key, value, "")) edit->setText(value);
  // Just the exact text "1" ticks the box; a missing job, a missing override or another value
  // leaves it unticked.
  box->setChecked(job && job->overrides.get_param(key + kActiveSuffix, active, "") && active == "1");

  webui::WTableCell* caption = events->elementAt(row, 0);
  caption->setWidth(webui::WLength(kEventColumnWidth));
  caption->addNew<webui::WText>(key, webui::TextFormat::Plain);
  webui::WTableCell* flag = events->elementAt(row, 1);
  flag->setWidth(webui::WLength(kActiveColumnWidth));
  flag->addStyleClass("centered");
  webui::WCheckBox* check = flag->addWidget(std::move(box));
  events->elementAt(row, 2)->addWidget(std::move(container));

  // The handlers hold their own copy of key, as the parameter is a reference to the caller's
  // string.
  check->changed().connect([this, key, check] { StoreFlag(key, check->isChecked()); });
  // Shared by typing and picking, so both save in the same way.
  auto store = [this, key, edit, value] { qmk_jobcfg_store_override(job, key, edit->text(), value); };
  edit->changed().connect(store);
  // A picked suggestion changes the text without a change of the edit.
  suggestions->activated().connect([edit, store](int, webui::WFormWidget* picked) {
    // Each row connects to the same popup, so one pick calls the handlers of all rows and just the
    // row whose edit was picked stores its text.
    if (picked == edit) store();
  });
  return 1;
}

// Without a job the box can still be clicked and nothing is stored. Otherwise the override is set
// first and the job saved after it, so that the saved job carries the new flag.
void qmk_jobcfg_notifications::StoreFlag(const std::string& key, bool active) {
  if (!job) return;
  job->overrides.set_param(key + kActiveSuffix, active ? "1" : "0");
  qmk_jobcfg_save_job(job);
}
