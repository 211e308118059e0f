// The document list's search bar: a box per displayed column marked for searching, with its
// suggestions, its text kept per view and user, and the table refilled half a second after
// the last key.

#include "qmk_viewdocuments_app.h"
#include "varn_docview_states.h"

#include "varn_docview_filter.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/db/DbConnection.h>
#include <core/db/qmk_recordset.h>
#include <core/job/qmk_jobs_docviews.h>
#include <core/users/qmv_user.h>
#include <webui/WLineEdit.h>
#include <webui/WSuggestionPopup.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>

#include <ctime>

namespace {

// Builds the search boxes for the current view and turns their contents into filter input.
// prepare_search_toolbar creates the boxes, loads their stored texts and makes an empty sort
// table; it has to run before a refill, which fills that table and reads the boxes. Edits only
// restart a timer, and its timeout calls populate_current_view, which stores the texts and queries
// with them. search_boxes, pairs of field name and box, is the state the methods share.
qmk_app& App() { return *qmk_app::instance(); }
std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

// Used translated, both as suggestions for type 23 fields and as the filter's period words. The
// filter receives just the texts in this order, so keep the order when editing.
const std::vector<std::string> kPeriodWords = {"Hoy",      "Ayer",        "Esta semana", "Semana anterior",
                                               "Este mes", "Mes anterior"};

// Compares the full select expression with its alias; the same column written differently in a
// view gets no name suggestions.
bool IsUserNameColumn(const std::string& dbname) {
  return dbname == "[qmv_users_1].name AS doc_creator_name" || dbname == "[qmv_users].name AS doc_last_editor_name" ||
         dbname == "[qmv_users_2].name AS batch_owner_name";
}

std::unique_ptr<webui::WTable> EmptyTable(const std::string& name) {
  auto table = std::make_unique<webui::WTable>();
  table->setObjectName(name);
  table->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  table->setHeaderCount(0);
  return table;
}

// The one place that forms the parameter name for loading, storing and clearing; a change here
// leaves texts stored earlier unfound.
std::string FilterKey(const std::string& dbname) { return "fld_filter_" + dbname; }

}  // namespace

// Chooses the suggestions for a box by the first rule that fits: the field's own user list,
// periods for type 23, batch or document states, user names. A field that fits none, or whose list
// is not loaded, stays a plain box.
void qmk_viewdocuments_app::AttachSuggestions(const view_field& field, webui::WLineEdit* box) {
  std::vector<std::string> values;
  const std::string list = varn_docview_user_list(field.flags);
  if (!list.empty()) {
    auto found = user_lists.find(list);
    if (found == user_lists.end()) return;
    for (const auto& [value, icon] : found->second) values.push_back(value);
  } else if (field.type == 23) {
    for (const std::string& word : kPeriodWords) values.push_back(Loc(word));
  } else if (field.dbname == "[qmv_batches_status].status") {
    values = kDocviewBatchStates;
  } else if (field.dbname == "[qmv_doc_status].doc_status") {
    values = kDocviewDocumentStates;
  } else if (IsUserNameColumn(field.dbname)) {
    try {
      qmk_recordset rs(App().client());
      if (!rs.do_select("SELECT name FROM qmv_users ORDER BY name")) throw std::runtime_error(rs.last_error());
      for (; !rs.is_eof(); rs.move_next()) values.push_back(rs.get_val_string("name"));
    } catch (const std::exception& e) {
      App().ReportDbError("qmk_viewdocuments_app::prepare_search_toolbar", "database", e.what());
    }
  } else {
    return;
  }
  webui::WSuggestionPopup::Options options;
  options.highlightBeginTag = "<span class=\"highlight\">";
  options.highlightEndTag = "</span>";
  options.listSeparator = ',';
  options.whitespace = " \\n";
  options.wordSeparators = "-., \"_\\n;";
  auto popup = std::make_unique<webui::WSuggestionPopup>(options);
  for (const std::string& value : values) popup->addSuggestion(value, value);
  popup->setDropDownIconUnfiltered(true);
  popup->forEdit(box, webui::PopupTrigger::DropDownIcon);
  suggestions_.push_back(std::move(popup));
}

