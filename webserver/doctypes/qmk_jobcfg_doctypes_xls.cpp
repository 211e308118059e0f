/*
 * Lists spreadsheet headers in an upper table and the activity logged for the clicked one in a
 * lower table, narrowed by a creation and a modification period. A change in either period box is
 * written to a mutex-guarded object, which the list reads back and which the administrators'
 * download resource shares. Filling the upper table records each row's header id; a click looks
 * that id up and refills the lower table. Refilling the upper table drops the selection and so
 * empties the log.
 */
#include "qmk_jobcfg_doctypes_xls.h"

#include "_download_jobcfg_doctypes_xls_resource.h"
#include "qmk_doctypes_page_parts.h"
#include "qmk_doctypes_query.h"

#include <webserver/admin/varn_UsrActivity_Table.h>
#include <webserver/jobcfg/qmk_jobcfg_frame.h>
#include <webserver/session/qmk_app.h>

#include <common/CodePageText.h>
#include <core/db/DbTime.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WComboBox.h>
#include <webui/WPushButton.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <cstdio>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// Follows the caption entry in each period box, so "Hoy" is at position 1 and "Mes anterior" at 6.
// prepare_query_where casts the position to qmk_xls_period, which ties the order here to that
// enumeration.
constexpr const char* kPeriods[] = {"Hoy", "Ayer", "Esta semana", "Semana anterior", "Este mes", "Mes anterior"};
// The system parameter naming the download's code page (an iconv name).
constexpr const char* kCodePageParam = "qmv_csv_codepage";

std::unique_ptr<webui::WStandardItem> Cell(const std::string& text) {
  auto item = std::make_unique<webui::WStandardItem>(text);
  // The tooltip repeats the text, so a value wider than its column can still be read whole.
  item->setToolTip(text);
  item->setSelectable(true);
  item->setEditable(false);
  return item;
}

void ResetModel(webui::WStandardItemModel& model, const std::vector<std::string>& headers) {
  // Clearing drops the columns along with the rows, so they are inserted again before captions are
  // set on them.
  model.clear();
  model.insertColumns(0, static_cast<int>(headers.size()));
  for (int column = 0; column < static_cast<int>(headers.size()); ++column)
    model.setHeaderData(column, webui::Orientation::Horizontal, headers[column]);
}

// A failed read is reported but doesn't stop the page: the text is then still empty and the
// default takes its place. A parameter stored as empty ends the same way.
std::string CodePage(qmk_app& app) {
  std::string code_page;
  try {
    qmk_db(app.client()).qmv_sys_get_param(kCodePageParam, code_page, kDefaultCodePage);
  } catch (const std::exception& error) {
    app.ReportDbError("qmk_jobcfg_doctypes_xls::CreateLayoutView", "qmv_params", error.what());
  }
  return code_page.empty() ? kDefaultCodePage : code_page;
}

}  // namespace

void qmk_doctypes_xls_periods::Set(qmk_xls_period created, qmk_xls_period modified) {
  // Both periods change under one lock, so a reader on another thread can't get the new creation
  // period paired with the old modification period. Get returns the two together for the same
  // reason.
  std::lock_guard lock(mutex_);
  created_ = created;
  modified_ = modified;
}

std::pair<qmk_xls_period, qmk_xls_period> qmk_doctypes_xls_periods::Get() const {
  std::lock_guard lock(mutex_);
  return {created_, modified_};
}

// The periods are held by shared_ptr because the download resource keeps them too and may outlive
// this page.
qmk_jobcfg_doctypes_xls::qmk_jobcfg_doctypes_xls() : periods(std::make_shared<qmk_doctypes_xls_periods>()) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_doctypes_xls::qmk_jobcfg_doctypes_xls");
}

qmk_jobcfg_doctypes_xls::~qmk_jobcfg_doctypes_xls() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_doctypes_xls::~qmk_jobcfg_doctypes_xls");
}

