// The document table: its fill from the view's query, its pages, the sort strip and the
// header's sort and widths.

#include "qmk_viewdocuments_app.h"

#include "varn_DocList_Model.h"
#include "varn_docview_filter.h"
#include "varn_docview_query.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/varn_dbfs.h>
#include <core/db/varn_ids.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WMenuItem.h>
#include <webui/WMouseEvent.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WScrollEvent.h>
#include <webui/WServer.h>
#include <webui/WSplitButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableView.h>
#include <webui/WText.h>

#include <algorithm>
#include <cstdio>

namespace {

// Turns the view's columns, sort and filters into a table that grows page by page.
// populate_current_view is the way to a refill: it rebuilds headers and sort strip, then, with a
// job open, makes a reader, shows its first page and leaves the count for later. Header clicks and
// sort menus change view_.sort_fields and call it again, so headers, strip and query are built
// from the same vector. Scrolling appends pages through AddOnePage. The reader is shared by
// view_recordset, the model's page source and the waiting count, so each of them can outlast the
// others.
constexpr const char* kProgram = "varn_qmv.exe";
constexpr int kSortColumnWidth = 180;
// Pixels per row, used to turn scroll offsets into row numbers; if the drawn height of a row
// changes, this must change with it or pages are read too early or too late.
constexpr int kRowHeight = 26;

qmk_app& App() { return *qmk_app::instance(); }
std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

}  // namespace

// Gives the model one header per displayed column, then sets alignment and width. The sort mark is
// part of the header text: a label "Lote" sorted with type 1 shows as "Lote(A)", with another type
// as "Lote(D)".
void qmk_viewdocuments_app::ApplyHeaders() {
  std::vector<std::string> headers;
  for (const std::string& dbname : view_.orderview_fields) {
    std::string header = view_.Label(dbname);
    auto sort = std::find_if(view_.sort_fields.begin(), view_.sort_fields.end(),
                             [&](const sort_field& s) { return s.dbname == dbname; });
    if (sort != view_.sort_fields.end()) header += sort->type == 1 ? "(A)" : "(D)";
    headers.push_back(header);
  }
  table_model->Reset(headers);
  for (size_t k = 0; k < view_.orderview_fields.size(); ++k) {
    const view_field* field = view_.Find(view_.orderview_fields[k]);
    // A name the view does not know still keeps its header and its column number, so the columns
    // after it stay in step; it just gets no alignment or width.
    if (!field) continue;
    const int column = static_cast<int>(k);
    table->setColumnAlignment(
        column, varn_docview_is_right_aligned(field->type) ? webui::AlignmentFlag::Right : webui::AlignmentFlag::Left);
    auto width = view_.map_column_sizes.find(column);
    const bool sorted = std::any_of(view_.sort_fields.begin(), view_.sort_fields.end(),
                                    [&](const sort_field& s) { return s.dbname == field->dbname; });
    // A width the user has set wins over the fixed one for sorted columns; a column with neither
    // is left as the table has it.
    if (width != view_.map_column_sizes.end())
      table->setColumnWidth(column, webui::WLength(width->second));
    else if (sorted)
      table->setColumnWidth(column, webui::WLength(kSortColumnWidth));
  }
}

// Gathers what a query needs from the open job, the user's rights and the search boxes; the
// table's fill and the CSV download both use it, so they select by the same conditions. The name
// pattern comes back through regex_filter because the readers take it as an argument of its own.
// Call it with a job open.
varn_docview_query_input qmk_viewdocuments_app::QueryInput(std::string& regex_filter) {
  qmk_app& app = App();
  qmv_user& user = app.user();
  varn_docview_query_input input;
  regex_filter = user.get_param_value("uservar.batches_regex_filter", "");
  // current_job is "table@id": "lotes@17" gives job_table("lotes") here and the id "17" below.
  // Without an '@', find returns npos, npos + 1 wraps to 0, and both parts are the whole string.
  input.job_table = varn_dbfs::job_table(current_job.substr(0, current_job.find('@')));
  input.job_id = varn_canonical_id(current_job.substr(current_job.find('@') + 1));
  input.user_id = varn_canonical_id(user.id());
  input.only_own = user.get_param_value("view_only_own_batches", "0") == "1";
  // The right to view all entities overrides the restriction: with both parameters at "1" the
  // result is false.
  input.only_entities = user.get_param_value("view_only_own_entities", "0") == "1" &&
                        user.get_param_value("view_all_entities", "0") != "1";
  // One context serves both filters, so they are built from the same clock reading, date format
  // and dialect.
  const varn_docview_filter_context context = FilterContext();
  input.def_where = varn_docview_def_filter_where(view_, context);
  input.search_where = varn_docview_search_where(view_, SearchTexts(), context);
  return input;
}

