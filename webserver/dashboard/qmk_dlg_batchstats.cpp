/*
 * Shows the figures of one batch in a modal dialog whose body switches between a pie of document
 * states and a table of logged operations. ShowDialog stores the batch id that both views query
 * by, draws the pie and adds the footer buttons that switch views. Each view clears the body and
 * queries the database anew, so pressing its button again also refreshes it. A database failure is
 * reported through the session and leaves the dialog open with what was built so far.
 */
#include "qmk_dlg_batchstats.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <webui/Chart/WPieChart.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace {

// The colour of the slice of each document state; the others keep the palette's.
const std::map<std::string, webui::WColor>& StateColours() {
  // Built on the first call and shared by all sessions afterwards; nothing changes it later. The
  // keys must match the doc_status texts of the database exactly, case included.
  static const std::map<std::string, webui::WColor> colours = {
      {"toconfigure", webui::WColor(64, 64, 255, 255)}, {"manual_index", webui::WColor(255, 0, 0, 255)},
      {"toreview", webui::WColor(255, 32, 32, 255)},    {"processed", webui::WColor(25, 64, 255, 255)},
      {"user_indexed", webui::WColor(0, 255, 0, 255)},  {"system_indexed", webui::WColor(0, 255, 0, 255)},
      {"exported", webui::WColor(64, 255, 64, 255)},
  };
  return colours;
}

std::string Formatted(const char* format, double value) {
  // snprintf cuts a longer result to 63 characters instead of writing past the buffer.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Count(int items) { return std::to_string(items); }
std::string Minutes(double minutes) { return Formatted("%.02f", minutes); }

// Integer texts of the database (a sum may come as "120.0").
double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Fills the three columns in the order of the table's headers: name, count, minutes. The texts are
// added as plain text, so a name from the database is not read as markup.
void SetRow(webui::WTable* table, int row, const std::string& name, int items, double minutes) {
  const std::string values[] = {name, Count(items), Minutes(minutes)};
  for (int column = 0; column < 3; ++column)
    table->elementAt(row, column)->addNew<webui::WText>(values[column], webui::TextFormat::Plain);
}

}  // namespace

qmk_dlg_batchstats::qmk_dlg_batchstats(const std::string& title) : webui::WDialog(title) {
  setObjectName("batchstats_dialog");
  setWidth(webui::WLength(700));
  // Connected to the contents container itself, which the views empty but do not replace, so Enter
  // keeps working after a switch of view.
  contents()->enterPressed().connect(bindSafe([this] { accept(); }));
}

qmk_dlg_batchstats::~qmk_dlg_batchstats() = default;

std::string qmk_dlg_batchstats::Loc(const std::string& text) const {
  qmk_app* app = qmk_app::instance();
  return app ? qmk_loc(*app, text) : text;
}

bool qmk_dlg_batchstats::IsUserActivity(const std::string& activity) {
  // The length test comes first so that the four-letter head exists: "use" is no user activity,
  // "User_login" is one.
  if (activity.size() < 4) return false;
  std::string head = activity.substr(0, 4);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head == "user";
}

bool qmk_dlg_batchstats::ShowDialog(const std::string& batch_id) {
  // Set before the first view is drawn, since both views take the id from this member.
  batch_id_ = batch_id;
  viewDocStatus();
  AddFooterButton(Loc("Estado"), "qmv/icons_o/24x24/chart_pie.png", "batchstats_states")
      ->clicked()
      .connect(bindSafe([this] { viewDocStatus(); }));
  AddFooterButton(Loc("Operaciones"), "qmv/icons_o/24x24/chart_column.png", "batchstats_operations")
      ->clicked()
      .connect(bindSafe([this] { viewBatchOpers(); }));
  AddFooterButton(Loc("Aceptar"), "qmv/icons_o/24x24/check.png", "batchstats_ok")->clicked().connect(bindSafe([this] {
    accept();
  }));
  return exec() == webui::DialogCode::Accepted;
}

