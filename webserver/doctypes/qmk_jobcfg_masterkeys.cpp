// qmk_jobcfg_masterkeys: the page, the key list with its filter and search, and the deletion
// of ticked keys.
#include "qmk_jobcfg_masterkeys.h"

#include "qmk_doctypes_page_parts.h"
#include "qmk_masterkeys_rules.h"

#include <webserver/jobcfg/qmk_jobcfg_frame.h>
#include <webserver/session/qmk_app.h>

#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <webui/WAnchor.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <common/TextUtils.h>

#include <vector>

namespace {

// Passed to each trace object on this page as its module name; the second argument names the
// method being run.
constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr int kKeyTableWidth = 180;

// Wraps one side of the page and takes ownership of it. Pointers to the tables inside, taken
// before the call, stay valid because only the unique_ptr moves, not the widget.
std::unique_ptr<webui::WScrollArea> ScrollArea(std::unique_ptr<webui::WContainerWidget> contents,
                                               const std::string& name) {
  auto scroll = std::make_unique<webui::WScrollArea>();
  scroll->setScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOn);
  scroll->setObjectName(name);
  scroll->setWidget(std::move(contents));
  return scroll;
}

}  // namespace

// The job is borrowed, not owned, and may be null: the key list then shows its title row alone and
// DeleteTicked returns at once.
qmk_jobcfg_masterkeys::qmk_jobcfg_masterkeys(C_Varnex_Job* job) : job(job) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_masterkeys::qmk_jobcfg_masterkeys");
}

qmk_jobcfg_masterkeys::~qmk_jobcfg_masterkeys() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_masterkeys::~qmk_jobcfg_masterkeys");
}

std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_masterkeys::CreateLayoutView() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_masterkeys::CreateLayoutView");
  auto layout = std::make_unique<webui::WVBoxLayout>();
  auto header = std::make_unique<webui::WContainerWidget>();
  header->addWidget(
      qmk_jobcfg_heading("qmv/icons_o/24x24/key.png", qmk_doctypes_loc("Enlaces claves maestras/Tipos de documentos")));
  // The toolbar is built while key_table is still null, so its handlers may touch the tables only
  // when a button is clicked, not while AddToolbar runs.
  AddToolbar(*header);

  auto left = std::make_unique<webui::WContainerWidget>();
  key_table = left->addNew<webui::WTable>();
  key_table->setObjectName("masterkeys_keys");
  key_table->setWidth(webui::WLength(kKeyTableWidth));
  PopulateMasterKeys(key_table);
  auto right = std::make_unique<webui::WContainerWidget>();
  // Both headings stay empty until a key's link is clicked; PopulateMasterKeyDocTypes and
  // PopulateMasterKeyITagsTrack then set them and fill the tables below.
  type_heading = right->addNew<webui::WText>("", webui::TextFormat::XHTML);
  type_heading->setObjectName("masterkeys_types_heading");
  type_table = right->addNew<webui::WTable>();
  type_table->setObjectName("masterkeys_types");
  itag_heading = right->addNew<webui::WText>("", webui::TextFormat::XHTML);
  itag_heading->setObjectName("masterkeys_itags_heading");
  itag_table = right->addNew<webui::WTable>();
  itag_table->setObjectName("masterkeys_itags");

  auto sides = std::make_unique<webui::WHBoxLayout>();
  sides->addWidget(ScrollArea(std::move(left), "masterkeys_left"), 0);
  sides->addWidget(ScrollArea(std::move(right), "masterkeys_right"), 1);
  layout->addWidget(std::move(header), 0);
  layout->addLayout(std::move(sides), 1);
  return layout;
}

void qmk_jobcfg_masterkeys::AddToolbar(webui::WContainerWidget& header) {
  auto* bar = header.addNew<webui::WToolBar>();
  bar->setObjectName("masterkeys_toolbar");
  qmk_doctypes_tool_button(*bar, "qmv/icons_o/16x16/refresh.png", "Refrescar", "masterkeys_refresh")
      ->clicked()
      .connect([this] { Refresh(); });
  bar->addSeparator();
  // Captures this rather than the table pointer, which is not set yet at this point. Row 0 holds
  // the column titles, so the range starts at 1: with three keys listed the table has four rows
  // and the call gets 1 and 3.
  auto tick = [this](qmk_doctypes_tick action) {
    qmk_doctypes_tick_rows(*key_table, 1, key_table->rowCount() - 1, action);
  };
  qmk_doctypes_tool_button(*bar, "qmv/icons_o/16x16/selection.png", "Seleccionar todo", "masterkeys_select_all")
      ->clicked()
      .connect([tick] { tick(qmk_doctypes_tick::All); });
  qmk_doctypes_tool_button(*bar, "qmv/icons/16x16/selection_replace.png", "Invertir selección", "masterkeys_invert")
      ->clicked()
      .connect([tick] { tick(qmk_doctypes_tick::Invert); });
  qmk_doctypes_tool_button(*bar, "qmv/icons/16x16/selection_delete.png", "Quitar selección", "masterkeys_select_none")
      ->clicked()
      .connect([tick] { tick(qmk_doctypes_tick::None); });
  bar->addSeparator();
  qmk_doctypes_tool_button(*bar, "qmv/icons_o/16x16/delete.png", "Borrar seleccionados", "masterkeys_delete")
      ->clicked()
      .connect([this] { DeleteTicked(); });
  bar->addSeparator();
  auto filter = std::make_unique<webui::WComboBox>();
  filter->setWidth(webui::WLength(200));
  // In the toolbar's smaller type the longest entry fits the box's 200 pixels beside its arrow.
  filter->addStyleClass("form-select-sm");
  filter->setObjectName("masterkeys_filter");
  // The box keeps just the translated text and no mode number. HandleFilterChanged finds the mode
  // again by translating the same entries, so both places must use the same translation.
  for (const qmk_masterkeys_filter& entry : qmk_masterkeys_filters()) filter->addItem(qmk_doctypes_loc(entry.text));
  filter_box = bar->addWidget(std::move(filter));
  filter_box->changed().connect([this] { HandleFilterChanged(); });
  auto search = std::make_unique<webui::WLineEdit>();
  search->setWidth(webui::WLength(220));
  search->setPlaceholderText(qmk_doctypes_loc("Escriba búsqueda..."));
  search->setObjectName("masterkeys_search");
  search_box = bar->addWidget(std::move(search), webui::AlignmentFlag::Right);
  search_box->keyWentUp().connect([this] { Handle_SearchBoxEdited(); });
}