// Rebuilds the whole table from view_ and the search boxes. The viewer's image and the status text
// are cleared first, so nothing from the former fill stays beside the new rows. Without a job it
// stops after the headers and the sort strip, which leaves an empty table with its columns in
// place.
void qmk_viewdocuments_app::populate_current_view() {
  CNFLogAv log(kProgram, "qmk_viewdocuments_app::populate_current_view");
  if (viewer) viewer->SetImage("", nullptr);
  UpdateButtonsState();
  if (status_text) status_text->setText("");
  if (!table) return;
  if (!table_model) table_model = std::make_shared<varn_DocList_Model>();
  ApplyHeaders();
  prepare_sort_toolbar();
  if (table->model() != table_model) table->setModel(table_model);
  view_recordset.reset();
  if (current_job.empty()) return;

  // Saves the texts for the next visit only; the query below reads the boxes themselves through
  // SearchTexts.
  StoreSearchTexts();
  std::string regex_filter;
  varn_docview_query_input input = QueryInput(regex_filter);
  batch_name_filter = regex_filter;
  auto reader = std::make_unique<varn_docview_reader>(view_, std::move(input), batch_name_filter);
  // A pattern that does not compile is logged and the fill goes on, so a mistyped parameter cannot
  // leave the user without a list.
  if (!reader->filter_valid())
    log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
               "qmk_viewdocuments_app: the batch name filter does not compile (" + reader->filter_error() +
                   "); it filters nothing");
  // The reader must be stored before the next calls: PageSource and ShowCountAfterPage both take
  // their copy from view_recordset.
  view_recordset = std::move(reader);
  table_model->ReadFrom(PageSource());
  AddOnePage();
  ShowCountAfterPage();
}

// Puts the count off to a later event, so the first page need not wait for it. Each call takes a
// new number: a count posted as fill 4 finds fill_number_ at 5 once a fifth has come through here,
// and does nothing.
void qmk_viewdocuments_app::ShowCountAfterPage() {
  const int fill = ++fill_number_;
  std::shared_ptr<varn_docview_reader> reader = view_recordset;
  // The reader is captured by value, so the count still has it if view_recordset is reset in the
  // meantime.
  auto show = bindSafe([this, fill, reader] {
    if (fill == fill_number_) ShowCount(*reader);
  });
  webui::WServer* server = webui::WServer::instance();
  // With no server to post to, the count runs at once.
  if (!server) return show();
  server->post(App().sessionId(), show);
  App().addCommand({"sync"});  // the page asks again at once; the count rides on that answer
}

// Counts with the reader's own conditions and writes, for example, "1234 Documentos encontrados"
// in the user's language. A failure goes to the status texts and the log and is not passed on, so
// the rows already shown stay usable.
void qmk_viewdocuments_app::ShowCount(const varn_docview_reader& reader) {
  qmk_app& app = App();
  long long count = 0;
  try {
    count = reader.Count(app.client());
  } catch (const std::exception& e) {
    char text[512];
    // snprintf cuts a long database message to fit the 512 bytes, ending zero included.
    std::snprintf(text, sizeof text, "db_sync_batch::error::Source: %s - Description: %s\n", "database", e.what());
    app.AddStatusText(text, 0, 0);
    CNFLogAv(kProgram, "qmk_viewdocuments_app::ShowCount").syslog(__FILE__, __LINE__, CNFLogAv::kInformation, text);
    return;
  }
  char line[64];
  std::snprintf(line, sizeof line, "%lld ", count);
  if (status_text) status_text->setText(line + Loc("Documentos encontrados"));
}