webui::WPushButton* qmk_dlg_batchstats::AddFooterButton(const std::string& text, const std::string& icon,
                                                        const std::string& name) {
  auto button = std::make_unique<webui::WPushButton>(text);
  button->setIcon(icon);
  button->setObjectName(name);
  // The footer owns the button; the caller uses the returned pointer just to connect the click.
  return footer()->addWidget(std::move(button));
}

// Builds a two-column model, the slice's label and its number, and hands it to the pie. Without a
// session, or when the query fails at once, the model stays empty and the pie is still added.
int qmk_dlg_batchstats::viewDocStatus() {
  contents()->clear();
  qmk_app* app = qmk_app::instance();
  auto box = std::make_unique<webui::WContainerWidget>();
  auto model = std::make_shared<webui::WStandardItemModel>(0, 2);
  model->setHeaderData(0, webui::Orientation::Horizontal, Loc("Estado"));
  model->setHeaderData(1, webui::Orientation::Horizontal, Loc("Elementos"));
  // Maps each state to its row in the model, so that the slices can be coloured once the chart
  // exists.
  std::map<std::string, int> rows;
  if (app) {
    try {
      qmk_recordset rs(app->client());
      rs.add_param_id("id_batch", batch_id_);
      if (!rs.do_select("SELECT * FROM qmv_doc_state_counters_bybatches WHERE id_batch = :id_batch "
                        "ORDER BY doc_status"))
        throw std::runtime_error(rs.last_error());
      qmk_db db(app->client());
      for (; !rs.is_eof(); rs.move_next()) {
        const int items = static_cast<int>(Number(db.rs_get_fieldvalue(rs, "items", "0")));
        const std::string state = db.rs_get_fieldvalue(rs, "doc_status", "");
        webui::WStandardItem::Items row;
        // The label carries the count in front of the state: 12 documents in "exported" give
        // "[12]exported".
        row.push_back(std::make_unique<webui::WStandardItem>("[" + std::to_string(items) + "]" + state));
        row.push_back(std::make_unique<webui::WStandardItem>());
        // Stored as a number, not as text, because the chart takes the slice's size from this
        // column.
        row.back()->setData(items, webui::ItemDataRole::Display);
        row.back()->setToolTip(app->Get_DocumentStatusTooltip(state));
        // Taken before the append, when the row count equals the index of the row about to be
        // added: 0 for the first state, 1 for the second.
        rows[state] = model->rowCount();
        model->appendRow(std::move(row));
      }
    } catch (const std::exception& error) {
      app->ReportDbError("qmk_dlg_batchstats::viewDocStatus", "qmv_doc_state_counters_bybatches", error.what());
    }
  }
  auto* chart = box->addNew<webui::Chart::WPieChart>();
  chart->setObjectName("batchstats_pie");
  chart->setModel(model);
  chart->setLabelsColumn(0);
  chart->setDataColumn(1);
  chart->setDisplayLabels(webui::Chart::LabelOption::Outside | webui::Chart::LabelOption::TextLabel |
                          webui::Chart::LabelOption::TextPercentage);
  for (const auto& [state, row] : rows) {
    // A state without an entry is skipped and keeps the colour of the chart's palette.
    auto colour = StateColours().find(state);
    if (colour != StateColours().end()) chart->setBrush(row, webui::WBrush(colour->second));
  }
  chart->resize(webui::WLength(640), webui::WLength(300));
  chart->setMargin(webui::WLength(10), webui::Side::Top | webui::Side::Bottom);
  // Automatic side margins centre the fixed-width chart in the dialog.
  chart->setMargin(webui::WLength::Auto(), webui::Side::Left | webui::Side::Right);
  contents()->addWidget(std::move(box));
  return 1;
}