void qmk_viewdocuments_app::prepare_search_toolbar() {
  // The popups go before the boxes they are attached to, and the raw pointers in search_boxes
  // before the table that owns those boxes.
  suggestions_.clear();
  search_boxes.clear();
  if (search_table) search_table->removeFromParent();
  if (sort_table) sort_table->removeFromParent();
  search_table = nullptr;
  sort_table = nullptr;
  auto boxes = EmptyTable("docs_search_table");
  qmk_app& app = App();
  int cell = 0;
  for (const std::string& dbname : view_.orderview_fields) {
    const view_field* field = view_.Find(dbname);
    if (!field || !field->combo_search) continue;
    auto edit = std::make_unique<webui::WLineEdit>();
    edit->setObjectName("docs_search_" + std::to_string(cell));
    edit->setPlaceholderText(field->viewname);
    edit->setToolTip(field->viewname);
    edit->setWidth(webui::WLength(90, webui::LengthUnit::Percentage));
    // The box is as wide as its column: a longer name elides, whole in the tool tip.
    edit->addStyleClass("form-control-sm qmv-elide");
    if (!current_view_id.empty()) {
      std::string stored;
      qmk_jobs_docviews::get_param(app.client(), current_view_id, app.user().id(), FilterKey(dbname), stored, "");
      if (!stored.empty()) edit->setText(stored);
    }
    // cell counts boxes, not columns: if only columns 0 and 2 are searchable, they take cells 0
    // and 1.
    webui::WLineEdit* box = boxes->elementAt(0, cell++)->addWidget(std::move(edit));
    AttachSuggestions(*field, box);
    // Typing, pasting and committed changes arrive by different signals. Several for one edit
    // still lead to one refill while they fall within the interval, as each restarts the timer.
    box->keyWentUp().connect(bindSafe([this](const webui::WKeyEvent&) { Handle_SearchBoxEdited(); }));
    box->textInput().connect(bindSafe([this] { Handle_SearchBoxEdited(); }));
    box->changed().connect(bindSafe([this] { Handle_SearchBoxEdited(); }));
    search_boxes.push_back({dbname, box});
  }
  search_table = filter_bar->addWidget(std::move(boxes));
  sort_table = sort_bar->addWidget(EmptyTable("docs_sort_table"));
}

void qmk_viewdocuments_app::Handle_SearchBoxEdited() {
  search_timer->stop();
  search_timer->start();
}

// Stopping the timer makes it fire once per pause in typing instead of refilling again and again.
void qmk_viewdocuments_app::Handle_SearchTimeout() {
  search_timer->stop();
  populate_current_view();
}

// Empties the boxes and their stored texts but does not refill; the caller has to do that for the
// rows to change.
int qmk_viewdocuments_app::clear_search_toolbar() {
  qmk_app& app = App();
  for (const auto& [dbname, box] : search_boxes) {
    if (!view_.Find(dbname)) continue;
    box->setText("");
    qmk_jobs_docviews::set_param(app.client(), current_view_id, app.user().id(), FilterKey(dbname), "");
  }
  return 1;
}

// Reads the boxes as they stand, empty ones included, and passes over those whose field has left
// the view.
std::vector<std::pair<std::string, std::string>> qmk_viewdocuments_app::SearchTexts() const {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& [dbname, box] : search_boxes)
    if (view_.Find(dbname)) texts.push_back({dbname, box->text()});
  return texts;
}

std::vector<std::pair<std::string, std::string>> qmk_viewdocuments_app::StoreSearchTexts() {
  qmk_app& app = App();
  const auto texts = SearchTexts();
  // Empty texts are written too; otherwise a box the user has cleared would come back with its old
  // text.
  for (const auto& [dbname, text] : texts)
    qmk_jobs_docviews::set_param(app.client(), current_view_id, app.user().id(), FilterKey(dbname), text);
  return texts;
}

varn_docview_filter_context qmk_viewdocuments_app::FilterContext() {
  qmk_app& app = App();
  varn_docview_filter_context context;
  // Static because the context keeps a pointer to the dialect and is used after this method
  // returns. An engine other than SQLite gets the PostgreSQL dialect.
  static const DbDialect sqlite(DbEngine::SQLite), postgres(DbEngine::PostgreSQL);
  context.dialect = app.client().db()->engine() == DbEngine::SQLite ? &sqlite : &postgres;
  std::time_t now = std::time(nullptr);
  localtime_r(&now, &context.now);
  context.date_format = app.client().getDateFormat();
  for (const std::string& word : kPeriodWords) context.period_words.push_back(Loc(word));
  context.expand = [&app](const std::string& text) { return app.client().ParseVarnString(text, nullptr, nullptr); };
  return context;
}
