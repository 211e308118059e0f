/*
 * Fills a side panel with the tags of a job's index fields for the document on screen, seen by
 * master key, by document type or globally. The scope buttons set view_mode and the filter box
 * sets filter_text; both then go through Rebuild into set_current, which clears the table and
 * builds it again from the top. The builders pass a row number along, each taking the next free
 * row and returning the one after its own. They also note in row_fields which field a tag row
 * belongs to, and FinalPass and ToggleSection use that map to show or hide rows. create_view has
 * to run before set_current can fill anything.
 */
#include "qmk_itag_panel.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_label_pattern.h>
#include <core/client/varn_patterns_man.h>
#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_masterkey_params.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/HtmlEscape.h>
#include <webui/WAnchor.h>
#include <webui/WContainerWidget.h>
#include <webui/WImage.h>
#include <webui/WKeyEvent.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <common/TextUtils.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kModule = "varn_qmv.exe";
// Limit of tag rows for one plain field. With 41 passing records all are listed; a 42nd becomes a
// "..." row and ends the list.
constexpr int kMostRows = 41;

webui::WLength Percent(double value) { return webui::WLength(value, webui::LengthUnit::Percentage); }

std::unique_ptr<webui::WPushButton> ScopeButton(const std::string& icon, const std::string& tip,
                                                const std::string& name) {
  auto button = std::make_unique<webui::WPushButton>();
  button->setIcon(webui::WLink(icon));
  button->setToolTip(tip);
  button->setObjectName(name);
  return button;
}

std::string Image(const char* name) { return std::string("<img src='qmv/icons_o/16x16/") + name + ".png'/>"; }

// A text with %s placeholders filled in order.
std::string Format(std::string text, std::initializer_list<std::string> values) {
  // Each value replaces the first %s still in the text: "%s=\"%s\"" with {"Customer", "17"} gives
  // Customer="17". Values beyond the last placeholder are dropped, and placeholders without a
  // value stay as they are.
  for (const std::string& value : values) {
    const size_t at = text.find("%s");
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
  }
  return text;
}

// Used on both sides when PatternRow compares a tag's label with the label found for the document.
// The filter does not use it: there only case is ignored, not accents.
std::string Folded(const std::string& text) { return ToLowerAscii(FoldAccents(text)); }

}  // namespace

qmk_itag_panel::qmk_itag_panel() : qmk_side_panel("qmk_itag_panel") {
  CNFLogAv log(kModule, "qmk_itag_panel::qmk_itag_panel", 0);
  filter_timer = std::make_unique<webui::WTimer>();
  // The wait counts from the last key, as Handle_SearchBoxEdited restarts the timer on each one.
  // Typing five letters quickly therefore costs one rebuild, a second after the fifth.
  filter_timer->setInterval(std::chrono::milliseconds(1000));
  filter_timer->timeout().connect([this](const webui::WMouseEvent&) { ApplyFilter(); });
}

qmk_itag_panel::~qmk_itag_panel() {
  CNFLogAv log(kModule, "qmk_itag_panel::~qmk_itag_panel", 0);
  // The timer's handler captures this, so it is stopped and destroyed before the rest of the panel
  // goes away.
  filter_timer->stop();
  filter_timer.reset();
}

std::string qmk_itag_panel::Loc(const std::string& text) const { return qmk_loc(*qmk_app::instance(), text); }

