// qmk_jobcfg_doctypes: the page, its tool bar and filter box, and the population of the list.
#include "qmk_jobcfg_doctypes.h"

#include "qmk_doctypes_page_parts.h"
#include "qmk_doctypes_query.h"

#include <webserver/jobcfg/qmk_jobcfg_frame.h>
#include <webserver/session/qmk_app.h>

#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <webui/WAnchor.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <common/TextUtils.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// Captions of table columns 1 to 11; column 0 holds "#". AddRow writes to fixed column numbers, so
// an entry moved or inserted here needs the same change there: "Estado" is the fourth entry and
// its buttons go to column 4.
constexpr const char* kColumns[] = {"Nombre",     "Version", "Actividad", "Estado",     "Usos",         "Creado",
                                    "Modificado", "Edición", "Padre",     "Detectable", "Último editor"};
constexpr int kListWidth = 540;

// The text with its first `mark` replaced by the value (a translated format is never handed
// to printf).
std::string Replaced(std::string text, const char* mark, const std::string& value) {
  // Exactly two characters are replaced, so a mark must be two long, as "%d" and "%s" are. A text
  // without the mark comes back unchanged.
  if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

// The job may be null: the page then shows its headings and the fixed filter entries, with no
// query run. The starting filter code equals that of the filter box's first entry, so box and list
// agree before the user chooses anything. The timer is only prepared here; a key in the search box
// starts it.
qmk_jobcfg_doctypes::qmk_jobcfg_doctypes(C_Varnex_Job* job) : job(job), filter_code(kDoctypesAnyUser) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_doctypes::qmk_jobcfg_doctypes");
  search_timer = std::make_unique<webui::WTimer>();
  search_timer->setInterval(std::chrono::milliseconds(kSearchDelayMs));
  search_timer->timeout().connect([this] { Handle_SearchTimeout(); });
}

qmk_jobcfg_doctypes::~qmk_jobcfg_doctypes() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_doctypes::~qmk_jobcfg_doctypes");
  // The timer's handler holds this object, so it is stopped before the members go.
  search_timer->stop();
}

// Builds the page in an order that matters: the table must exist before PopulateDocumentTypes
// fills it. The table, search box and filter box are kept as plain pointers while the widget tree
// owns them. Moving the unique_ptr that holds the list into the scroll area doesn't move the table
// itself, so the pointer stays good.
std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_doctypes::CreateLayoutView() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_doctypes::CreateLayoutView");
  auto layout = std::make_unique<webui::WVBoxLayout>();
  auto header = std::make_unique<webui::WContainerWidget>();
  header->addWidget(qmk_jobcfg_heading("qmv/icons_o/24x24/form.png", qmk_doctypes_loc("Tipos de documento")));
  AddToolbar(*header);
  auto list = std::make_unique<webui::WContainerWidget>();
  table = list->addNew<webui::WTable>();
  table->setObjectName("doctypes_table");
  PopulateDocumentTypes();
  auto scroll = std::make_unique<webui::WScrollArea>();
  scroll->setScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOn);
  scroll->setWidth(webui::WLength(kListWidth));
  scroll->setObjectName("doctypes_list");
  scroll->setWidget(std::move(list));
  layout->addWidget(std::move(header), 0);
  layout->addWidget(std::move(scroll), 1);
  return layout;
}

