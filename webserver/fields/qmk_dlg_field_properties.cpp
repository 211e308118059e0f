/*
 * Runs the properties dialog of one capture zone while the user holds its document type checked
 * out. The caller sets the document, field, batch and type; ShowDialog refuses to open without
 * them, builds four pages, runs modally and writes the advanced extraction back before returning.
 * Property and SetProperty go through datafield, which turns null once the zone is deleted or
 * released, and from then on they fall back or do nothing.
 */
#include "qmk_dlg_field_properties.h"

#include <webserver/canvas/varn_ocr_widgets.h>

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_advanced_field.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>

namespace {

using varn_ocr_form::AddFooterButton;

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr const char* kMenuItems[] = {"Captura datos", "Motor OCR", "Triggers Enlazados", "Extracción Adv."};
// Index into kMenuItems and into the page list in ShowDialog; the three must keep the same order.
constexpr int kTriggersPage = 2;

}  // namespace

qmk_dlg_field_properties::qmk_dlg_field_properties(const std::string& window_title) : webui::WDialog(window_title) {
  setObjectName("field_properties");
}

qmk_dlg_field_properties::~qmk_dlg_field_properties() { ReleaseField(); }

// The write comes first, while datafield is still set. It can run more than once: ShowDialog's
// caller may release the field and the destructor does so again.
void qmk_dlg_field_properties::ReleaseField() {
  WriteAdvExtract();
  datafield = nullptr;
}

std::string qmk_dlg_field_properties::tr(const std::string& text) const { return qmk_loc_current(text); }

Translate qmk_dlg_field_properties::Translator() const {
  return [](const std::string& text) { return qmk_loc_current(text); };
}

std::string qmk_dlg_field_properties::Property(const std::string& key, const std::string& fallback) const {
  // The fallback also answers once the field has been let go.
  return datafield ? datafield->get_property(key, fallback) : fallback;
}

void qmk_dlg_field_properties::SetProperty(const std::string& key, const std::string& value) {
  if (datafield) datafield->properties[key] = value;
}

bool qmk_dlg_field_properties::HoldsCheckOut() const {
  qmk_app* app = qmk_app::instance();
  if (!app || !app->has_user() || !doctype || !batch || !batch->GetJob()) return false;
  // All three must hold: the user may edit the type, the type is in edit, and it is this user who
  // is editing it.
  return doctype->db_CanEditType(*batch->GetJob(), app->user().id()) && doctype->editstatus != 0 &&
         varn_compare_ids(doctype->id_edituser, app->user().id());
}

int qmk_dlg_field_properties::ShowDialog() {
  CNFLogAv log(kTraceModule, "qmk_dlg_field_properties::ShowDialog");
  // A refusal returns 0, the same as a dialog that was not accepted.
  if (!document || !datafield || !batch || !doctype || !HoldsCheckOut()) return 0;
  contents()->addStyleClass("p-0");
  setWidth(webui::WLength(740));

  std::vector<std::pair<std::string, std::unique_ptr<webui::WWidget>>> pages;
  pages.emplace_back(tr(kMenuItems[0]), BuildCapturePage());
  pages.emplace_back(tr(kMenuItems[1]), BuildEnginePage());
  pages.emplace_back(tr(kMenuItems[2]), BuildTriggersPage());
  pages.emplace_back(tr(kMenuItems[3]), BuildAdvancedPage());
  // The action "ocrp_trg_err" opens on the triggers page; any other starts on the first.
  varn_ocr_form::AddPillPages(contents(), "field_properties_menu", std::move(pages),
                              action == "ocrp_trg_err" ? kTriggersPage : 0);

  AddFooterButton(footer(), tr("Ayuda"), "question.png", "field_help");
  AddFooterButton(footer(), tr("Refrescar"), "refresh.png", "field_refresh")->clicked().connect([this] {
    handle_refresh_results();
  });
  AddFooterButton(footer(), tr("Borrar zona"), "delete.png", "field_delete")->clicked().connect([this] {
    handle_delete_zone();
  });
  AddFooterButton(footer(), tr("Cerrar"), "check.png", "field_close")->clicked().connect([this] { handleOk(); });
  contents()->enterPressed().connect([this] { handleOk(); });

  Activation();
  const bool accepted = exec() == webui::DialogCode::Accepted;
  WriteAdvExtract();  // before the caller saves the type
  return accepted ? 1 : 0;
}

void qmk_dlg_field_properties::handleOk() {
  CNFLogAv log(kTraceModule, "qmk_dlg_field_properties::handleOk");
  accept();
}

void qmk_dlg_field_properties::handle_delete_zone() {
  CNFLogAv log(kTraceModule, "qmk_dlg_field_properties::handle_delete_zone");
  const webui::StandardButton answer = webui::WMessageBox::show(
      tr("Atención"), tr("¿Está seguro?"), webui::StandardButton::Yes | webui::StandardButton::Cancel);
  if (answer != webui::StandardButton::Yes) return;
  // A copy, because the name is still needed after the record that holds it is let go.
  const std::string name = datafield->datafield;
  // Cleared before DeleteObject so that the write after exec() and the later release do not find a
  // pointer to a deleted record.
  datafield = nullptr;  // the type's record goes with the zone
  deleted_ = true;
  doctype->DeleteObject(name);
  doctype->SetEdited();
  // The deletion is saved at once, with no way to cancel it by closing the dialog.
  doctype->Save(*batch->GetJob());
  // Ends the run as accepted, so ShowDialog returns 1 after a deletion just as after closing with
  // the button.
  accept();
}