// The returned view owns the whole widget tree. The button, filter and table members are plain
// pointers into it, so they are valid only as long as the view lives.
std::unique_ptr<webui::WContainerWidget> qmk_itag_panel::create_view() {
  CNFLogAv log(kModule, "qmk_itag_panel::create_view", 0);
  auto view = std::make_unique<webui::WContainerWidget>();
  view->setObjectName("qmk_itag_panel");
  view->setWidth(webui::WLength(380));
  auto* layout = view->setLayout(std::make_unique<webui::WVBoxLayout>());
  layout->setContentsMargins(0, 0, 0, 0);
  auto toolbar = std::make_unique<webui::WToolBar>();
  toolbar->setMargin(webui::WLength(2), webui::Side::Bottom);
  btn_view_master =
      toolbar->addButton(ScopeButton("qmv/icons_o/16x16/user.png", Loc("Ver por clave maestra"), "itag_view_master"));
  btn_view_doctype = toolbar->addButton(
      ScopeButton("qmv/icons_o/16x16/form.png", Loc("Ver por tipo de documento"), "itag_view_doctype"));
  btn_view_global =
      toolbar->addButton(ScopeButton("qmv/icons_o/16x16/upload.png", Loc("Ver globales"), "itag_view_global"));
  btn_view_master->clicked().connect([this] { handle_viewmaster(); });
  btn_view_doctype->clicked().connect([this] { handle_viewdoctype(); });
  btn_view_global->clicked().connect([this] { handle_viewglobal(); });
  layout->addWidget(std::move(toolbar));
  auto filter = std::make_unique<webui::WLineEdit>();
  filter->setWidth(webui::WLength(140));
  filter->setPlaceholderText(Loc("Escriba filtro..."));
  filter->setObjectName("itag_filter");
  filter->keyWentUp().connect([this](const webui::WKeyEvent& event) { Handle_SearchBoxEdited(event); });
  filter_edit = layout->addWidget(std::move(filter));
  auto scroll = std::make_unique<webui::WScrollArea>();
  scroll->setHorizontalScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOff);
  scroll->setVerticalScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOn);
  auto table = std::make_unique<webui::WTable>();
  table->setWidth(webui::WLength(380));
  table->setStyleClass("table form-inline table-hover table-condensed");
  table->setObjectName("itag_table");
  // Taken before the move below, which leaves the unique_ptr empty and hands the table to the
  // scroll area.
  tag_table = table.get();
  scroll->setWidget(std::move(table));
  layout->addWidget(std::move(scroll), 1);
  return view;
}

void qmk_itag_panel::handle_viewmaster() {
  CNFLogAv log(kModule, "qmk_itag_panel::handle_viewmaster", 0);
  // 0 stands for the master key, 1 for the document type and 2 for global tags. The value decides
  // which records are loaded, which rows start hidden and who gets a delete button.
  view_mode = 0;
  Rebuild();
}

void qmk_itag_panel::handle_viewdoctype() {
  CNFLogAv log(kModule, "qmk_itag_panel::handle_viewdoctype", 0);
  view_mode = 1;
  Rebuild();
}

void qmk_itag_panel::handle_viewglobal() {
  CNFLogAv log(kModule, "qmk_itag_panel::handle_viewglobal", 0);
  view_mode = 2;
  Rebuild();
}

void qmk_itag_panel::Handle_SearchBoxEdited(const webui::WKeyEvent&) {
  CNFLogAv log(kModule, "qmk_itag_panel::Handle_SearchBoxEdited", 0);
  filter_timer->stop();
  filter_timer->start();
}

// filter_text is kept in lower case, and Passes relies on that, since it lowers only the record's
// side. Keys that leave the text unchanged, such as the arrows, or that change only its case end
// here without a rebuild.
void qmk_itag_panel::ApplyFilter() {
  filter_timer->stop();
  const std::string typed = ToLowerAscii(filter_edit->text());
  if (typed == filter_text) return;
  filter_text = typed;
  Rebuild();
}

// Runs set_current again with the context it was last given. It must not be called while lock_ is
// held: a std::mutex is not recursive, and set_current takes it.
void qmk_itag_panel::Rebuild() { set_current(workspace, current_field, batch, document, page); }