// Called before the table exists. That works because the handlers reach `table` and LastTypeRow()
// through this object when clicked, not when connected, so they also see the row count of the
// latest population.
void qmk_jobcfg_doctypes::AddToolbar(webui::WContainerWidget& header) {
  auto* bar = header.addNew<webui::WToolBar>();
  bar->setObjectName("doctypes_toolbar");
  qmk_doctypes_tool_button(*bar, "qmv/icons_o/16x16/refresh.png", "Refrescar", "doctypes_refresh")
      ->clicked()
      .connect([this] { PopulateDocumentTypes(); });
  bar->addSeparator();
  qmk_doctypes_tool_button(*bar, "qmv/icons_o/16x16/selection.png", "Seleccionar todo", "doctypes_select_all")
      ->clicked()
      .connect([this] { qmk_doctypes_tick_rows(*table, 1, LastTypeRow(), qmk_doctypes_tick::All); });
  qmk_doctypes_tool_button(*bar, "qmv/icons/16x16/selection_replace.png", "Invertir selección", "doctypes_invert")
      ->clicked()
      .connect([this] { qmk_doctypes_tick_rows(*table, 1, LastTypeRow(), qmk_doctypes_tick::Invert); });
  qmk_doctypes_tool_button(*bar, "qmv/icons/16x16/selection_delete.png", "Quitar selección", "doctypes_select_none")
      ->clicked()
      .connect([this] { qmk_doctypes_tick_rows(*table, 1, LastTypeRow(), qmk_doctypes_tick::None); });
  bar->addSeparator();
  qmk_doctypes_tool_button(*bar, "qmv/icons_o/16x16/delete.png", "Borrar seleccionados", "doctypes_delete")
      ->clicked()
      .connect([this] { DeleteTicked(); });
  auto search = std::make_unique<webui::WLineEdit>();
  search->setWidth(webui::WLength(220));
  search->setPlaceholderText(qmk_doctypes_loc("Escriba búsqueda..."));
  search->setObjectName("doctypes_search");
  search_box = bar->addWidget(std::move(search), webui::AlignmentFlag::Right);
  // Enter searches at once, while its own key-up can start the timer again. The later run then
  // finds the text unchanged and does nothing.
  search_box->keyWentUp().connect([this] { Handle_SearchBoxEdited(); });
  search_box->enterPressed().connect([this] { Handle_SearchTimeout(); });
  bar->addSeparator();
  auto filter = std::make_unique<webui::WComboBox>();
  // At least 200 pixels, and as wide as its longest entry (a user's name, "Tipos de cualquier
  // usuario"), in the toolbar's smaller type.
  filter->setMinimumSize(webui::WLength(200), webui::WLength());
  filter->addStyleClass("form-select-sm w-auto");
  filter->setObjectName("doctypes_filter");
  AddFilterEntries(*filter);
  filter_box = bar->addWidget(std::move(filter));
  filter_box->changed().connect([this] { HandleFilterChanged(); });
}

// The three fixed entries, then the users recorded as the editor of a type of the job. When
// the users cannot be read the error is reported and the box keeps the fixed entries.
void qmk_jobcfg_doctypes::AddFilterEntries(webui::WComboBox& box) {
  for (const char* code : {kDoctypesAnyUser, kDoctypesSystem, kDoctypesUnconfigured}) {
    // count() before addItem is the index the new entry will get, so the map key and the box
    // position stay equal. Keep this line ahead of addItem, here and in the loop over the users.
    filter_entries[box.count()] = code;
    // The comparison through std::string is by content; two char pointers would compare addresses.
    box.addItem(qmk_doctypes_loc(code == std::string(kDoctypesAnyUser)  ? "Tipos de cualquier usuario"
                                 : code == std::string(kDoctypesSystem) ? "Tipos de sistema"
                                                                        : "Tipos no configurados"));
  }
  if (!job) return;
  qmk_app& app = *qmk_app::instance();
  try {
    const qmk_doctypes_statement editors = qmk_doctypes_editors(job->GetGuid());
    qmk_recordset query(app.client());
    qmk_doctypes_bind(query, editors);
    // A failed select is turned into an exception so that it is reported in the same place as
    // errors thrown by the calls around it.
    if (!query.do_select(editors.sql)) throw std::runtime_error(query.last_error());
    for (; !query.is_eof(); query.move_next()) {
      filter_entries[box.count()] = qmk_doctypes_bare_id(query.get_val_string("id"));
      box.addItem(query.get_val_string("name"));
    }
  } catch (const std::exception& error) {
    app.ReportDbError("qmk_jobcfg_doctypes::CreateLayoutView", "qmv_users", error.what());
  }
}

// An index without an entry, such as that of an empty selection, is ignored, and choosing the
// current filter again runs no query. The search text stays in force, so both conditions apply to
// the new list.
void qmk_jobcfg_doctypes::HandleFilterChanged() {
  auto found = filter_entries.find(filter_box->currentIndex());
  if (found == filter_entries.end() || found->second == filter_code) return;
  filter_code = found->second;
  PopulateDocumentTypes();
}

