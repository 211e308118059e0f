/*
 * Builds a modal list of activity-log rows and reads it again from the database when the filter
 * text changes. ShowDialog creates the model and widgets, fills them once and blocks in exec();
 * later key presses restart a timer whose timeout repopulates the list. Populating clears the
 * model, then ReadRows runs the query with the derived class's Condition and appends the rows that
 * pass both MatchesFilter and Keep. Derived classes also decide through handle_ok what choosing a
 * row does.
 */
#include "qmk_history_dialog.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>

#include <common/TextUtils.h>
#include <core/db/DbConnection.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <cstdio>
#include <iostream>

namespace {

// Applied by the database before MatchesFilter and Keep run in memory, so the text filter searches
// the newest 4000 rows of the condition and the list can be shorter than that.
constexpr int kRowLimit = 4000;

// Turns "{AB-1}" into "AB-1", the form used in row keys and in the text that the filter searches.
std::string WithoutBraces(std::string text) {
  std::erase(text, '{');
  std::erase(text, '}');
  return text;
}

// A missing date becomes empty text. The format needs 19 characters and a terminator, which fits
// the buffer.
std::string DateText(const std::optional<std::tm>& when) {
  if (!when) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &*when);
  return text;
}

}  // namespace

qmk_history_dialog::qmk_history_dialog(const std::string& title) : webui::WDialog(title) {
  filter_timer = std::make_unique<webui::WTimer>();
  filter_timer->setInterval(std::chrono::milliseconds(1000));
  filter_timer->timeout().connect([this] { handle_filter_timer(); });
}

qmk_history_dialog::~qmk_history_dialog() {
  // The timeout callback captures this dialog, so the timer is stopped before the dialog goes
  // away.
  if (filter_timer) filter_timer->stop();
  filter_timer.reset();
}

// The filter must already be lower-cased, since only the row's text is converted here. The fields
// are joined by spaces, so a filter may span two of them: "document ab-1" finds type "document"
// with id "AB-1". The id is searched although it has no column of its own.
bool qmk_history_dialog::MatchesFilter(const Entry& entry, const std::string& filter_text) {
  if (filter_text.empty()) return true;
  const std::string line = ToLowerAscii(entry.date + " " + entry.activity + " " + entry.description + " " +
                                        entry.obj_type + " " + entry.obj_id);
  return line.find(filter_text) != std::string::npos;
}

int qmk_history_dialog::ShowDialog() {
  setObjectName("history_dialog");
  resize(webui::WLength(840), webui::WLength(580));
  // The kit sizes the dialog's frame; the body gets the room left by title and footer.
  contents()->setHeight(webui::WLength(440));
  auto* layout = contents()->setLayout(std::make_unique<webui::WVBoxLayout>());
  layout->setContentsMargins(0, 0, 0, 0);
  // Must exist before the first populate call below, which returns at once without a model.
  model = std::make_shared<webui::WStandardItemModel>();
  auto toolbar = std::make_unique<webui::WToolBar>();
  filter_edit = toolbar->addWidget(std::make_unique<webui::WLineEdit>(), webui::AlignmentFlag::Right);
  filter_edit->setObjectName("history_filter");
  filter_edit->setPlaceholderText(qmk_loc_current("Escriba filtro..."));
  filter_edit->setWidth(webui::WLength(220));
  filter_edit->keyWentUp().connect([this] { handle_filter_key(); });
  auto table = std::make_unique<webui::WTableView>();
  // The layout takes ownership of the table further down; this pointer stays for attaching the
  // model and reading the selection.
  view = table.get();
  view->setObjectName("history_list");
  view->setWidth(webui::WLength(640));
  view->addStyleClass("table-striped");
  view->setSelectionMode(webui::SelectionMode::Extended);
  view->setDragEnabled(false);
  // Double click, Enter and the optional filter button all end in handle_ok, so a derived class
  // handles them in one place.
  view->doubleClicked().connect([this](const webui::WModelIndex&, const webui::WMouseEvent&) { handle_ok(); });
  layout->addWidget(std::move(toolbar), 0);
  layout->addWidget(std::move(table), 1);

  if (HasFilterButton()) {
    auto* filter = footer()->addNew<webui::WPushButton>(qmk_loc_current("Filtrar documentos"));
    filter->setObjectName("history_filter_documents");
    filter->setIcon(webui::WLink("qmv/icons_o/csm16x16/search.png"));
    filter->clicked().connect([this] { handle_ok(); });
  }
  auto* close = footer()->addNew<webui::WPushButton>(qmk_loc_current("Cerrar"));
  close->setObjectName("history_close");
  close->clicked().connect([this] { reject(); });
  contents()->escapePressed().connect([this] { reject(); });
  contents()->enterPressed().connect([this] { handle_ok(); });

  handle_Populate_user_actions();
  return exec() == webui::DialogCode::Accepted ? 1 : 0;
}