// Returns 0, with the table left untouched, when there is no batch, document, job or table yet. It
// returns 1 once a heading is shown, even if the document has no master key or type to list tags
// for.
int qmk_itag_panel::set_current(qmk_indexview_app* owner, const std::string& focused, C_Varnex_Batch* new_batch,
                                varn_item* new_document, varn_item* new_page) {
  std::lock_guard<std::mutex> guard(lock_);
  CNFLogAv log(kModule, "qmk_itag_panel::set_current", 0);
  workspace = owner;
  current_field = focused;
  // Comes before the test below, because from there on the code reads the members batch, document
  // and page and not the parameters.
  Remember(new_batch, new_document, new_page, focused);
  if (!batch || !document || !tag_table || !batch->GetJob()) return 0;
  // The highlight is taken off all three buttons here; Header puts it back on the one in use.
  for (webui::WPushButton* button : {btn_view_master, btn_view_doctype, btn_view_global})
    button->removeStyleClass("btn-info");
  // Only the value that the current view needs is read, and the other stays empty. In the global
  // view both are empty.
  const std::string key = view_mode == 0 ? batch->GetDocMasterKey(document, 0) : "";
  const std::string type_id = view_mode == 1 ? document->get_FieldValue("shared_type_id", "") : "";
  const std::string header = Header(key, type_id);
  tag_table->clear();
  tag_table->elementAt(0, 0)->addNew<webui::WText>(header, webui::TextFormat::Plain)->setObjectName("itag_header");
  tag_table->rowAt(0)->setStyleClass("info");
  // The next free row. Row 0 holds the heading, so the fields start at row 1, or at row 2 when the
  // document has a language.
  int row = 1;
  const std::string language = document->get_FieldValue("sys_lang_name1", "");
  if (!language.empty()) {
    tag_table->elementAt(row, 0)->addNew<webui::WText>(language, webui::TextFormat::Plain);
    tag_table->rowAt(row++)->setStyleClass("info centered");
  }
  // Without the key or type that the view depends on, the panel shows just the heading and the
  // language.
  if ((view_mode == 0 && key.empty()) || (view_mode == 1 && type_id.empty())) return 1;
  // The table has been cleared, so the row numbers noted by the last build no longer apply.
  row_fields.clear();
  C_Varnex_Job& job = *batch->GetJob();
  std::string key_label;
  for (int i = 0; i < job.GetUserFieldCount(); ++i) {
    const varn_user_field_info& field = *job.GetUserField(i);
    const bool key_field =
        std::find(job.itag_fields.begin(), job.itag_fields.end(), field.GetName()) != job.itag_fields.end();
    // In the global view a key field is treated like any other and is listed if it has a pattern
    // list. In the other two views its display name is kept as key_label for the tooltips of the
    // plain fields that follow it in the job's order.
    if (view_mode != 2 && key_field) {
      key_label = field.GetDisplayName();
      row = BuildKeyField(row, field);
    } else if (!C_Varnex_Job::PatternListOf(field).empty()) {
      row = BuildPlainField(row, field, key, type_id, key_label);
    }
  }
  if (view_mode != 2) row = BuildIgnoredKeys(row, type_id);
  // Has to come last, as it goes through the row_fields entries that the builders above have made.
  FinalPass();
  return 1;
}

// Besides returning the heading it highlights the button of the current view, so it must run after
// set_current has cleared the old highlight. With title "Customer" and key "17" the heading is
// "I-Tags (Customer=17)". In the type view a document without type returns early, and no button is
// lit.
std::string qmk_itag_panel::Header(const std::string& key, const std::string& type_id) {
  C_Varnex_Job& job = *batch->GetJob();
  if (view_mode == 0) {
    btn_view_master->addStyleClass("btn-info");
    const std::string title = job.GetMasterKeysTitle();
    return key.empty() ? "I-Tags (" + title + ", " + Loc("valor sin definir") + ")"
                       : "I-Tags (" + title + "=" + key + ")";
  }
  if (view_mode == 1) {
    if (type_id.empty()) return "I-Tags " + Loc("(Tipo de documento no definido)");
    btn_view_doctype->addStyleClass("btn-info");
    return "I-Tags (DocType=" + C_Varnex_Shared_Type::GetTypeName(job, type_id) + ")";
  }
  btn_view_global->addStyleClass("btn-info");
  return Loc("I-Tags globales");
}