void qmk_jobcfg_doctypes::Handle_SearchBoxEdited() {
  // Stop and start begin the wait anew with each key. Keys at 0, 400 and 900 ms give one search at
  // 1900 ms, not three.
  search_timer->stop();
  search_timer->start();
}

// Reached from the timer and from Enter. The text is lower-cased before it is compared and stored,
// so a change of case alone doesn't query again. The timer is stopped before the early return;
// otherwise a wait started before Enter would still run out.
void qmk_jobcfg_doctypes::Handle_SearchTimeout() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_doctypes::Handle_SearchTimeout");
  const std::string text = ToLowerAscii(search_box->text());
  search_timer->stop();
  if (text == search_text) return;
  search_text = text;
  table->clear();
  PopulateDocumentTypes();
}

// Relies on one heading row above the types and one totals row below. With three types the table
// has five rows, 0 to 4, and the result is 3. An empty list gives 0 and a table with headings
// alone gives -1, both below the first type row, 1.
int qmk_jobcfg_doctypes::LastTypeRow() const { return table->rowCount() - 2; }

void qmk_jobcfg_doctypes::HeaderRow() {
  table->elementAt(0, 0)->addNew<webui::WText>("#");
  int column = 1;
  for (const char* caption : kColumns) table->elementAt(0, column++)->addNew<webui::WText>(qmk_doctypes_loc(caption));
}

// Rebuilds the whole list from the job, filter_code and search_text; refresh, filter, search and
// deletion all end here. The row map is emptied together with the table, so that no id of the
// former list stays behind under a row number now used by another type.
void qmk_jobcfg_doctypes::PopulateDocumentTypes() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_doctypes::PopulateDocumentTypes");
  qmk_doctypes_list_table(*table);
  HeaderRow();
  row_types.clear();
  if (!job) return;
  qmk_app& app = *qmk_app::instance();
  qmk_doctypes_totals totals;
  int row = 1;
  try {
    // The lease serves twice: its dialect shapes the statement and the same connection then runs
    // it.
    DbLease lease = app.client().db();
    const qmk_doctypes_statement list = qmk_doctypes_list(lease.dialect(), job->GetGuid(), filter_code, search_text);
    totals = qmk_doctypes_read(lease, list, kShownTypes, [&](const qmk_doctypes_row& type) {
      // The id is stored under the current number before AddRow receives it and the counter moves
      // on. Map and table must stay in step, because deletion finds the ticked types by row
      // number.
      row_types[row] = type.id;
      AddRow(row++, type);
    });
  } catch (const std::exception& error) {
    app.ReportDbError("qmk_jobcfg_doctypes::PopulateDocumentTypes", "qmv_jobtypes", error.what());
    // Leaves without a totals row, since the counts were not obtained.
    return;
  }
  // After the read, `row` is the first free one: three types fill rows 1 to 3 and the totals go to
  // row 4.
  AddTotals(row, totals.records, totals.uses);
}

void qmk_jobcfg_doctypes::AddRow(int row, const qmk_doctypes_row& values) {
  // The handlers below take a copy of id and name, because `values` is only a reference handed
  // over for this call while the buttons are clicked much later.
  const RowType type{values.id, values.name};
  auto text = [&](int column, const std::string& value) { table->elementAt(row, column)->addNew<webui::WText>(value); };
  table->elementAt(row, 0)->addNew<webui::WCheckBox>();
  webui::WTableCell* name_cell = table->elementAt(row, 1);
  name_cell->addStyleClass("qmk-row-buttons");
  auto* zoom = name_cell->addNew<webui::WPushButton>();
  zoom->setIcon(webui::WLink("qmv/icons_o/16x16/zoom_in.png"));
  zoom->setToolTip(qmk_doctypes_loc("Ver"));
  zoom->clicked().connect([this, type] { ViewType(type); });
  // Plain format shows a name holding characters such as '<' literally. The icon button and the
  // name open the same viewer.
  auto* link = name_cell->addNew<webui::WAnchor>(webui::WLink("#"), type.name, webui::TextFormat::Plain);
  link->clicked().connect([this, type] { ViewType(type); });
  text(2, values.version);
  auto* activity = table->elementAt(row, 3)->addNew<webui::WPushButton>();
  activity->setIcon(webui::WLink("qmv/icons_o/16x16/information.png"));
  activity->setToolTip(qmk_doctypes_loc("Ver log de actividad del tipo de documento"));
  activity->clicked().connect([this, type] { ViewTypeLog(type); });
  AddStateButtons(*table->elementAt(row, 4), type, values.status);
  text(5, values.uses);
  text(6, values.created);
  text(7, values.updated);
  AddLockButtons(*table->elementAt(row, 8), type, values.lock);
  text(9, values.parent);
  text(10, values.detectable);
  text(11, values.editor);
}