void qmk_dlg_batchstats::AddTotalRow(webui::WTable* table, const std::string& label, int items, double minutes,
                                     const std::string& style) {
  // The row count is the first free index, so each call adds its total below what the table
  // already holds.
  const int row = table->rowCount();
  SetRow(table, row, label, items, minutes);
  for (int column = 0; column < 3; ++column) table->elementAt(row, column)->setStyleClass("title");
  table->rowAt(row)->setStyleClass(style);
}

// Fills the table with one row per activity and sums user and system activities apart on the way.
// The three totals follow only when all rows were read; on a database error the rows already added
// stay and no totals appear.
int qmk_dlg_batchstats::viewBatchOpers() {
  contents()->clear();
  auto table = std::make_unique<webui::WTable>();
  // Kept because the scroll area takes ownership of the table below, while its rows are added
  // afterwards.
  webui::WTable* operations = table.get();
  operations->setObjectName("batchstats_table");
  operations->setHeaderCount(1);
  operations->setStyleClass("table form-inline");
  operations->addStyleClass("table-bordered");
  operations->addStyleClass("table-condensed");
  const std::string headers[] = {Loc("Operación"), Loc("Elementos"), Loc("Minutos")};
  for (int column = 0; column < 3; ++column)
    operations->elementAt(0, column)->addNew<webui::WText>(headers[column], webui::TextFormat::Plain);
  // The view is 400 pixels high and its rows keep their own height: a table of that height
  // would stretch a few rows over it; more rows than fit scroll inside it.
  auto scroll = std::make_unique<webui::WScrollArea>();
  scroll->setHeight(webui::WLength(400));
  scroll->setWidget(std::move(table));
  contents()->addWidget(std::move(scroll));
  qmk_app* app = qmk_app::instance();
  if (!app) return 1;
  int all_items = 0, user_items = 0, system_items = 0;
  double all_minutes = 0, user_minutes = 0, system_minutes = 0;
  try {
    qmk_recordset rs(app->client());
    rs.add_param_id("id_batch", batch_id_);
    // The log holds one record per operation, so the grouping gives the number of records and the
    // summed seconds of each activity.
    if (!rs.do_select("SELECT activity, count(activity) AS items, SUM(seconds) AS seconds FROM qmv_user_activity "
                      "WHERE to_obj_id = :id_batch GROUP BY activity ORDER BY activity"))
      throw std::runtime_error(rs.last_error());
    qmk_db db(app->client());
    // Starts at 1 because row 0 holds the headers.
    for (int row = 1; !rs.is_eof(); rs.move_next(), ++row) {
      const std::string activity = db.rs_get_fieldvalue(rs, "activity", "");
      const int items = static_cast<int>(Number(db.rs_get_fieldvalue(rs, "items", "0")));
      const double minutes = Number(db.rs_get_fieldvalue(rs, "seconds", "0")) / 60.0;
      SetRow(operations, row, activity, items, minutes);
      all_items += items;
      // The totals add the unrounded minutes, so they can differ from the sum of the figures
      // shown: two activities of 20 seconds show 0.33 each, and their total shows 0.67.
      all_minutes += minutes;
      // Decides both the row's colour and which pair of sums it feeds. With "user_login" (3 items,
      // 90 seconds) and "export" (2 items, 30 seconds) the totals are 3 and 1.50 for user, 2 and
      // 0.50 for system, 5 and 2.00 overall.
      const bool user = IsUserActivity(activity);
      operations->rowAt(row)->setStyleClass(user ? "warning" : "info");
      (user ? user_items : system_items) += items;
      (user ? user_minutes : system_minutes) += minutes;
    }
  } catch (const std::exception& error) {
    app->ReportDbError("qmk_dlg_batchstats::viewBatchOpers", "qmv_user_activity", error.what());
    return 1;
  }
  AddTotalRow(operations, Loc("Totales usuario"), user_items, user_minutes, "warning");
  AddTotalRow(operations, Loc("Totales sistema"), system_items, system_minutes, "info");
  AddTotalRow(operations, Loc("Totales"), all_items, all_minutes, "success");
  return 1;
}