// The count is the number of records loaded, before the filter and the row limit, so it can be
// higher than the number of rows below. The heading is not entered in row_fields, which keeps it
// visible when its section is folded.
int qmk_itag_panel::SectionHeader(int row, const varn_user_field_info& field, int count) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, " (%d)", count);
  const std::string name = field.GetName();
  webui::WTableCell* cell = tag_table->elementAt(row, 0);
  cell->setWidth(Percent(100));
  // The link is XHTML because of the icon, so the display name has to be escaped before it is
  // joined in.
  auto* link = cell->addNew<webui::WAnchor>(
      webui::WLink("#"), Image("navigate_close") + "&nbsp;" + webui::escapeHtml(field.GetDisplayName()) + suffix,
      webui::TextFormat::XHTML);
  link->setWidth(Percent(100));
  link->setObjectName("itag_section_" + name);
  link->clicked().connect([this, name] { ToggleSection(name); });
  return row + 1;
}

// When the query fails or finds nothing, the row comes back unchanged and the field gets no
// heading. A key field that is not a master field gets the heading with its count but no tag rows.
int qmk_itag_panel::BuildKeyField(int row, const varn_user_field_info& field) {
  const std::string table = batch->GetCurrentPatternTable(&field, page);
  varn_patterns_list list;
  varn_patterns_man& patterns = qmk_app::instance()->client().patterns_man();
  if (!patterns.fill_pattern_list(table, list, "", "", batch->GetBatchEntityID(), "", 0, "", "", "", "", "") ||
      list.Count() == 0)
    return row;
  row = SectionHeader(row, field, list.Count());
  if (!batch->GetJob()->IsMasterField(field.GetName())) return row;
  const std::string value = document->get_FieldValue(field.GetName(), "");
  for (const varn_label_pattern& record : list.items) {
    // Only tags whose value is the one the document holds in this field are listed. If the
    // document holds "17", a tag with value "18" counts in the heading but gets no row.
    if (!Passes(record) || record.value != value) continue;
    PatternRow(row++, {field.GetName(), table, record.id, record.pattern, true}, record, true);
  }
  return row;
}

// Unlike BuildKeyField, this writes the heading even when the list is empty; only a failed query
// leaves the field out.
int qmk_itag_panel::BuildPlainField(int row, const varn_user_field_info& field, const std::string& key,
                                    const std::string& type_id, const std::string& key_label) {
  const std::string table = batch->GetCurrentPatternTable(&field, page);
  varn_patterns_list list;
  varn_patterns_man& patterns = qmk_app::instance()->client().patterns_man();
  if (!patterns.fill_pattern_list(table, list, type_id, key, batch->GetBatchEntityID(), "", 0, "", "", "", "", ""))
    return row;
  // Kept because SectionHeader moves row on, while ReadingSwitch adds its icon to the heading's
  // own row.
  const int header = row;
  row = SectionHeader(row, field, list.Count());
  if (!key.empty()) ReadingSwitch(header, field, key, key_label);
  // In the type view the sections start folded, unless a filter is set, when the matches must be
  // visible. In the other views the tags show from the start.
  const bool shown = !filter_text.empty() || view_mode != 1;
  int added = 0;
  for (const varn_label_pattern& record : list.items) {
    // The global view lists only tags tied to neither a type nor a master key, so records that
    // carry one of them are passed over.
    if (view_mode == 2 && (!record.type_id.empty() || !record.masterkey.empty())) continue;
    if (!Passes(record)) continue;
    // Tested after the filter, so only records that would get a row count towards the limit. The
    // "..." row is entered in row_fields too, and so follows the section when it is shown or
    // hidden.
    if (added == kMostRows) {
      tag_table->elementAt(row, 0)->addNew<webui::WText>("&nbsp;&nbsp;&nbsp;...", webui::TextFormat::XHTML);
      tag_table->rowAt(row)->setHidden(true);
      row_fields[row++] = field.GetName();
      break;
    }
    PatternRow(row++, {field.GetName(), table, record.id, record.pattern, false}, record, shown);
    ++added;
  }
  return row;
}

