// qmk_usage_stats2: the report table, read page by page, and the summary line.
#include "qmk_usage_stats2.h"
#include "qmk_usage_stats2_support.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_column_widths.h>

#include <core/db/DbLease.h>
#include <core/db/qmk_recordset.h>
#include <core/users/qmv_user.h>
#include <webui/WApplication.h>
#include <webui/WButtonGroup.h>
#include <webui/WCheckBox.h>
#include <webui/WDate.h>
#include <webui/WDateEdit.h>
#include <webui/WRadioButton.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTable.h>
#include <webui/WTableView.h>
#include <webui/WText.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

using qmk_report_screen::App;
using qmk_report_screen::Loc;

namespace {

// Sets the size of the header table and the range of sort columns ReadSort accepts, 0 to 10.
constexpr int kColumns = 11;
constexpr int kRowHeight = 26;
constexpr const char* kWidthsTable = "varn_Report_Table";
constexpr const char* kSortParam = "varn_Report_Table_Sort";

// The headers, translated but for the last three and "Code".
struct Header {
  const char* text;
  // When false, PopulateActivity shows the text as written instead of passing it through Loc.
  bool translated;
};
// The order must match the texts of qmk_report_row_texts, because ReadPage appends them by
// position. It also gives the column numbers of the stored sort and widths, so a new column in the
// middle shifts what users have stored.
constexpr Header kHeaders[kColumns] = {
    {"Usuario", true},           {"Fecha", true},       {"Actividad", true}, {"Trabajo", true},  {"Lote", true},
    {"Tipo de documento", true}, {"Descripción", true}, {"Code", false},     {"Segundos", true}, {"Obj type", false},
    {"Obj id", false},
};

// The columns keep their stored widths (100 pixels at first): a longer text elides, whole in
// the tool tip.
std::unique_ptr<webui::WStandardItem> Cell(const std::string& text) {
  auto cell = std::make_unique<webui::WStandardItem>(text);
  cell->setToolTip(text);
  return cell;
}

// The separator goes before a name once there is text, so "ana" and "luis" give "ana, luis" and an
// empty list gives empty text.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

// Rebuilds the table from nothing: clearing the model drops its columns and headers too, so these
// are set again before any rows are read. PopulateDatabaseActivity alone replaces the rows and
// leaves the columns.
int qmk_usage_stats2::PopulateActivity() {
  report_model->clear();
  report_model->insertColumns(0, kColumns);
  for (int c = 0; c < kColumns; ++c)
    report_model->setHeaderData(c, webui::Orientation::Horizontal,
                                kHeaders[c].translated ? Loc(kHeaders[c].text) : std::string(kHeaders[c].text));
  report_view->setAlternatingRowColors(true);
  qmk_restore_column_widths(User(), *report_view, kWidthsTable, kColumns);
  report_view->setRowHeight(kRowHeight);
  report_view->setModel(report_model);
  report_view->setColumnResizeEnabled(true);
  return PopulateDatabaseActivity();
}

// The stored sort on the view: "column;order" (0 ascending, 1 descending), else the date,
// newest first.
void qmk_usage_stats2::ReadSort() {
  const std::string stored = User().get_param_value(kSortParam, "");
  int column = 1, order = 1;
  char rest = 0;
  // The extra %c catches trailing text: "3;0" fills two values and passes, "3;0x" fills three and
  // "3" only one, and both of these fail. The column is then checked against the table, so "12;0"
  // is refused as well.
  if (std::sscanf(stored.c_str(), "%d;%d%c", &column, &order, &rest) != 2 || column < 0 || column >= kColumns) {
    // Both are set again, because a scan that failed halfway may already have overwritten the
    // column.
    column = 1;
    order = 1;
  }
  report_view->sortByColumn(column, order == 0 ? webui::SortOrder::Ascending : webui::SortOrder::Descending);
}

// Starts the report afresh: old rows out, sort and filter taken from the screen, records counted
// for the summary, then the first page read. It returns 1 whether or not the count succeeds.
int qmk_usage_stats2::PopulateDatabaseActivity() {
  report_model->removeRows(0, report_model->rowCount());
  // Paging is off until the count has succeeded, so a scroll after a failed count finds nothing to
  // load.
  paging_ = Paging{};
  // Must come before the sort is copied into paging_ below, which reads it from the view.
  ReadSort();
  const qmk_report_filter filter = CurrentFilter();
  chart_scale = qmk_report_chart_scale(filter.period, chart_scale);
  selected_activities = ChosenActivities(filter);
  try {
    const qmk_report_statement count = qmk_report_count(filter);
    qmk_recordset query(App().client());
    qmk_report_bind(query, count);
    if (!query.do_select(count.sql)) throw std::runtime_error(query.last_error());
    // A count that is not a number makes stoll throw, and the catch below reports it like a
    // database error.
    const long long found = query.is_eof() ? 0 : std::stoll(query.get_val_string("items"));
    status_text->setText(Summary(found));
  } catch (const std::exception& error) {
    App().ReportDbError("qmk_usage_stats2::PopulateDatabaseActivity", "qmv_user_activity_view2", error.what());
    return 1;
  }
  paging_.active = true;
  // Filter and sort are frozen here. Offsets mean something only against the same selection in the
  // same order, so later pages must not read the panels again.
  paging_.filter = filter;
  paging_.sort_column = report_view->sortColumn();
  paging_.descending = report_view->sortOrder() == webui::SortOrder::Descending;
  // Assumed true so that AddOnePage makes its first read; ReadPage then puts in the real answer.
  paging_.more = true;
  AddOnePage();
  return 1;
}

// Maps each chosen activity name to itself. An empty map, with "all" off and nothing ticked, makes
// AddOnePage return without a query.
std::map<std::string, std::string> qmk_usage_stats2::ChosenActivities(const qmk_report_filter& filter) const {
  std::map<std::string, std::string> chosen;
  for (int row = 1; row < activity.table->rowCount(); ++row)
    if (filter.activities.all || RowBox(activity, row)->isChecked()) {
      const std::string name = RowKey(activity, row);
      chosen[name] = name;
    }
  return chosen;
}

// Gives for example "Usuarios (ana, luis)", or the "all" wording in the brackets when that box is
// on.
std::string qmk_usage_stats2::ListLabel(const char* word, const ListPanel& list, const char* all) const {
  return Loc(word) + " (" + (AllBox(list)->isChecked() ? Loc(all) : Joined(TickedLabels(list))) + ")";
}

// Reads the widgets directly, not the filter, so it must be called while the panels still show
// what was counted. With no period checked the quotes stay empty; the two dates are added for the
// range period only.
std::string qmk_usage_stats2::Summary(long long count) const {
  webui::WRadioButton* chosen = period_group->checkedButton();
  std::string text = std::to_string(count) + " " + Loc("Registros encontrados") + " - " + Loc("Periodo") + " \"" +
                     (chosen ? chosen->text() : std::string()) + "\"";
  if (chosen == period_range)
    text += " " + date_from->date().toString("yyyy-MM-dd") + " - " + date_to->date().toString("yyyy-MM-dd");
  text += " - " + ListLabel("Usuarios", users, "Todos los usuarios");
  text += " - " + ListLabel("Trabajos", jobs, "Todos los trabajos");
  text += " - " + ListLabel("Actividad", activity, "Todo");
  return text;
}

// Returns whether more rows remain after this page, not whether rows were added: the last page
// gives false.
bool qmk_usage_stats2::AddOnePage() {
  if (!paging_.active || !paging_.more || selected_activities.empty()) return false;
  try {
    ReadPage();
  } catch (const std::exception& error) {
    // Stops the paging after an error, so that further scrolling does not repeat the failing
    // query.
    paging_.more = false;
    App().ReportDbError("qmk_usage_stats2::AddOnePage", "qmv_user_activity_view2", error.what());
  }
  return paging_.more;
}

// One page after the rows read, one row more telling whether another follows.
void qmk_usage_stats2::ReadPage() {
  // The lease is taken first because the statement depends on its dialect. It then moves into the
  // recordset, so the query runs on the connection it was written for.
  DbLease lease = App().client().db();
  const qmk_report_statement page = qmk_report_select(paging_.filter, lease.dialect(), paging_.sort_column,
                                                      paging_.descending, page_size + 1, paging_.offset);
  qmk_recordset query(std::move(lease));
  qmk_report_bind(query, page);
  if (!query.do_select(page.sql)) throw std::runtime_error(query.last_error());
  int added = 0;
  // With a page size of 100 the query asks for 101 rows and the loop stops at 100. If the 101st
  // exists, is_eof is still false; it is not shown now, and the next page reads it from offset
  // 100.
  for (; !query.is_eof() && added < page_size; query.move_next(), ++added) {
    webui::WStandardItem::Items row;
    for (const std::string& text : qmk_report_row_texts(query)) row.push_back(Cell(text));
    report_model->appendRow(std::move(row));
  }
  paging_.offset += added;
  paging_.more = !query.is_eof();
}

void qmk_usage_stats2::table_scrolled(const webui::WScrollEvent& event) {
  if (!qmk_require_administrator(App())) return;
  // Keeps the divisions below from dividing by zero.
  const int row_height = std::max(1, report_view->rowHeight());
  const int first_visible = event.scrollY() / row_height;
  const int visible = event.viewportHeight() / row_height;
  // Loads when less than two screens of rows lie below the first visible one. With rows of 26
  // pixels, a viewport of 520 and a scroll of 2600, the first row is 100 and 20 are visible, so a
  // page is read below 140 rows.
  if (report_model->rowCount() >= first_visible + 2 * visible) return;
  if (AddOnePage())
    if (auto* app = webui::WApplication::instance()) app->processEvents();
}

void qmk_usage_stats2::Handle_ColumnResized(int column, const webui::WLength& width) {
  if (!qmk_require_administrator(App())) return;
  qmk_store_column_width(User(), kWidthsTable, column, width);
}

// Takes the sort from the view and not from the clicked column, and writes it in the
// "column;order" form ReadSort parses. It is saved before the refresh because ReadSort goes by the
// stored value.
void qmk_usage_stats2::Handle_ColumnHeaderClicked(int, const webui::WMouseEvent&) {
  if (!qmk_require_administrator(App())) return;
  char sort[32];
  std::snprintf(sort, sizeof sort, "%d;%d", report_view->sortColumn(),
                report_view->sortOrder() == webui::SortOrder::Descending ? 1 : 0);
  User().save_param(kSortParam, sort);
  Refresh();
}