// Lists the keys again from the job object in memory, with the current filter and search still
// applied. The rows on the right are cleared because no key counts as chosen afterwards.
void qmk_jobcfg_masterkeys::Refresh() {
  type_table->clear();
  itag_table->clear();
  PopulateMasterKeys(key_table);
}

void qmk_jobcfg_masterkeys::HandleFilterChanged() {
  // Stays at -1, the value it also has before any choice, when no entry matches. The loop does not
  // stop at a match, so of two entries with the same translation the later one would decide.
  filter_mode = -1;
  const std::string text = filter_box->currentText();
  for (const qmk_masterkeys_filter& entry : qmk_masterkeys_filters())
    if (qmk_doctypes_loc(entry.text) == text) filter_mode = entry.mode;
  PopulateMasterKeys(key_table);
}

void qmk_jobcfg_masterkeys::Handle_SearchBoxEdited() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_masterkeys::Handle_SearchBoxEdited");
  // The search text is kept in lower case, and qmk_masterkeys_found receives it in that form.
  const std::string text = ToLowerAscii(search_box->text());
  // A key release does not always change the text. Pressing Shift or an arrow, or replacing "inv"
  // by "INV", gives the same lower-case text, and the list with its ticks is left alone.
  if (text == search_text) return;
  search_text = text;
  type_table->clear();
  PopulateMasterKeys(key_table);
}

// Writes the titles into row 0 and one row for each key that passes the filter and the search, and
// records in row_keys which key each row shows. Filter, search, refresh and deletion all come back
// here, so the list has a single way of being built.
void qmk_jobcfg_masterkeys::PopulateMasterKeys(webui::WTable* keys) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_masterkeys::PopulateMasterKeys");
  qmk_doctypes_list_table(*keys);
  keys->elementAt(0, 0)->addNew<webui::WText>("#");
  keys->elementAt(0, 1)->addNew<webui::WText>(qmk_doctypes_loc("Clave maestra"));
  keys->elementAt(0, 2)->addNew<webui::WText>(qmk_doctypes_loc("Tipos"));
  if (!job) return;
  int row = 1;
  for (const auto& [key, types] : job->masterkeys) {
    const int count = static_cast<int>(types.size());
    // Both tests must pass. A skipped key does not advance row, which keeps the rows without gaps:
    // if the second of three keys is left out, the third goes to row 2 and row_keys[2] holds it.
    if (!qmk_masterkeys_found(key, search_text) || !qmk_masterkeys_listed(filter_mode, count)) continue;
    keys->elementAt(row, 0)->addNew<webui::WCheckBox>();
    auto* link = keys->elementAt(row, 1)->addNew<webui::WAnchor>(webui::WLink("#"), key, webui::TextFormat::Plain);
    // The handler owns a copy of the key, so it does not depend on the job's map entry, which a
    // deletion can remove while the page is open.
    link->clicked().connect([this, key = key] {
      PopulateMasterKeyDocTypes(key);
      PopulateMasterKeyITagsTrack(key);
    });
    keys->elementAt(row, 2)->addNew<webui::WText>(std::to_string(count));
    // After a longer list, entries beyond the new last row can remain here. They do no harm as
    // long as readers stay within the table's row count, as DeleteTicked does.
    row_keys[row++] = key;
  }
}

void qmk_jobcfg_masterkeys::DeleteTicked() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_masterkeys::DeleteTicked");
  // Fewer than two rows means the titles alone, or an empty table, so there is nothing to tick.
  if (!job || key_table->rowCount() < 2) return;
  std::vector<std::string> keys;
  // The keys are copied out before anything is deleted, because row numbers and row_keys lose
  // their meaning once the list is rebuilt.
  for (int row : qmk_doctypes_ticked_rows(*key_table, 1, key_table->rowCount() - 1)) keys.push_back(row_keys[row]);
  if (keys.empty() || !qmk_doctypes_confirm_delete(static_cast<int>(keys.size()))) return;
  qmk_doctypes_delete_each(
      static_cast<int>(keys.size()),
      [&](int index) {
        // The index counts the collected keys, not table rows: with two rows ticked it is 0 or 1,
        // wherever they stand in the list. The callback borrows the local vector, so it may run
        // only before this method returns. False reports a key that could not be deleted, after
        // the user has been told which one.
        if (job->type_detection_key_delete(keys[index])) return true;
        webui::WMessageBox::show(
            qmk_doctypes_loc("Error"),
            qmk_doctypes_loc("Ha ocurrido un error eliminando la clave maestra") + ": " + keys[index],
            webui::StandardButton::Ok);
        return false;
      },
      [this] { PopulateMasterKeys(key_table); });
}