// Adds a second link to the section's heading that switches the reading of this field's tags for
// one master key value. BuildPlainField calls it only with a non-empty key.
void qmk_itag_panel::ReadingSwitch(int row, const varn_user_field_info& field, const std::string& key,
                                   const std::string& key_label) {
  C_Varnex_Job& job = *batch->GetJob();
  // The job's GUID and the field name make the entry distinct within the key's parameters: GUID
  // "G" and field "Total" give "G_Total_itag_read_disabled". Only the value "1" means off; a
  // different or empty one leaves reading on.
  const std::string entry = job.GetGuid() + "_" + field.GetName() + "_itag_read_disabled";
  varn_masterkey_params store(qmk_app::instance()->client(), job);
  const bool off = store.get_key_value(key, entry, 0, 1) == "1";
  // Both tooltips are built now, since the click handler needs either one after a switch and the
  // field reference may not be used that late.
  const std::string inactive =
      Format(Loc("Lectura de Zaredor-Udu inactiva para el campo \"%s\" y %s=\"%s\", click para activar"),
             {field.GetDisplayName(), key_label, key});
  const std::string active =
      Format(Loc("Lectura de Zaredor-Udu activa para el campo \"%s\" y %s=\"%s\", click para desactivar"),
             {field.GetDisplayName(), key_label, key});
  auto* link = tag_table->elementAt(row, 0)->addNew<webui::WAnchor>(
      webui::WLink("#"), Image(off ? "sign_forbidden" : "media_play"), webui::TextFormat::XHTML);
  link->setToolTip(off ? inactive : active);
  link->setObjectName("itag_reading_" + field.GetName());
  tag_table->rowAt(row)->addStyleClass("warning");
  tag_table->rowAt(row)->removeStyleClass("success");
  link->clicked().connect(
      [this, link, key, entry, active, inactive] { ToggleReading(link, key, entry, active, inactive); });
}

bool qmk_itag_panel::Passes(const varn_label_pattern& record) const {
  if (filter_text.empty()) return true;
  // Label and value are searched as one text with a space between, so the filter "total 5" finds a
  // tag with label "Total" and value "50".
  return ToLowerAscii(record.pattern + " " + record.value).find(filter_text) != std::string::npos;
}

// Builds one tag row and its links. The handlers copy info, because the record comes from a list
// that is local to the caller and gone before a click. The object names carry the tag's id, which
// tells the rows' controls apart.
void qmk_itag_panel::PatternRow(int row, const RowInfo& info, const varn_label_pattern& record, bool shown) {
  webui::WTableCell* cell = tag_table->elementAt(row, 0);
  webui::WTableRow* table_row = tag_table->rowAt(row);
  // Global tags can be deleted here only by editors; in the other two views each row has the
  // button.
  if (view_mode != 2 || qmk_app::instance()->user().IsEditor()) {
    auto* remove = cell->addNew<webui::WPushButton>();
    remove->setIcon(webui::WLink("qmv/icons_o/16x16/delete.png"));
    remove->setObjectName("itag_delete_" + info.id);
    remove->clicked().connect([this, info] { DeleteTag(info); });
  }
  auto* icon = cell->addNew<webui::WImage>(webui::WLink("qmv/icons_o/16x16/tags.png"));
  if (!info.key_field) {
    icon->setMargin(webui::WLength(15), webui::Side::Left);
    cell->setMargin(webui::WLength(15), webui::Side::Left);
  }
  // Only "0" means switched off; with another value, or none, the tag is shown as active.
  const bool off = record.active == "0";
  auto* toggle = cell->addNew<webui::WAnchor>(webui::WLink("#"), Image(off ? "sign_forbidden" : "media_play"),
                                              webui::TextFormat::XHTML);
  toggle->setToolTip(
      Loc(off ? "Zaredor-Udu inactiva, click para activar" : "Zaredor-Udu activa, click para desactivar"));
  toggle->setObjectName("itag_switch_" + info.id);
  // The colour for on or off is given only to plain fields; rows of key fields keep the plain
  // background here.
  if (!info.key_field) {
    table_row->addStyleClass(off ? "warning" : "success");
    table_row->removeStyleClass(off ? "success" : "warning");
  }
  toggle->clicked().connect([this, toggle, info] { SwitchTag(toggle, info); });
  auto* edit = cell->addNew<webui::WAnchor>(webui::WLink("#"), record.pattern, webui::TextFormat::Plain);
  edit->setToolTip(record.value);
  edit->setObjectName("itag_edit_" + info.id);
  edit->clicked().connect([this, edit, info] { EditTag(edit, info); });
  varn_item* shown_document = document;
  // Marks the tag whose label is the one stored in the document for this field, compared without
  // regard to case or accents.
  if (Folded(record.pattern) == Folded(shown_document->get_FieldValue("sysval_dbLookupField_" + info.field, "")))
    table_row->addStyleClass("success");
  table_row->setHidden(!shown);
  table_row->addStyleClass("right");
  // Ties the row to its field, so that ToggleSection and FinalPass can find it.
  row_fields[row] = info.field;
}