// Adds the three buttons in table order and marks the one whose word equals the stored state; an
// unknown state leaves all three unmarked. Each handler carries its position, 0 to 2, which
// MarkState later compares with the buttons' order in the cell. Another push button placed in this
// cell ahead of them would shift the mark.
void qmk_jobcfg_doctypes::AddStateButtons(webui::WTableCell& cell, const RowType& type, const std::string& state) {
  struct StateButton {
    const char* icon;
    const char* tooltip;
    const char* state;
  };
  static constexpr StateButton kButtons[] = {
      {"qmv/icons_o/16x16/checks.png", "Fijar estado a configurado", "configured"},
      {"qmv/icons_o/16x16/pencil.png", "Fijar estado a NO configurado", "toconfigure"},
      {"qmv/icons_o/16x16/signal_flag.png", "Fijar estado a revisar", "toreview"}};
  cell.addStyleClass("qmk-row-buttons");
  int index = 0;
  for (const StateButton& spec : kButtons) {
    auto* button = cell.addNew<webui::WPushButton>();
    button->setIcon(webui::WLink(spec.icon));
    button->setToolTip(qmk_doctypes_loc(spec.tooltip));
    if (state == spec.state) button->addStyleClass("btn-success");
    webui::WTableCell* at = &cell;
    button->clicked().connect(
        [this, at, type, index, word = std::string(spec.state)] { SetState(at, type, word, index); });
    ++index;
  }
}

void qmk_jobcfg_doctypes::AddLockButtons(webui::WTableCell& cell, const RowType& type, const std::string& lock) {
  cell.addStyleClass("qmk-row-buttons");
  auto* unlock = cell.addNew<webui::WPushButton>();
  unlock->setIcon(webui::WLink("qmv/icons_o/16x16/lock_open.png"));
  unlock->setToolTip(qmk_doctypes_loc("Edición terminada"));
  auto* locked = cell.addNew<webui::WPushButton>();
  locked->setIcon(webui::WLink("qmv/icons_o/16x16/lock.png"));
  locked->setToolTip(qmk_doctypes_loc("Bloqueado para edición"));
  (lock == "checkin" ? unlock : locked)->addStyleClass("btn-success");
  unlock->clicked().connect([this, unlock, locked, type] { CheckIn(unlock, locked, type); });
  // This button changes nothing and only explains that a lock can't be set here; its mark moves
  // through CheckIn.
  locked->clicked().connect([] {
    webui::WMessageBox::show(qmk_doctypes_loc("Atención"),
                             qmk_doctypes_loc("No se puede bloquear para edición desde aquí."),
                             webui::StandardButton::Ok);
  });
}

// The row must be the one right after the last type, as LastTypeRow counts on it. Both texts are
// filled piece by piece, so a translation may place its marks in another order.
void qmk_jobcfg_doctypes::AddTotals(int row, int records, long long uses) {
  std::string partial;
  // 350 records give "Total tipos: 350 (Vista parcial, mostrando 200 primeros)"; exactly 200 give
  // "Total tipos: 200". The notice gets its own number before it is inserted, and an empty notice
  // still removes the "%s" from the text.
  if (records > kShownTypes)
    partial =
        " " + Replaced(qmk_doctypes_loc("(Vista parcial, mostrando %d primeros)"), "%d", std::to_string(kShownTypes));
  const std::string total =
      Replaced(Replaced(qmk_doctypes_loc("Total tipos: %d%s"), "%d", std::to_string(records)), "%s", partial);
  table->elementAt(row, 1)->addNew<webui::WText>(total)->setObjectName("doctypes_total");
  table->elementAt(row, 4)
      ->addNew<webui::WText>(Replaced(qmk_doctypes_loc("Usos: %d"), "%d", std::to_string(uses)))
      ->setObjectName("doctypes_uses");
}