// Restarting on every key gives a full second of quiet before the query: keys at 0, 300 and 600 ms
// lead to one read at about 1600 ms.
void qmk_history_dialog::handle_filter_key() {
  filter_timer->stop();
  filter_timer->start();
}

void qmk_history_dialog::handle_filter_timer() {
  if (!filter_edit) return;
  filter_timer->stop();
  const std::string text = ToLowerAscii(filter_edit->text());
  // Keys that leave the text the same, such as arrows, or that change only the case from "abc" to
  // "ABC", cost no database read.
  if (text == filter_text) return;
  filter_text = text;
  handle_Populate_user_actions();
}

void qmk_history_dialog::AppendRow(const Entry& entry) {
  webui::WStandardItem::Items row;
  auto date = std::make_unique<webui::WStandardItem>("qmv/icons_o/16x16/document_empty.png", entry.date);
  // The key travels with the row in column 0 under the User role, so a derived dialog can find the
  // object without parsing the visible text.
  date->setData(RowKey(entry), webui::ItemDataRole::User);
  row.push_back(std::move(date));
  row.push_back(std::make_unique<webui::WStandardItem>(entry.activity));
  row.push_back(std::make_unique<webui::WStandardItem>(entry.description));
  row.push_back(std::make_unique<webui::WStandardItem>(entry.obj_type));
  model->appendRow(std::move(row));
}

// Condition both binds its parameters to the query and returns the text that names them, so it has
// to receive the same query that is then run. A failed select is thrown and reported by
// handle_Populate_user_actions.
void qmk_history_dialog::ReadRows() {
  qmk_app* app = qmk_app::instance();
  qmk_recordset query(app->client());
  const std::string sql =
      "SELECT logdate, activity, Description, code, seconds, to_obj_id, to_obj_type FROM "
      "qmv_user_activity WHERE " +
      Condition(query) + " ORDER BY logdate DESC " + app->client().db().dialect().Limit(kRowLimit);
  if (!query.do_select(sql)) throw std::runtime_error(query.last_error());
  qmk_db db(app->client());
  for (; !query.is_eof(); query.move_next()) {
    Entry entry;
    entry.date = DateText(db.rs_get_fieldvalue_date(query, "logdate"));
    entry.activity = db.rs_get_fieldvalue(query, "activity", "");
    entry.description = db.rs_get_fieldvalue(query, "Description", "");
    entry.obj_type = db.rs_get_fieldvalue(query, "to_obj_type", "");
    entry.obj_id = WithoutBraces(db.rs_get_fieldvalue(query, "to_obj_id", ""));
    if (!MatchesFilter(entry, filter_text) || !Keep(entry)) continue;
    AppendRow(entry);
  }
  query.close();
}

void qmk_history_dialog::handle_Populate_user_actions() {
  qmk_app* app = qmk_app::instance();
  if (!app || !model) return;
  model->clear();
  // Clearing the model drops its columns as well, so the columns and headers are set up again on
  // each refill.
  model->insertColumns(0, 4);
  const char* headers[] = {"Fecha", "Evento", "Descripción", "Objeto"};
  for (int column = 0; column < 4; ++column)
    model->setHeaderData(column, webui::Orientation::Horizontal, qmk_loc_current(headers[column]));
  try {
    ReadRows();
  } catch (const std::exception& error) {
    app->ReportDbError(MethodName(), "qmk_recordset", error.what());
    return;
  }
  if (!view) return;
  view->setModel(model);
  view->setColumnWidth(2, webui::WLength(280));
}
