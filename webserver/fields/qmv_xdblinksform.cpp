/*
 * Fills one table widget again for each document: create_view builds the toolbar and the table
 * once, and set_current clears the table, looks up the outside record and draws it or a message.
 * The entries of rows_ stand in the same order as the table rows, so focused_row can index them
 * when text selected on the page arrives. An OutsideDbError raised during the lookup ends as text
 * in the table. The view has to be created first, because later calls use the table and the
 * buttons without a null check.
 */
#include "qmv_xdblinksform.h"

#include "qmv_xdblink.h"
#include "qmv_xdblink_records.h"
#include "qmv_xdblinksform_text.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/db/OutsideDb.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_lists.h>
#include <core/log/CNFLogAv.h>

#include <webui/WAnchor.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WFont.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";
constexpr int kWidth = 380;

// The toolbar takes ownership of the button; the raw pointer returned is kept so that ShowButtons
// can reach it later. The button starts hidden because no record is on screen yet, and the
// negative tab index keeps it out of the keyboard's tab order.
webui::WPushButton* AddToolButton(webui::WToolBar* bar, const std::string& text, const std::string& icon,
                                  const std::string& name) {
  auto button = std::make_unique<webui::WPushButton>(text);
  button->setIcon(webui::WLink(icon));
  button->setObjectName(name);
  button->setTabIndex(-1);
  button->hide();
  return bar->addButton(std::move(button));
}

void NoSpacing(webui::WTableCell* cell) {
  cell->setMargin(webui::WLength(0));
  cell->addStyleClass("p-0");
}

}  // namespace

qmv_xdblinksform::qmv_xdblinksform() = default;

qmv_xdblinksform::~qmv_xdblinksform() = default;

// Falls back to the untranslated text when the thread has no application instance, so callers
// always get something to show.
std::string qmv_xdblinksform::Loc(const std::string& text) const {
  qmk_app* app = qmk_app::instance();
  return app ? qmk_loc(*app, text) : text;
}

// Sets modify_button, delete_button and table as a side effect. Ownership goes out with the
// returned view, so these members are valid only as long as that view lives.
std::unique_ptr<webui::WContainerWidget> qmv_xdblinksform::create_view() {
  CNFLogAv log(kProgram, "qmv_xdblinksform::create_view");
  auto view = std::make_unique<webui::WContainerWidget>();
  view->setObjectName("qmv_xdblinksform");
  auto* bar = view->addNew<webui::WToolBar>();
  bar->setInline(false);
  bar->setMargin(webui::WLength(2), webui::Side::Bottom);
  modify_button = AddToolButton(bar, Loc("Modificar"), "qmv/icons_o/16x16/pencil.png", "xdb_modify");
  delete_button = AddToolButton(bar, Loc("Borrar"), "qmv/icons_o/16x16/delete.png", "xdb_delete");
  // Both handlers capture this, so the form has to outlive the buttons it connects.
  modify_button->clicked().connect([this] { handle_update(); });
  delete_button->clicked().connect([this] { handle_delete(); });
  table = view->addNew<webui::WTable>();
  table->setObjectName("xdb_table");
  table->setWidth(webui::WLength(kWidth));
  table->addStyleClass("table-bordered");
  table->addStyleClass("table-hover");
  table->addStyleClass("table-condensed");
  return view;
}

// A link without connection or table ends the search with nullopt, while one that merely lacks
// matching fields is passed over. Callers resume with the index after the link they got, which
// walks through several links of the same name.
std::optional<qmv_xdblinksform::OpenedLink> qmv_xdblinksform::OpenLink(C_Varnex_Batch* on_batch,
                                                                       const std::string& link, size_t from,
                                                                       bool (*wanted)(const std::string&)) {
  const C_Varnex_Job& job = *on_batch->GetJob();
  // With a link found at index 2 that has no wanted fields, the next search starts at 3, so no
  // link is looked at twice.
  for (auto found = qmv_xdblink::Find(job, link, from); found;
       found = qmv_xdblink::Find(job, link, found->index() + 1)) {
    if (found->link().connection.empty() || found->link().table.empty()) return std::nullopt;
    if (found->FieldsWhere(wanted).empty()) continue;
    varn_client& client = job.client();
    std::unique_ptr<OutsideDb> db = client.OpenAdoDBConnection(client.GetDBDSN(found->link().connection), "", "");
    if (!db) return std::nullopt;
    // The link is copied into the result because found ends with this call.
    return OpenedLink{*found, std::move(db)};
  }
  return std::nullopt;
}

