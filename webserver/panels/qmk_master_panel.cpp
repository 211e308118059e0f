/*
 * Keeps the side panel's table in step with the document on screen by clearing it and building it
 * again on each change. create_view makes the table once, and set_current remembers its arguments,
 * works out the master key and lets the section builders add their rows from top to bottom. Each
 * builder takes the first free row and returns the next one, so their order in set_current is the
 * order on screen. The sections share the cell helpers, translation and error reporting found
 * here. Rebuild repeats the last run, for use after the data behind the table has changed.
 */
#include "qmk_master_panel.h"

#include "qmk_master_field.h"
#include "qmk_master_settings.h"
#include "qmk_master_types.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <webui/HtmlEscape.h>
#include <webui/WContainerWidget.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

namespace {

constexpr const char* kModule = "varn_qmv.exe";

webui::WLength Percent(double value) { return webui::WLength(value, webui::LengthUnit::Percentage); }

}  // namespace

qmk_master_panel::qmk_master_panel() : qmk_side_panel("qmk_master_panel"), app_(*qmk_app::instance()) {
  CNFLogAv log(kModule, "qmk_master_panel::qmk_master_panel", 0);
}

qmk_master_panel::~qmk_master_panel() { CNFLogAv log(kModule, "qmk_master_panel::~qmk_master_panel", 0); }

// The single digit is the index into the list: "3" gives "Tipo fijado por trigger", while "", "7"
// and "10" give an empty text. A new reason goes at the end and needs the upper limit '5' raised
// with it.
std::string qmk_master_panel::RecognitionReason(const std::string& forced_type) {
  static const char* const kReasons[] = {"Tipo fijado por IDR",     "Tipo fijado por defecto",
                                         "Tipo fijado por regla",   "Tipo fijado por trigger",
                                         "Tipo fijado por usuario", "Forzado a un tipo existente"};
  if (forced_type.size() != 1 || forced_type[0] < '0' || forced_type[0] > '5') return "";
  return kReasons[forced_type[0] - '0'];
}

std::unique_ptr<webui::WContainerWidget> qmk_master_panel::create_view() {
  CNFLogAv log(kModule, "qmk_master_panel::create_view", 0);
  auto view = std::make_unique<webui::WContainerWidget>();
  view->setObjectName("qmk_master_panel");
  auto* layout = view->setLayout(std::make_unique<webui::WVBoxLayout>());
  layout->setContentsMargins(0, 0, 0, 0);  // the 380-pixel table fills the side column
  auto scroll = std::make_unique<webui::WScrollArea>();
  auto content = std::make_unique<webui::WTable>();
  content->setWidth(webui::WLength(380));
  content->setStyleClass("table form-inline table-hover table-condensed");
  content->setObjectName("qmk_master_table");
  // The pointer is taken before the table moves into the scroll area, which owns it from then on;
  // the panel keeps only this plain pointer for later builds.
  table = content.get();
  scroll->setWidget(std::move(content));
  layout->addWidget(std::move(scroll), 1);
  return view;
}

std::string qmk_master_panel::Loc(const std::string& text) const { return qmk_loc(app_, text); }

void qmk_master_panel::ReportError(const std::string& method, const std::string& description) const {
  app_.ReportDbError(method, "qmk_recordset", description);
}

// The label is shown as plain text, so callers pass it translated but not escaped.
webui::WTableCell* qmk_master_panel::LabelRow(int row, const std::string& label) {
  webui::WTableCell* name = table->elementAt(row, 0);
  auto* text = name->addNew<webui::WText>(label, webui::TextFormat::Plain);
  text->setWidth(Percent(40));
  name->setWidth(Percent(40));
  name->addStyleClass("text-right");
  name->setOverflow(webui::Overflow::Hidden);
  webui::WTableCell* value = table->elementAt(row, 1);
  value->setWidth(Percent(60));
  return value;
}

