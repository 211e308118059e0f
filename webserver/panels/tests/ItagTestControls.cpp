/*
 * Puts controls on the test screen that run the dialogs and the panel against a loaded fixture
 * batch. Build has to succeed first, because the handlers use the batch and the widgets it
 * creates. Each handler reads the field name and document number at the moment of the click, and
 * Document turns the number into an item or null. The two dialog handlers write their outcome to
 * the result text and then call ShowProperties, which lists what the document now holds.
 */
#include "ItagTestControls.h"

#include <webserver/panels/qmk_dlg_itagcandidates.h>
#include <webserver/panels/qmk_itag_dialog.h>
#include <webserver/panels/qmk_itag_panel.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_user_field_info.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>

#include <itag_testdata.h>

#include <cstdlib>

namespace {

// The container owns the edit; the returned pointer is only for reading it later.
webui::WLineEdit* NamedEdit(webui::WContainerWidget& box, const std::string& name, const std::string& text) {
  auto* edit = box.addNew<webui::WLineEdit>(text);
  edit->setObjectName(name);
  return edit;
}

void NamedButton(webui::WContainerWidget& box, const std::string& name, std::function<void()> action) {
  auto* button = box.addNew<webui::WPushButton>(name);
  button->setObjectName(name);
  button->clicked().connect(std::move(action));
}

}  // namespace

// Defined here, not in the header, because the header only declares the classes its unique_ptr
// members hold, and destroying them needs the full types.
ItagTestControls::ItagTestControls() = default;

ItagTestControls::~ItagTestControls() = default;

bool ItagTestControls::Build(webui::WContainerWidget& box) {
  batch_ = std::make_unique<C_Varnex_Batch>(qmk_app::instance()->client(), 0, nullptr);
  // On failure nothing has been added to `box` yet, and the widget pointers stay null.
  if (!batch_->Load(kItagJob, kItagBatch, 1, 0, "")) return false;
  field_ = NamedEdit(box, "itag_field", "Referencia");
  text_ = NamedEdit(box, "itag_text", "");
  document_ = NamedEdit(box, "itag_doc", "1");
  NamedButton(box, "open_itag_dialog", [this] { OpenDialog(); });
  NamedButton(box, "open_itag_candidates", [this] { OpenCandidates(); });
  NamedButton(box, "show_itag_panel", [this] { ShowPanel(); });
  result_ = box.addNew<webui::WText>("", webui::TextFormat::Plain);
  result_->setObjectName("itag_result");
  properties_ = box.addNew<webui::WText>("", webui::TextFormat::Plain);
  properties_->setObjectName("itag_props");
  panel_box_ = box.addNew<webui::WContainerWidget>();
  panel_box_->setObjectName("itag_panel_box");
  panel_box_->setHeight(webui::WLength(600));
  return true;
}

varn_item* ItagTestControls::Document() const {
  // The typed number counts from 1, so "1" gives index 0. Empty or non-numeric text is read as 0,
  // gives -1 and ends as null.
  const int index = std::atoi(document_->text().c_str()) - 1;
  varn_fs& fs = batch_->GetFS();
  return index >= 0 && index < fs.get_item_count() ? fs.get_item(index) : nullptr;
}

// As the workspace opens it for an area selected in Zaredor-Udu mode.
void ItagTestControls::OpenDialog() {
  varn_item* document = Document();
  varn_user_field_info* field = batch_->GetJob()->GetUserField(field_->text());
  if (!document || !field) return result_->setText("no field");
  qmk_itag_dialog dialog("Zaredor-Udu (" + field->GetDisplayName() + ")");
  // No workspace stands behind the dialog here, hence the null first member; the page is the
  // document's first.
  qmk_itag_context where{nullptr, batch_.get(), document, document->get_item(0)};
  result_->setText(dialog.ShowDialog(where, field, text_->text(), "", "") ? "saved" : "closed");
  ShowProperties();
}

// As the workspace opens it for a Zaredor-Udu result clicked on the page.
void ItagTestControls::OpenCandidates() {
  varn_item* document = Document();
  C_Varnex_Shared_OCR_Trigger* trigger = nullptr;
  // The loop runs to its end, so among several triggers linked to the field the last one is used.
  for (const auto& candidate : batch_->GetJob()->triggers)
    if (candidate->linked_field == field_->text()) trigger = candidate.get();
  if (!document || !trigger) return result_->setText("no trigger");
  qmk_dlg_itagcandidates dialog(qmk_loc(*qmk_app::instance(), "Seleccione nuevo valor") + " (" + field_->text() + ")");
  result_->setText(dialog.ShowDialog(trigger, batch_.get(), document, document->get_item(0)) ? "changed" : "unchanged");
  ShowProperties();
}

void ItagTestControls::ShowPanel() {
  // The panel and its view are made on the first click only; later clicks give the same panel new
  // values.
  if (!panel_) {
    panel_ = std::make_unique<qmk_itag_panel>();
    panel_box_->addWidget(panel_->create_view());
  }
  varn_item* document = Document();
  // The document may be null, so the first page is fetched only when there is one.
  panel_->set_current(nullptr, field_->text(), batch_.get(), document, document ? document->get_item(0) : nullptr);
}

// The field's value and Zaredor-Udu marks on the document, "name=value" joined by ";".
void ItagTestControls::ShowProperties() {
  varn_item* document = Document();
  if (!document) return;
  const std::string field = field_->text();
  std::string text;
  // The braced list needs elements of one type, so the last literal is wrapped as a std::string.
  // An absent value still prints its name, as in "sysval_MKV=;", so the order of the parts stays
  // fixed.
  for (const std::string& name : {field, "sysval_dbLookupField_" + field, "sysval_dbKeyvalField_" + field,
                                  "sysval_dbKeyvalType_" + field, "sysval_" + field, std::string("sysval_MKV")})
    text += name + "=" + document->get_FieldValue(name, "") + ";";
  varn_item* page = document->get_item(0);
  // The trigger mark is kept on the page, not on the document, and is read from the first page
  // only.
  if (page) text += "page_trigger_stat=" + page->get_FieldValue("trigger_stat_" + field, "") + ";";
  properties_->setText(text);
}