// Looks up the record for the given document and redraws the table. The result is 1 whether a
// record was found or not. The mutex is held to the end and std::mutex is not recursive, so AddNew
// and DeleteRecord have to call this without holding it.
int qmv_xdblinksform::set_current(const std::string& link, webui::WWidget* view, C_Varnex_Batch* new_batch,
                                  varn_item* document, varn_item* page) {
  CNFLogAv log(kProgram, "qmv_xdblinksform::set_current");
  std::lock_guard<std::mutex> hold(lock);
  // The entries of rows_ point to editors that table->clear() removes below, so they are dropped
  // first, and -1 makes handle_text_selected ignore selections until an editor gets the focus
  // again.
  focused_row = -1;
  rows_.clear();
  link_name = link;
  view_widget = view;
  doc_item = document;
  page_item = page;
  Remember(new_batch, document, page, link);
  std::string error_text;
  std::vector<std::string> key_parts;
  std::string all_keys;
  CdbLookupConfig config;
  bool database_error = false;
  table->clear();
  table->setWidth(webui::WLength(kWidth));
  std::unique_ptr<OutsideDb> db;
  try {
    // Thrown while key_parts is still empty, so the handler below shows the "No hay resultado"
    // text and not a database error. The same holds for a failure in panel.Create.
    if (!batch || !doc_item) throw OutsideDbError("varn", "No document");
    const C_Varnex_Job& job = *batch->GetJob();
    if (!panel.exists() && job.IsXPanelActive(kXdbPanelProgId) == 1) panel.Create(job.GetJobConfigDir());
    // Links without key fields are skipped. The first one that has them settles the outcome, even
    // when its lookup finds no row, because the loop body ends in a break.
    for (auto found = qmv_xdblink::Find(job, link); found; found = qmv_xdblink::Find(job, link, found->index() + 1)) {
      if (found->link().connection.empty()) {
        error_text = "No connection defined";
        break;
      }
      if (found->link().table.empty()) {
        error_text = "No table defined";
        break;
      }
      if (found->key_fields().empty()) continue;
      varn_client& client = job.client();
      db = client.OpenAdoDBConnection(client.GetDBDSN(found->link().connection), "", "");
      if (!db) {
        error_text = "Error connecting to lookup database: " + link;
        break;
      }
      // Read before the lookup, since allow_add is needed when no row comes back.
      config = panel.ConfigOf(link);
      all_keys = found->AllKeysText(*doc_item);
      std::vector<qmv_xdblink_condition> conditions = found->KeyConditions(*doc_item, key_parts);
      // The entity alone selects no record: it is no key of one.
      if (conditions.empty()) throw OutsideDbError("varn", "No key value selects the record");
      qmv_xdblink_records records(*db, *found);
      const std::string& entity = batch->GetBatchEntityID();
      // Added after the check for empty conditions, so the entity can narrow a lookup but cannot
      // replace missing keys. It also joins key_parts and so appears in the message for a missing
      // record.
      if (!found->entity_column().empty() && !entity.empty()) {
        key_parts.push_back(qmv_xdblink_entity_text(entity));
        conditions.push_back(records.EntityCondition(entity));
      }
      if (std::optional<OutsideRow> row = records.Lookup(conditions))
        ShowRecord(row->names, row->values, *found, config);
      break;
    }
  } catch (const OutsideDbError& e) {
    // Once key parts exist, the error itself is shown. Before that the message names the link and
    // its keys: for link "CLIENTES" and no document it reads: No hay resultado para CLIENTES - "".
    if (!key_parts.empty()) {
      ShowDatabaseError(e);
      database_error = true;
    } else {
      error_text = qmv_xdblinksform_format(Loc("No hay resultado para %s") + " - \"%s\"", {link, all_keys});
    }
  }
  // AddRow alone fills rows_, so a non-empty list means that a record was drawn; there is no
  // separate success flag.
  if (!rows_.empty()) {
    ShowButtons(true, config.allow_update, config.allow_delete);
  } else {
    ShowButtons(false, 0, 0);
    // After a database error cell (0, 0) holds the error text, so the message starts in row 1 and
    // the add link lands in row 2. Otherwise they take rows 0 and 1.
    ShowNoRecord(error_text, qmv_xdblink_key_text(key_parts), config.allow_add, database_error ? 1 : 0);
  }
  Activation();
  if (canvas) canvas->SetCursorMode(2);
  // An open connection implies that batch passed the null check at the start of the try block, so
  // it can be used here unchecked.
  if (db) batch->GetJob()->client().CloseAdoDBConnection(db);
  return 1;
}