std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_doctypes_xls::CreateLayoutView() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_doctypes_xls::CreateLayoutView");
  auto layout = std::make_unique<webui::WVBoxLayout>();
  auto headers = std::make_unique<webui::WTableView>();
  headers->setObjectName("doctypes_xls_headers");
  headers->setAlternatingRowColors(true);
  headers->setSelectionMode(webui::SelectionMode::Single);
  headers->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  headers->setHeight(webui::WLength(40, webui::LengthUnit::Percentage));
  // The plain pointer stays valid when `headers` is moved into the layout, as only ownership
  // passes on. It must be taken before that move.
  headers_view = headers.get();
  layout->addWidget(qmk_jobcfg_heading("qmv/icons_o/24x24/spreadsheed_data.png", qmk_doctypes_loc("Tipos XLS")), 0);
  auto bar = std::make_unique<webui::WToolBar>();
  bar->setObjectName("doctypes_xls_toolbar");
  bar->setMargin(webui::WLength(5), webui::Side::Top);
  AddToolbar(*bar);
  layout->addWidget(std::move(bar), 0);
  // Runs while log_view is still unset, so this first population leaves the log alone. It reads
  // the initial periods from the shared object, not from the boxes.
  PopulateDocumentTypesXls(headers_view);
  headers_view->clicked().connect(
      [this](const webui::WModelIndex&, const webui::WMouseEvent&) { handle_t1_item_clicked(); });
  auto activity = std::make_unique<webui::WTableView>();
  activity->setObjectName("doctypes_xls_activity");
  activity->setAlternatingRowColors(true);
  activity->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  activity->setHeight(webui::WLength(60, webui::LengthUnit::Percentage));
  log_view = activity.get();
  // No header is selected yet, so this only sets up the headings.
  PopulateDocumentTypesXls_log(log_view);
  auto lists = std::make_unique<webui::WVBoxLayout>();
  lists->addWidget(std::move(headers), 0);
  lists->addWidget(std::move(activity), 0);
  layout->addLayout(std::move(lists), 1);
  return layout;
}

std::unique_ptr<webui::WComboBox> qmk_jobcfg_doctypes_xls::PeriodBox(const char* first, const std::string& name) {
  auto box = std::make_unique<webui::WComboBox>();
  box->addItem(qmk_doctypes_loc(first));
  for (const char* period : kPeriods) box->addItem(qmk_doctypes_loc(period));
  box->setWidth(webui::WLength(200));
  box->addStyleClass("btn-group");
  box->setObjectName(name);
  // The handler reads both boxes, whichever one changed. It is safe to connect before they are
  // stored, since it runs only on a later change by the user.
  box->changed().connect([this] { prepare_query_where(); });
  return box;
}

void qmk_jobcfg_doctypes_xls::AddToolbar(webui::WToolBar& bar) {
  qmk_app& app = *qmk_app::instance();
  // has_user() is asked first, so that user() is reached only when there is one. For other users
  // no resource is created at all, rather than one with a hidden button.
  if (app.has_user() && app.user().IsAdministrator()) {
    // "SVKEY" goes in untranslated, the five captions after it translated, six in all.
    std::vector<std::string> header = {"SVKEY"};
    for (const char* caption : {"Cabecera", "Nombre", "Versión", "Fecha de alta", "Fecha de modificación"})
      header.push_back(qmk_doctypes_loc(caption));
    // The resource gets connection settings and the shared periods instead of this page, so its
    // link needs no change when a period does. The code page is read once here; a later change of
    // the parameter shows when the page is built again.
    download = std::make_shared<_download_jobcfg_doctypes_xls_resource>(app.client().db().settings(), periods,
                                                                        std::move(header), CodePage(app));
    auto button = std::make_unique<webui::WPushButton>(qmk_doctypes_loc("Descargar datos"));
    button->setToolTip(qmk_doctypes_loc("Descargar datos"));
    button->setIcon(webui::WLink("qmv/icons_o/16x16/download.png"));
    button->setTabIndex(-1);
    button->setObjectName("doctypes_xls_download");
    webui::WLink link(download);
    link.setTarget(webui::LinkTarget::NewWindow);
    button->setLink(link);
    download_button = bar.addButton(std::move(button));
  }
  created_box = bar.addWidget(PeriodBox("Creado", "doctypes_xls_created"));
  modified_box = bar.addWidget(PeriodBox("Modificado", "doctypes_xls_modified"));
}

void qmk_jobcfg_doctypes_xls::prepare_query_where() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_doctypes_xls::prepare_query_where");
  // Must come before the population, which takes the periods from the shared object.
  periods->Set(static_cast<qmk_xls_period>(created_box->currentIndex()),
               static_cast<qmk_xls_period>(modified_box->currentIndex()));
  PopulateDocumentTypesXls(headers_view);
}