// Lists the keys ignored for the type, each with a link to enable it again. A failed connection or
// query is thrown as an exception, so that the single catch below reports it. The panel then keeps
// the rows built so far, and the returned row still follows the last finished step.
int qmk_itag_panel::BuildIgnoredKeys(int row, const std::string& type_id) {
  qmk_app& app = *qmk_app::instance();
  varn_patterns_man& patterns = app.client().patterns_man();
  try {
    if (!patterns.CheckConnection(0)) throw std::runtime_error(patterns.GetLastError());
    qmk_recordset rs(patterns.connection());
    rs.add_param("TYPEID", type_id);
    if (!rs.do_select(varn_patterns_man::kIgnoredKeysQuery)) throw std::runtime_error(rs.last_error());
    struct Key {
      std::string guid, type, list;
    };
    // The keys are copied out and the recordset closed before the loop below asks the same
    // patterns manager for each key's label.
    std::vector<Key> keys;
    for (; !rs.is_eof(); rs.move_next())
      keys.push_back({rs.get_val_string("PATTGUID"), rs.get_val_string("TYPEID"), rs.get_val_string("LIST_NAME")});
    rs.close();
    for (const Key& key : keys) {
      // Placing the heading inside the loop means that it appears only when there is at least one
      // key.
      if (&key == &keys.front()) {  // the heading before the first key
        tag_table->elementAt(row, 0)->addNew<webui::WText>(Loc("Claves ignoradas en tipo de documento"),
                                                           webui::TextFormat::Plain);
        tag_table->rowAt(row++)->setStyleClass("info");
      }
      webui::WTableCell* cell = tag_table->elementAt(row, 0);
      auto* link = cell->addNew<webui::WAnchor>(webui::WLink("#"), Image("sign_forbidden"), webui::TextFormat::XHTML);
      link->setToolTip(Loc("Zaredor-Udu inactiva, click para activar"));
      link->setObjectName("itag_reenable_" + key.guid);
      varn_label_pattern record;
      const bool found = patterns.get_varn_label_pattern(-1, key.guid, record);
      cell->addNew<webui::WText>((found ? record.pattern : std::string("???")) + " (" + key.list + ")",
                                 webui::TextFormat::Plain);
      tag_table->rowAt(row)->setStyleClass("warning");
      // The handler needs the number of this row, while row itself moves on for the next key.
      const int at = row++;
      link->clicked().connect([this, at, key] { ReenableKey(at, key.guid, key.type); });
    }
  } catch (const std::exception& error) {
    app.ReportDbError("qmk_itag_panel::set_current", "qmk_recordset", error.what());
  }
  return row;
}

// Opens the section of the field in focus. In the type view without filter the tags of plain
// fields were built hidden, so flipping them makes them visible; in the other cases the rows are
// simply shown, including a "..." row.
void qmk_itag_panel::FinalPass() {
  for (const auto& [row, name] : row_fields) {
    if (name != current_field) continue;
    webui::WTableRow* table_row = tag_table->rowAt(row);
    if (!filter_text.empty() || view_mode != 1)
      table_row->setHidden(false);
    else
      table_row->setHidden(!table_row->isHidden());
  }
}

// Each row flips from its own state, and no open or closed flag is stored for the section. A
// rebuild therefore starts again from the visibility that the builders and FinalPass set.
void qmk_itag_panel::ToggleSection(const std::string& name) {
  for (const auto& [row, field_name] : row_fields)
    if (field_name == name) tag_table->rowAt(row)->setHidden(!tag_table->rowAt(row)->isHidden());
}