// Expects at least as many values as names, since both are read with the same index. A column
// without settings of its own takes the default ones.
void qmv_xdblinksform::ShowRecord(const std::vector<std::string>& names, const std::vector<std::string>& values,
                                  const qmv_xdblink& link, const CdbLookupConfig& config) {
  const CdbLinkFieldConf defaults;
  for (size_t r = 0; r < names.size(); ++r) {
    const CdbLinkFieldConf* settings = config.FindField(names[r]);
    AddRow(static_cast<int>(r), names[r], values[r], link, settings ? *settings : defaults);
  }
}

// Row r of the table has to match the position that push_back gives the entry in rows_. ShowRecord
// ensures this by counting from 0 after set_current emptied the list.
void qmv_xdblinksform::AddRow(int r, const std::string& column, const std::string& value, const qmv_xdblink& link,
                              const CdbLinkFieldConf& settings) {
  webui::WTableCell* label_cell = table->elementAt(r, 0);
  // A column "CUSTOMER_NUMBER" is labelled "CUSTOMER_NUM"; the tooltip and the entry in rows_ keep
  // the full name, which UpdateCurrent needs as the column to write.
  auto* label = label_cell->addNew<webui::WText>(column.substr(0, 12), webui::TextFormat::Plain);
  label->setToolTip(column);
  label_cell->setWidth(webui::WLength(100));
  label_cell->addStyleClass("vertical-align: middle;");
  label_cell->setOverflow(webui::Overflow::Hidden);
  webui::WTableCell* editor_cell = table->elementAt(r, 1);
  editor_cell->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  auto* holder = editor_cell->addNew<webui::WContainerWidget>();
  holder->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  webui::WFormWidget* editor = nullptr;
  // A configured list turns the editor into a choice among its items; the aliases that come with
  // them are not used.
  if (!settings.list_name.empty()) {
    auto* list = holder->addNew<webui::WComboBox>();
    std::string shown;
    int more = 0;
    for (const auto& [item, alias] : varn_lists(&batch->GetJob()->client())
                                         .get_list_values(batch->GetJob(), settings.list_name, "", 0, shown, more, 1))
      list->addItem(item);
    list->setCurrentIndex(list->findText(value));
    editor = list;
  } else {
    editor = holder->addNew<webui::WLineEdit>(value);
  }
  editor->setObjectName("xdb_" + column);
  for (webui::WTableCell* cell : {label_cell, editor_cell}) NoSpacing(cell);
  if (!settings.editable || qmv_xdblink_roles::IsLocked(link.RoleOfColumn(column, true))) editor_cell->disable();
  // Hidden columns still get an editor and an entry in rows_, so UpdateCurrent goes through them
  // like the visible ones.
  if (settings.hidden) {
    label_cell->hide();
    editor_cell->hide();
  }
  // The focus decides where text selected on the page goes: r is captured by value and becomes
  // focused_row.
  editor->focussed().connect([this, r, column] {
    if (canvas) canvas->SetZoneToolTarget("", column, "");
    focused_row = r;
  });
  rows_.push_back({column, editor});
}