void qmk_jobcfg_doctypes_xls::PopulateDocumentTypesXls(webui::WTableView* view) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_doctypes_xls::PopulateDocumentTypesXls");
  qmk_app& app = *qmk_app::instance();
  if (!headers_model) {
    // The model is created once and then reused; later runs empty it through ResetModel.
    headers_model = std::make_shared<webui::WStandardItemModel>();
    view->setModel(headers_model);
  }
  ResetModel(*headers_model, {"SVKEY", qmk_doctypes_loc("Cabecera"), qmk_doctypes_loc("Nombre"),
                              qmk_doctypes_loc("Versión"), qmk_doctypes_loc("Creado"), qmk_doctypes_loc("Modificado")});
  const auto [created, modified] = periods->Get();
  // Periods such as "Hoy" are worked out from the local time of this call, so the same choice
  // gives other limits on another day.
  const qmk_xls_where where = qmk_xls_where_clause(created, modified, NowLocalTm());
  try {
    qmk_recordset query(app.client());
    qmk_xls_bind(query, where);
    if (!query.do_select(qmk_xls_headers_query(where))) throw std::runtime_error(query.last_error());
    row_headers.clear();
    for (int row = 0; !query.is_eof(); query.move_next(), ++row) {
      webui::WStandardItem::Items items;
      for (const char* column : {"SVKEY", "header_text", "name", "version", "created", "updated"})
        items.push_back(Cell(query.get_val_string(column)));
      headers_model->appendRow(std::move(items));
      // The header id isn't shown in a column, so the map from row position to id is the only link
      // between a clicked row and its log. The counter must advance with each appended row.
      row_headers[row] = query.get_val_string("xls_header_id");
    }
    query.close();
  } catch (const std::exception& error) {
    app.ReportDbError("qmk_jobcfg_doctypes_xls::PopulateDocumentTypesXls", "varnsys_xls_headers", error.what());
  }
  view->setModel(headers_model);
  // The first width is only a filler that keeps positions equal to column numbers; the loop starts
  // at 1 and column 0 keeps its default.
  const int widths[] = {0, 500, 400, 100, 200, 200};
  for (int column = 1; column < 6; ++column) view->setColumnWidth(column, webui::WLength(widths[column]));
  for (int column = 3; column < 6; ++column) view->setColumnAlignment(column, webui::AlignmentFlag::Right);
  // The former selection may not be in the new list, so it is cleared before the log is refilled,
  // which leaves the log with headings alone.
  if (log_view) {
    selected_header.clear();
    PopulateDocumentTypesXls_log(log_view);
  }
}

void qmk_jobcfg_doctypes_xls::handle_t1_item_clicked() {
  // An empty selection or a row without an id leaves the present log as it is. Single selection
  // makes the first index sufficient.
  const std::vector<webui::WModelIndex> selected = headers_view->selectedIndexes();
  if (selected.empty()) return;
  auto found = row_headers.find(selected.front().row());
  if (found == row_headers.end()) return;
  selected_header = found->second;
  PopulateDocumentTypesXls_log(log_view);
}

// With no header selected the table keeps its seven headings and no query runs. The items of each
// row must be appended in the order of those headings.
void qmk_jobcfg_doctypes_xls::PopulateDocumentTypesXls_log(webui::WTableView* view) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_doctypes_xls::PopulateDocumentTypesXls_log");
  qmk_app& app = *qmk_app::instance();
  if (!log_model) {
    log_model = std::make_shared<webui::WStandardItemModel>();
    view->setModel(log_model);
  }
  ResetModel(*log_model, {qmk_doctypes_loc("Usuario"), qmk_doctypes_loc("Fecha/Hora"), qmk_doctypes_loc("Actividad"),
                          qmk_doctypes_loc("Descripción"), qmk_doctypes_loc("Segundos"), "to_obj_type", "to_obj_id"});
  if (!selected_header.empty()) {
    try {
      qmk_recordset query(app.client());
      query.add_param_id("id", selected_header);
      // The id breaks ties, so entries with the same logdate keep a fixed order, highest id first.
      if (!query.do_select("SELECT * FROM qmv_user_activity_view WHERE to_obj_id = :id ORDER BY logdate DESC, id DESC"))
        throw std::runtime_error(query.last_error());
      for (; !query.is_eof(); query.move_next()) {
        char seconds[32];
        // "3.14159" is shown as "3.14"; an empty or non-numeric value makes atof return 0 and is
        // shown as "0.00".
        std::snprintf(seconds, sizeof seconds, "%.02f", std::atof(query.get_val_string("seconds").c_str()));
        webui::WStandardItem::Items items;
        items.push_back(Cell(query.get_val_string("name")));
        // The icon belongs to the user name, so it is set while that is still the only item in the
        // row.
        items.front()->setIcon(varn_UsrActivity_Table::KindIcon(static_cast<int>(query.get_val_int("code", 1))));
        items.push_back(Cell(qmk_doctypes_shown_date(query.get_val_date("logdate"))));
        for (const char* column : {"activity", "description"}) items.push_back(Cell(query.get_val_string(column)));
        items.push_back(Cell(seconds));
        for (const char* column : {"to_obj_type", "to_obj_id"}) items.push_back(Cell(query.get_val_string(column)));
        log_model->appendRow(std::move(items));
      }
      query.close();
    } catch (const std::exception& error) {
      app.ReportDbError("qmk_jobcfg_doctypes_xls::PopulateDocumentTypesXls_log", "qmv_user_activity_view",
                        error.what());
    }
  }
  view->setModel(log_model);
}