// Wraps the reader as the function the model calls for its rows: it reads up to limit records
// after a position, formats them and returns them with the last position and the end mark. The
// client is fetched at each call, not captured.
varn_DocList_Model::Window::Source qmk_viewdocuments_app::PageSource() {
  // The source keeps the fill's reader: the list reads dropped pages again from it while the
  // screen has moved on (a field update drops the screen's reader before it fills again).
  std::shared_ptr<varn_docview_reader> reader = view_recordset;
  return [this, reader](const std::optional<varn_docview_position>& after, int limit) {
    varn_docview_read read = reader->Read(App().client(), after, limit);
    varn_DocList_Model::Window::Page page;
    page.rows = FormatRows(read.records);
    page.last = std::move(read.last);
    page.at_end = read.at_end;
    return page;
  };
}

// Formats records by position: values[k] takes the name and type of the k-th displayed column. A
// record must therefore hold no more values than the view has columns, and the reader and view_
// must agree on their order.
std::vector<varn_DocList_Row> qmk_viewdocuments_app::FormatRows(const std::vector<varn_docview_record>& records) const {
  qmk_app& app = App();
  varn_DocList_Format format;
  format.list_icons = &user_list_icons;
  format.batch_icon = &qmk_app::Get_BatchStatusIcon;
  format.doc_icon = &qmk_app::Get_DocumentStatusIcon;
  format.doc_tooltip = [&app](const std::string& state) { return app.Get_DocumentStatusTooltip(state); };
  std::vector<std::string> names;
  std::vector<int> types;
  for (const std::string& dbname : view_.orderview_fields) {
    const view_field* field = view_.Find(dbname);
    names.push_back(varn_docview_result_name(dbname));
    // An unknown field gets type 202 instead of being skipped, which keeps types and names the
    // same length.
    types.push_back(field ? field->db_type : 202);
  }
  std::vector<varn_DocList_Row> rows;
  rows.reserve(records.size());
  for (const varn_docview_record& record : records) {
    varn_DocList_Row row;
    row.doc_id = record.doc_id;
    for (size_t k = 0; k < record.values.size(); ++k)
      row.cells.push_back(format.Cell(names[k], types[k], record.values[k]));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Reads the next page and returns 1 while there may be more, 0 at the end or without a model. A
// failed read is logged and also returns 1, since the end has not been reached.
int qmk_viewdocuments_app::AddOnePage() {
  if (!table_model || !table_model->more()) return 0;
  const int first = table_model->rowCount();
  try {
    table_model->ReadNext();
  } catch (const std::exception& e) {
    CNFLogAv log(kProgram, "qmk_viewdocuments_app::AddOnePage");
    log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
               std::string("db_sync_batch::error::Source: database - Description: ") + e.what());
    return 1;  // scrolling tries again
  }
  std::vector<int> selected;
  // Looks for the current document among the new rows only, from first onwards, as earlier pages
  // were searched when they came in. It may turn up several times; every match is selected.
  if (!current_docid.empty())
    for (int row = first; row < table_model->rowCount(); ++row)
      if (varn_compare_ids(table_model->DocId(row), current_docid)) selected.push_back(row);
  // The selection is touched only when the page holds the current document, so scrolling through
  // other pages leaves the user's own choice alone.
  if (!selected.empty()) {
    table->clearSelection();
    for (int row : selected) table->select(table_model->index(row, 0));
    table->scrollTo(table_model->index(selected.back(), 0), webui::ScrollHint::EnsureVisible);
  }
  return table_model->more() ? 1 : 0;
}

void qmk_viewdocuments_app::handle_table_scrolled(const webui::WScrollEvent& event) {
  if (!table_model) return;
  const int first = event.scrollY() / kRowHeight;
  const int visible = event.viewportHeight() / kRowHeight;
  // Keeps about one screen of rows in reserve. With a viewport of 520 pixels (20 rows) scrolled to
  // 1040 (row 40), a page is read while fewer than 40 + 2 * 20 = 80 rows are loaded. One event
  // reads at most one page.
  if (table_model->rowCount() < first + 2 * visible) AddOnePage();
}

// Offers the displayed columns that are not yet sorted, so a column cannot enter the sort twice
// through these menus. What a choice does is up to the caller: replace one sort column or append a
// new one.
void qmk_viewdocuments_app::FillColumnEntries(webui::WPopupMenu& menu,
                                              const std::function<void(const std::string&)>& chosen) {
  for (const std::string& dbname : view_.orderview_fields) {
    if (std::any_of(view_.sort_fields.begin(), view_.sort_fields.end(),
                    [&](const sort_field& s) { return s.dbname == dbname; }))
      continue;
    webui::WMenuItem* item = menu.addItem("qmv/icons_o/16X16/sort_ascending.png", view_.Label(dbname));
    item->setObjectName("docs_sort_column");
    // The name and the callback are copied into the handler, which runs long after this loop and
    // its references have ended.
    item->triggered().connect(bindSafe([chosen, dbname](webui::WMenuItem*) { chosen(dbname); }));
  }
}

// Adds a split button to the single cell of the sort strip, which then owns it; the pointer
// returned is for the caller to set the menu. sort_table must exist.
webui::WSplitButton* qmk_viewdocuments_app::AddSortButton(const std::string& label, const std::string& icon,
                                                          const std::string& name) {
  auto button = std::make_unique<webui::WSplitButton>(label);
  button->setObjectName(name);
  button->actionButton()->setIcon(webui::WLink(icon));
  button->actionButton()->addStyleClass("btn-secondary btn-sm");
  button->dropDownButton()->addStyleClass("btn-secondary btn-sm");
  webui::WSplitButton* raw = sort_table->elementAt(0, 0)->addWidget(std::move(button));
  // The main part opens the same menu as the arrow. The menu is looked up at the click because
  // callers attach it after this method returns.
  raw->actionButton()->clicked().connect([raw] {
    if (raw->menu()) raw->menu()->popup(raw);
  });
  return raw;
}

// Rebuilds the strip from view_.sort_fields: a button per sort column in order of priority, the
// add button, then the field buttons. It runs at each refill because the menus hold positions in
// that vector, and those shift when a column is removed.
void qmk_viewdocuments_app::prepare_sort_toolbar() {
  if (!sort_table) return;
  sort_table->clear();
  for (size_t i = 0; i < view_.sort_fields.size(); ++i) {
    const sort_field sort = view_.sort_fields[i];
    webui::WSplitButton* button =
        AddSortButton(view_.Label(sort.dbname),
                      sort.type == 1 ? "qmv/icons_o/16x16/sort_ascending.png" : "qmv/icons_o/16x16/sort_descending.png",
                      "docs_sort_" + std::to_string(i));
    auto menu = std::make_unique<webui::WPopupMenu>();
    auto act = [this, i](const char* text, const char* icon, std::function<void(sort_field&)> change) {
      return std::make_pair(std::string(text), std::make_pair(std::string(icon), change));
    };
    for (const auto& [text, what] :
         {act("Ascendente", "qmv/icons_o/16X16/sort_ascending.png", [](sort_field& s) { s.type = 1; }),
          act("Descendente", "qmv/icons_o/16X16/sort_descending.png", [](sort_field& s) { s.type = 2; })}) {
      auto change = what.second;
      menu->addItem(what.first, Loc(text))->triggered().connect(bindSafe([this, i, change](webui::WMenuItem*) {
        // The position is checked again at the click, as the vector may have become shorter since
        // the menu was built.
        if (i < view_.sort_fields.size()) change(view_.sort_fields[i]);
        populate_current_view();
      }));
    }
    menu->addItem("qmv/icons_o/16X16/delete.png", Loc("Quitar"))
        ->triggered()
        .connect(bindSafe([this, i](webui::WMenuItem*) {
          if (i < view_.sort_fields.size()) view_.sort_fields.erase(view_.sort_fields.begin() + static_cast<long>(i));
          populate_current_view();
        }));
    menu->addSeparator();
    // Replaces the column but keeps its place and direction: with A ascending and B descending,
    // choosing C on the second button gives A ascending, C descending.
    FillColumnEntries(*menu, [this, i](const std::string& dbname) {
      if (i < view_.sort_fields.size()) view_.sort_fields[i].dbname = dbname;
      populate_current_view();
    });
    button->setMenu(std::move(menu));
  }
  webui::WSplitButton* add = AddSortButton("", "qmv/icons_o/16X16/add.png", "docs_sort_add");
  auto menu = std::make_unique<webui::WPopupMenu>();
  menu->addItem("qmv/icons_o/16X16/delete.png", Loc("Quitar orden"))
      ->triggered()
      .connect(bindSafe([this](webui::WMenuItem*) {
        view_.sort_fields.clear();
        populate_current_view();
      }));
  menu->addSeparator();
  // A new column goes last, ascending, so it only orders rows that the columns before it leave
  // equal.
  FillColumnEntries(*menu, [this](const std::string& dbname) {
    view_.sort_fields.push_back({dbname, 1});
    populate_current_view();
  });
  add->setMenu(std::move(menu));
  AddFieldButtons();
}

// Adds a button for each displayed, searchable field whose flags include "allowsedit"; its menu
// writes a list value into the selected documents.
void qmk_viewdocuments_app::AddFieldButtons() {
  for (const std::string& dbname : view_.orderview_fields) {
    const view_field* field = view_.Find(dbname);
    if (!field || !field->combo_search || field->flags.empty()) continue;
    const std::vector<std::string> items = varn_docview_flag_items(field->flags);
    if (std::find(items.begin(), items.end(), "allowsedit") == items.end()) continue;
    webui::WSplitButton* button = AddSortButton(field->viewname, "qmv/icons_o/16x16/pencil.png", "docs_field_button");
    auto menu = std::make_unique<webui::WPopupMenu>();
    const std::string list_name = varn_docview_user_list(field->flags);
    // Picks the table for the writes: 1 means qmv_doc_status, 0 the job's own table, as
    // UserFieldTable reads it.
    const int in_doc_status = std::find(items.begin(), items.end(), "qmv_doc_status") != items.end() ? 1 : 0;
    const std::string column = dbname;
    auto list = user_lists.find(list_name);
    // If the list is not loaded, the button still appears, with an empty menu.
    if (list != user_lists.end()) {
      if (IsAdministrator()) {
        webui::WMenuItem* upkeep = menu->addItem("qmv/icons_o/16x16/pencil.png", Loc("Mantenimiento"));
        upkeep->setObjectName("docs_list_upkeep");
        upkeep->triggered().connect(bindSafe([this, list_name, column, in_doc_status](webui::WMenuItem*) {
          dlg_list_manteinance(list_name, column, in_doc_status);
          // The refill follows the dialog because a rename made there also changes the documents
          // on show.
          populate_current_view();
        }));
        menu->addSeparator();
      }
      for (const auto& [value, icon] : list->second) {
        webui::WMenuItem* item = menu->addItem(icon.empty() ? "" : "qmv/icons_o/16x16/" + icon, value);
        item->setObjectName("docs_list_value");
        const std::string chosen = value;
        item->triggered().connect(bindSafe([this, column, chosen, in_doc_status](webui::WMenuItem*) {
          set_user_field_for_selection(column, chosen, in_doc_status);
        }));
      }
    }
    button->setMenu(std::move(menu));
  }
}

// A click on a sorted column flips its direction and leaves the others as they are, with or
// without a key held. A click on an unsorted column replaces the whole sort, or extends it with
// Control or Shift: from A, B a plain click on C gives C alone, with Control A, B, C.
void qmk_viewdocuments_app::Handle_ColumnHeaderClicked(int column, const webui::WMouseEvent& mouse) {
  if (column < 0 || column >= static_cast<int>(view_.orderview_fields.size())) return;
  const std::string dbname = view_.orderview_fields[static_cast<size_t>(column)];
  auto sort = std::find_if(view_.sort_fields.begin(), view_.sort_fields.end(),
                           [&](const sort_field& s) { return s.dbname == dbname; });
  const int held = mouse.modifiers();
  const bool adds = (held & static_cast<int>(webui::KeyboardModifier::Control)) ||
                    (held & static_cast<int>(webui::KeyboardModifier::Shift));
  if (sort != view_.sort_fields.end()) {
    sort->type = sort->type == 1 ? 2 : 1;
  } else {
    if (!adds) view_.sort_fields.clear();
    view_.sort_fields.push_back({dbname, 1});
  }
  populate_current_view();
}

void qmk_viewdocuments_app::Handle_ColumnResized(int column, const webui::WLength& width) {
  // Widths are kept by column position, not by field name, and ApplyHeaders puts them back at the
  // next refill. Fractions are cut off: 120.7 becomes 120.
  view_.map_column_sizes[column] = static_cast<int>(width.toPixels(16));
}