// The markup is shown as given, so callers escape any variable text before they pass it.
webui::WTableCell* qmk_master_panel::HeaderRow(int row, const std::string& html) {
  table->elementAt(row, 0)->addNew<webui::WText>(html, webui::TextFormat::XHTML);
  webui::WTableCell* value = table->elementAt(row, 1);
  value->setWidth(Percent(60));
  table->rowAt(row)->setStyleClass("info");
  return value;
}

void qmk_master_panel::TightCells(int row) {
  for (int column : {0, 1}) {
    webui::WTableCell* cell = table->elementAt(row, column);
    cell->setMargin(webui::WLength(0));
    cell->addStyleClass("p-0");
  }
}

// The mutex is held for the whole build and is not recursive, so nothing called during the build
// may enter set_current or Rebuild on the same thread. Widget handlers run later, once the lock is
// released.
int qmk_master_panel::set_current(qmk_indexview_app* new_owner, const std::string& field_name,
                                  C_Varnex_Batch* new_batch, varn_item* new_document, varn_item* new_page) {
  std::lock_guard<std::mutex> lock(mutex_);
  CNFLogAv log(kModule, "qmk_master_panel::set_current", 0);
  owner = new_owner;
  fieldName = field_name;
  Remember(new_batch, new_document, new_page, field_name);
  // The arguments are stored before this test, so even a call that returns 0 changes what Rebuild
  // will use.
  if (!batch || !document || !table || !batch->GetJob()) return 0;
  // Null when the job has no such user field; the table is then built without the field sections.
  varn_user_field_info* current_field = batch->GetJob()->GetUserField(fieldName);
  // The old widgets have to go first, because the builders add to cells by row number and would
  // otherwise append to the former contents.
  table->clear();
  const std::string key = batch->GetDocMasterKey(document, 0);
  BuildHeader(key);
  qmk_master_settings settings(*this, key);
  // Row 0 is the header and the settings take rows 1 to 5, so the recognition row, if there is
  // one, is row 6 and the linked types start at row 6 or 7.
  int row = settings.Build(1);
  row = BuildRecognitionRow(row);
  // Without a key there is nothing to link types to, so this section is left out; the settings
  // above are still built and then edit the entries of the empty key.
  if (!key.empty()) {
    qmk_master_types types(*this, key);
    row = types.Build(row);
  }
  if (current_field) {
    qmk_master_field sections(*this, key, *current_field);
    sections.Build(row);
  }
  return 1;
}

void qmk_master_panel::Rebuild() { set_current(owner, fieldName, batch, document, page); }

// An empty key turns the value cell into a prompt made of "Seleccione" and the job's title for
// master keys. Both variants are escaped, since they are shown as XHTML.
void qmk_master_panel::BuildHeader(const std::string& key) {
  const std::string title = batch->GetJob()->GetMasterKeysTitle();
  webui::WTableCell* value =
      HeaderRow(0, "<img src='qmv/icons_o/16x16/gearwheels.png'/>" + webui::escapeHtml(Loc("Opciones")));
  const std::string shown = key.empty() ? webui::escapeHtml(Loc("Seleccione") + " " + title)
                                        : "<strong>" + webui::escapeHtml(key) + "</strong>";
  value->addNew<webui::WText>(shown, webui::TextFormat::XHTML)->setObjectName("qmk_master_key");
}

// Without a forced type no row is used and the same number is returned. A value that
// RecognitionReason doesn't know still takes a row, with an empty text.
int qmk_master_panel::BuildRecognitionRow(int row) {
  const std::string forced = document->get_FieldValue("sys_forcedtype");
  if (forced.empty()) return row;
  webui::WTableCell* value = LabelRow(row, Loc("Reconocimiento de tipo"));
  auto* box = value->addNew<webui::WContainerWidget>();
  box->setWidth(Percent(100));
  const std::string reason = RecognitionReason(forced);
  auto* text = box->addNew<webui::WText>(
      "<strong>" + webui::escapeHtml(reason.empty() ? std::string() : Loc(reason)) + "</strong>",
      webui::TextFormat::XHTML);
  text->setWidth(Percent(100));
  text->setObjectName("qmk_master_recognition");
  return row + 1;
}