// Visibility and permission are separate: a record that may not be changed still shows its button,
// but greyed out.
void qmv_xdblinksform::ShowButtons(bool shown, int allow_update, int allow_delete) {
  modify_button->setHidden(!shown);
  delete_button->setHidden(!shown);
  modify_button->setDisabled(!allow_update);
  delete_button->setDisabled(!allow_delete);
}

void qmv_xdblinksform::ShowNoRecord(const std::string& error_text, const std::string& key_text, int allow_add,
                                    int first_row) {
  std::string message = error_text;
  // An error text wins over the generic message. For link "Proveedores" and key text "ID=5" the
  // untranslated result is "No hay resultado para Proveedores(ID=5)"; without a key the
  // parentheses are left out.
  if (message.empty())
    message = key_text.empty()
                  ? qmv_xdblinksform_format(Loc("No hay resultado para %s"), {link_name})
                  : qmv_xdblinksform_format(Loc("No hay resultado para %s") + "(%s)", {link_name, key_text});
  table->setWidth(webui::WLength(kWidth));
  webui::WTableCell* cell = table->elementAt(first_row, 0);
  auto* text = cell->addNew<webui::WText>(message, webui::TextFormat::Plain);
  text->setObjectName("xdb_message");
  text->setWidth(webui::WLength(kWidth));
  cell->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  cell->disable();
  // Adding is offered only when key values were gathered, so a lookup that stopped earlier shows
  // just the message.
  if (key_text.empty()) return;
  webui::WTableCell* link_cell = table->elementAt(first_row + 1, 0);
  auto* add = link_cell->addNew<webui::WAnchor>(
      webui::WLink("#"), Loc(allow_add ? "Haga click aquí para crear uno nuevo" : "No se permite añadir nuevos"),
      webui::TextFormat::Plain);
  add->setObjectName("xdb_add");
  // Returns before the click is connected, so the disabled link has no handler at all.
  if (!allow_add) {
    add->disable();
    add->addStyleClass("text-muted");
    add->setAttributeValue("aria-disabled", "true");
    return;
  }
  // Local copies for the lambda; capturing only this would make it read the members at click time
  // and not the values of this lookup.
  const std::string link = link_name;
  webui::WWidget* view = view_widget;
  C_Varnex_Batch* on_batch = batch;
  varn_item* document = doc_item;
  varn_item* page = page_item;
  add->clicked().connect([this, link, view, on_batch, document, page, key_text] {
    AddNew(link, view, on_batch, document, page, key_text);
  });
}

// Source "DB" and description "timeout" give "Database error: ([DB] timeout)". Arguments are
// inserted verbatim, so a "%s" inside the description is not filled in.
void qmv_xdblinksform::ShowDatabaseError(const OutsideDbError& error) {
  table->clear();
  webui::WTableCell* cell = table->elementAt(0, 0);
  cell->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  auto* text = cell->addNew<webui::WText>(
      Loc("Database error") + qmv_xdblinksform_format(": (%s)", {qmv_xdblinksform_format(
                                                                    "[%s] %s", {error.source(), error.description()})}),
      webui::TextFormat::Plain);
  text->setObjectName("xdb_error");
}

// Replaces the whole value of the focused editor. The bold font marks the change until
// UpdateCurrent resets it, and giving the focus back lets the next selection go to the same
// editor.
void qmv_xdblinksform::handle_text_selected(const std::string& text) {
  CNFLogAv log(kProgram, "qmv_xdblinksform::handle_text_selected");
  if (focused_row < 0 || focused_row >= static_cast<int>(rows_.size())) return;
  webui::WFormWidget* editor = rows_[static_cast<size_t>(focused_row)].editor;
  editor->setValueText(text);
  webui::WFont bold;
  bold.setWeight(webui::FontWeight::Bold);
  editor->decorationStyle().setFont(bold);
  editor->setFocus();
}

// Registers a factory and not an instance, so each call of it makes a separate form with its own
// state.
void RegisterDbLinksForm() {
  qmk_register_dblinks_panel([] { return std::make_unique<qmv_xdblinksform>(); });
}
