/*
 * Shows one document type's status, lock, notes and offset detection, and carries out the user's
 * changes to them. SetDocumentType hands over the type, and Activation redraws the controls from
 * it; handlers change the type through its own methods and mostly end in Activation again, so the
 * screen follows the type and not the click. Editing depends on a check-out: the controls are
 * enabled by the lock state, and the handlers that change the type's content or status ask
 * db_CanEditType as well. typeUpdated reports a change to the type, typeUpdatedReprocess one that
 * may alter what was read from the documents.
 */
#include "varn_doctype_props.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/verify/qmk_dlg_viewnotes.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_notes.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/HtmlEscape.h>
#include <webui/WCheckBox.h>
#include <webui/WColor.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>

#include <cstdio>

namespace {

constexpr const char* kModule = "varn_qmv.exe";
constexpr const char* kIcons = "qmv/icons_o/16x16/";
// Counting and the notes dialog must use the same kind, or the button's number would not match the
// notes shown.
constexpr const char* kNotesKind = "qmv_notes_document_type";

// The status is the value as stored, compared exactly; the label is the text handed to qmk_loc
// before it is displayed.
struct StatusRow {
  const char* status;
  const char* label;
  webui::StandardColor colour;
};

// One table serves both StatusLabel and ShowStatus, so a new status needs its row here, and
// ShowStatus needs a button to check for it.
const StatusRow kStatuses[] = {{"toconfigure", "No configurado", webui::StandardColor::Red},
                               {"configured", "Configurado", webui::StandardColor::DarkGreen},
                               {"toreview", "Necesita revisión", webui::StandardColor::DarkYellow}};

// The toolbar takes ownership of the button; the pointer returned is for wiring and later changes.
// An empty tip sets none, as for the notes button.
webui::WPushButton* ToolButton(webui::WToolBar* bar, const std::string& icon, const std::string& tip,
                               const char* name) {
  auto button = std::make_unique<webui::WPushButton>();
  // Light: the grey lock (and the other grey icons) would vanish on the dark default.
  button->addStyleClass("btn-light");
  button->setIcon(webui::WLink(kIcons + icon));
  if (!tip.empty()) button->setToolTip(tip);
  button->setObjectName(name);
  return bar->addButton(std::move(button));
}

}  // namespace

// The panel starts without a document type; until SetDocumentType supplies one, Activation shows
// it disabled.
varn_doctype_props::varn_doctype_props(C_Varnex_Batch* on_batch)
    : qmk_side_panel("varn_doctype_props"), app_(*qmk_app::instance()) {
  CNFLogAv log(kModule, "varn_doctype_props::varn_doctype_props", 0);
  batch = on_batch;
}

varn_doctype_props::~varn_doctype_props() { CNFLogAv log(kModule, "varn_doctype_props::~varn_doctype_props", 0); }

// The order of the tests matters. Status 0 is free whatever holder is still recorded; then another
// user's hold is told apart; and the session is compared last, for the user's own hold. With
// status 1, holder "ana" and identity "s2", user "ana" in "s1" gets mine_elsewhere, while user
// "luis" gets other.
varn_doctype_lock varn_doctype_props::LockState(int editstatus, const std::string& holder_id,
                                                const std::string& holder_identity, const std::string& user_id,
                                                const std::string& identity) {
  if (editstatus == 0) return varn_doctype_lock::free;
  if (!varn_compare_ids(holder_id, user_id)) return varn_doctype_lock::other;
  return holder_identity == identity ? varn_doctype_lock::mine : varn_doctype_lock::mine_elsewhere;
}

// An unknown status gives an empty label, not the raw value.
std::string varn_doctype_props::StatusLabel(const std::string& status) {
  for (const StatusRow& row : kStatuses)
    if (status == row.status) return row.label;
  return "";
}

// Builds the controls in their default state and connects the handlers, but doesn't call
// Activation: the view shows a type's data once SetDocumentType or Activation runs after it.
std::unique_ptr<webui::WContainerWidget> varn_doctype_props::create_view() {
  CNFLogAv log(kModule, "varn_doctype_props::CreateView", 0);
  auto view = std::make_unique<webui::WContainerWidget>();
  view->setObjectName("varn_doctype_props");
  view->setAttributeValue("style", "padding:5px");
  view->addNew<webui::WText>("<strong>" + webui::escapeHtml(qmk_loc(app_, "Propiedades tipo documento")) + "</strong>")
      ->setInline(false);
  auto* first = view->addNew<webui::WToolBar>();
  first->setInline(false);
  btnLock = ToolButton(first, "lock.png", qmk_loc(app_, "Bloqueado para edición"), "doctype_lock");
  btnSave = ToolButton(first, "form.png", qmk_loc(app_, "Salvar cambios"), "doctype_save");
  btnDelete = ToolButton(first, "delete.png", qmk_loc(app_, "Borrar"), "doctype_delete");
  btnResetZones = ToolButton(first, "recycle.png", qmk_loc(app_, "Resetear zonas"), "doctype_reset");
  first->addSeparator();
  btnNotes = ToolButton(first, "note_text.png", "", "doctype_notes");
  view->addNew<webui::WText>(qmk_loc(app_, "Estado tipo documento:"), webui::TextFormat::Plain)->setInline(false);
  auto* second = view->addNew<webui::WToolBar>();
  second->setInline(false);
  btnSetConfigured =
      ToolButton(second, "checks.png", qmk_loc(app_, "Fijar estado a \"configurado\""), "doctype_configured");
  btnSetToConfigure =
      ToolButton(second, "pencil.png", qmk_loc(app_, "Fijar estado a \"no configurado\""), "doctype_toconfigure");
  btnSetToReview =
      ToolButton(second, "signal_flag.png", qmk_loc(app_, "Fijar estado a \"para revisión\""), "doctype_toreview");
  // Checkable, so the pressed button can show the current status. A click also flips a button in
  // the browser, which is why handle_set_status ends by redrawing them.
  for (webui::WPushButton* button : {btnSetConfigured, btnSetToConfigure, btnSetToReview}) button->setCheckable(true);
  btnSetToConfigure->setChecked(true);
  txtTypeStatus =
      second->addWidget(std::make_unique<webui::WText>(qmk_loc(app_, "Estado del tipo"), webui::TextFormat::Plain));
  txtTypeStatus->setObjectName("doctype_status");
  btnRefineByText = view->addNew<webui::WPushButton>(qmk_loc(app_, "Refinar tipo por texto"));
  btnRefineByText->setIcon(webui::WLink(std::string(kIcons) + "text_tree.png"));
  btnRefineByText->setToolTip(qmk_loc(app_, "Permite crear un subtipo de documento basado en una búsqueda de texto"));
  btnRefineByText->setObjectName("doctype_refine");
  chkOffsetDetection = view->addNew<webui::WCheckBox>(qmk_loc(app_, "Detección de desplazamientos automático"));
  chkOffsetDetection->setInline(false);
  chkOffsetDetection->setToolTip(qmk_loc(app_,
                                         "Permite desactivar desplazamientos automáticos, desactívelo si las zonas no "
                                         "coinciden con los datos a capturar"));
  chkOffsetDetection->setObjectName("doctype_offset_detection");
  btnRefineByText->clicked().connect([this] { handle_refine_by_text(); });
  btnNotes->clicked().connect([this] { handle_notes(); });
  btnResetZones->clicked().connect([this] { handle_reset_zones(); });
  btnLock->clicked().connect([this] { handle_lock(); });
  // The three buttons share one handler and differ in the status they pass, which must match a
  // value in kStatuses to be displayed.
  btnSetToConfigure->clicked().connect([this] { handle_set_status("toconfigure"); });
  btnSetConfigured->clicked().connect([this] { handle_set_status("configured"); });
  btnSetToReview->clicked().connect([this] { handle_set_status("toreview"); });
  chkOffsetDetection->clicked().connect([this] { handle_offset_detection(); });
  return view;
}

// Keeps the two pointers as given and copies neither object, so both must stay alive while the
// panel shows them. A null type is accepted and leads to the disabled state.
void varn_doctype_props::SetDocumentType(C_Varnex_Shared_Type* type, varn_item* document_shown) {
  CNFLogAv log(kModule, "varn_doctype_props::SetDocumentType", 0);
  Clear();
  docType = type;
  currentItem = document_shown;
  Activation();
}

// The lock button stands for the whole view: create_view makes all the controls together. A
// handler that passes this test can use the batch, its job and the type without further checks.
bool varn_doctype_props::Ready() const { return batch && batch->GetJob() && docType && btnLock; }

void varn_doctype_props::Activation() {
  CNFLogAv log(kModule, "varn_doctype_props::Activation", 0);
  // Tested apart from Ready, because ShowMissing touches the controls and these don't exist before
  // create_view.
  if (!btnLock) return;
  if (!Ready()) {
    ShowMissing();
    return;
  }
  btnNotes->show();
  // Undoes what ShowMissing disabled. This must come before ShowLock, which disables the offset
  // box again when the user doesn't hold the type.
  for (webui::WWidget* widget :
       {static_cast<webui::WWidget*>(chkOffsetDetection), static_cast<webui::WWidget*>(btnNotes),
        static_cast<webui::WWidget*>(btnRefineByText), static_cast<webui::WWidget*>(btnResetZones)})
    widget->setDisabled(false);
  chkOffsetDetection->setChecked(docType->offset_detection != 0);
  ShowStatus();
  ShowLock();
  ShowNotes();
  // Takes the controls out of the keyboard's tab order; they can still be clicked.
  for (webui::WWidget* widget :
       {static_cast<webui::WWidget*>(chkOffsetDetection), static_cast<webui::WWidget*>(btnLock),
        static_cast<webui::WWidget*>(btnSave), static_cast<webui::WWidget*>(btnDelete),
        static_cast<webui::WWidget*>(btnRefineByText), static_cast<webui::WWidget*>(txtTypeStatus),
        static_cast<webui::WWidget*>(btnSetToConfigure), static_cast<webui::WWidget*>(btnSetConfigured),
        static_cast<webui::WWidget*>(btnSetToReview), static_cast<webui::WWidget*>(btnNotes)})
    widget->setTabIndex(-1);
}

// Needs the view to be built. Besides disabling the controls it empties the status text and hides
// the notes button, so nothing of a type shown earlier remains readable there.
void varn_doctype_props::ShowMissing() {
  for (webui::WWidget* widget :
       {static_cast<webui::WWidget*>(btnLock), static_cast<webui::WWidget*>(btnSave),
        static_cast<webui::WWidget*>(btnDelete), static_cast<webui::WWidget*>(btnResetZones),
        static_cast<webui::WWidget*>(btnRefineByText), static_cast<webui::WWidget*>(btnNotes),
        static_cast<webui::WWidget*>(txtTypeStatus), static_cast<webui::WWidget*>(btnSetToConfigure),
        static_cast<webui::WWidget*>(btnSetConfigured), static_cast<webui::WWidget*>(btnSetToReview),
        static_cast<webui::WWidget*>(chkOffsetDetection)})
    widget->setDisabled(true);
  txtTypeStatus->setText("");
  btnNotes->hide();
}

void varn_doctype_props::ShowStatus() {
  for (const StatusRow& row : kStatuses) {
    if (docType->status != row.status) continue;
    char text[256];
    // The version is appended to the translated label and formatted in one go: "configured" at
    // version 4 reads "Configurado (v4)". The label becomes part of the format, so a translation
    // must hold no percent sign.
    std::snprintf(text, sizeof text, (qmk_loc(app_, row.label) + " (v%d)").c_str(), docType->version);
    txtTypeStatus->setText(text);
    txtTypeStatus->decorationStyle().setForegroundColor(webui::WColor(row.colour));
    // The cast to a string makes this compare the text; two plain character pointers would compare
    // addresses.
    btnSetToConfigure->setChecked(row.status == std::string("toconfigure"));
    btnSetConfigured->setChecked(row.status == std::string("configured"));
    btnSetToReview->setChecked(row.status == std::string("toreview"));
  }
}

// Covers the offset box and the status controls. The lock, notes, refine and reset buttons are not
// in this set and are handled elsewhere.
void varn_doctype_props::SetEditable(bool editable) {
  for (webui::WWidget* widget :
       {static_cast<webui::WWidget*>(chkOffsetDetection), static_cast<webui::WWidget*>(btnSetToConfigure),
        static_cast<webui::WWidget*>(btnSetConfigured), static_cast<webui::WWidget*>(btnSetToReview),
        static_cast<webui::WWidget*>(txtTypeStatus)})
    widget->setDisabled(!editable);
}

void varn_doctype_props::ShowLock() {
  // Reads the lock from the type object in memory, not from the database, so it shows the state as
  // of the last load, check-in or check-out done on that object.
  const varn_doctype_lock state = LockState(docType->editstatus, docType->id_edituser, docType->edit_holder,
                                            app_.user().id(), app_.client().lock_owner());
  // Both kinds of own hold look alike on screen; handle_lock is where they part.
  if (state == varn_doctype_lock::mine || state == varn_doctype_lock::mine_elsewhere) {
    btnLock->setIcon(webui::WLink(std::string(kIcons) + "lock_open.png"));
    btnLock->setToolTip(qmk_loc(app_, "Bloquear para edición"));
    btnLock->setDisabled(false);
    btnSave->show();
    btnDelete->show();
    btnRefineByText->show();
    SetEditable(true);
    return;
  }
  btnLock->setIcon(webui::WLink(std::string(kIcons) + "lock.png"));
  if (state == varn_doctype_lock::other) {
    // The type stores just the holder's id, so the user is loaded to put a name in the tool tip.
    qmv_user holder(app_.client());
    holder.load_user(docType->id_edituser, "", "");
    btnLock->setToolTip(qmk_loc(app_, "Bloqueado para edición por otro usuario") + " (" + holder.get_username() + ")");
  } else {
    btnLock->setToolTip(qmk_loc(app_, "Click para bloquear para edición"));
    // A free type leaves the lock button active, since clicking it is how the user checks the type
    // out.
    btnLock->setDisabled(false);
  }
  // Free and held by another user end alike: no saving, no deleting and the status controls
  // disabled.
  btnSave->hide();
  btnDelete->hide();
  SetEditable(false);
}

// Counts the notes again at each redraw, which is how the button picks up notes added or removed
// in the dialog.
void varn_doctype_props::ShowNotes() {
  const int count = qmk_notes::get_notes_count(app_.client(), kNotesKind, docType->GetGuid());
  btnNotes->show();
  if (count < 1) {
    btnNotes->setText(qmk_loc(app_, "Sin notas"));
    // The same button serves one type after another, so the highlight of a type with notes must be
    // taken off.
    btnNotes->removeStyleClass("btn-info");
    return;
  }
  char text[128];
  std::snprintf(text, sizeof text, qmk_loc(app_, "%d notas").c_str(), count);
  btnNotes->setText(text);
  btnNotes->addStyleClass("btn-info");
}

// Works as a toggle: a type held by this session is checked in, and any other state tries a
// check-out. A hold in another session of the same user therefore leads to a check-out, though the
// icon already shows an open lock.
void varn_doctype_props::handle_lock() {
  CNFLogAv log(kModule, "varn_doctype_props::handle_lock", 0);
  if (!Ready()) return;
  C_Varnex_Job& job = *batch->GetJob();
  const std::string& user = app_.user().id();
  if (LockState(docType->editstatus, docType->id_edituser, docType->edit_holder, user, app_.client().lock_owner()) ==
      varn_doctype_lock::mine) {
    docType->db_CheckIn(job, user);
    typeUpdated.emit();
    Activation();
    return;
  }
  // Noted before the check-out, to compare with the version in the database afterwards. A type
  // loaded at version 3 while the database has 4 was changed meanwhile, so it is reloaded and its
  // documents need reprocessing. With equal versions the copy in memory is kept.
  const int version = docType->version;
  docType->db_CheckOut(batch, user);
  if (C_Varnex_Shared_Type::GetTypeVersion(job, docType->GetGuid()) != version) {
    // Reloads before the signals, so their receivers find the current content in the type.
    docType->Reload();
    typeUpdatedReprocess.emit();
  }
  typeUpdated.emit();
  // Redraws from the type's state even when the check-out didn't succeed.
  Activation();
}

// The three statuses take different paths. "configured" saves, sets the status, notifies and
// checks in; "toreview" does the same but keeps the hold; "toconfigure" saves nothing first, and
// notifies the same recipients as "toreview".
void varn_doctype_props::handle_set_status(const std::string& status) {
  CNFLogAv log(kModule, "varn_doctype_props::handle_set_status", 0);
  if (!Ready()) return;
  C_Varnex_Job& job = *batch->GetJob();
  const std::string& user = app_.user().id();
  if (docType->db_CanEditType(job, user)) {
    // Edits pending in memory are stored before the status changes, so the type isn't announced as
    // configured or for review with older content.
    if (status != "toconfigure") {
      docType->SetEdited();
      docType->Save(job);
    }
    if (status == "configured") ++configuredCount;
    docType->db_SetStatus(job, status, user);
    if (status == "configured") {
      docType->OnDocumentType_Configured_Recipients(batch, currentItem, &job, app_.user().get_username());
      // The check-in is the last step, after the status and the notification, because it gives up
      // the hold under which the steps above are done.
      docType->db_CheckIn(job, user);
    } else {
      docType->OnDocumentType_ToReview_Recipients(batch, currentItem, &job, app_.user().get_username());
    }
    typeUpdated.emit();
  }
  // Outside the permission test on purpose: when the change is refused, this puts the buttons back
  // to the type's real status.
  Activation();
}

// Records the change as an activity of the current user, tied to the type by its id.
void varn_doctype_props::LogTypeChange(const std::string& description) {
  qmv_user::log_user_activity(app_.client(), app_.user().id(), "UserDocumentTypeChanged", description, 1,
                              docType->GetGuid(), "document_type", 0);
}

// The confirmation comes before anything is touched, and the right to edit is asked after it.
// Without that right, nothing is changed or logged.
void varn_doctype_props::handle_reset_zones() {
  CNFLogAv log(kModule, "varn_doctype_props::handle_reset_zones", 0);
  if (!Ready()) return;
  if (!qmk_confirmed({"Acción", "¿Está seguro?"})) return;
  C_Varnex_Job& job = *batch->GetJob();
  const std::string& user = app_.user().id();
  if (!docType->db_CanEditType(job, user)) return;
  // The type is emptied, marked as edited and saved before the status is set, so "toconfigure" is
  // recorded for a type whose cleared content is already stored.
  docType->CleanObjs();
  docType->SetEdited();
  docType->Save(job);
  LogTypeChange("Document Type Reset");
  docType->db_SetStatus(job, "toconfigure", user);
  docType->OnDocumentType_ToReview_Recipients(batch, currentItem, &job, app_.user().get_username());
  // Clearing the zones affects what is read from the documents, hence the signal for reprocessing.
  typeUpdatedReprocess.emit();
}

// Asks the core as the other actions do: a box enabled in the browser is no right to edit.
void varn_doctype_props::handle_offset_detection() {
  CNFLogAv log(kModule, "varn_doctype_props::handle_offset_detection", 0);
  if (!Ready()) return;
  C_Varnex_Job& job = *batch->GetJob();
  const int wanted = chkOffsetDetection->isChecked() ? 1 : 0;
  // Nothing to change and no right to edit end the same way: the redraw sets the box from the
  // type, which undoes a refused click.
  if (docType->offset_detection == wanted || !docType->db_CanEditType(job, app_.user().id())) {
    Activation();
    return;
  }
  LogTypeChange(wanted ? "offset detection set to true" : "offset detection set to false");
  // With detection on and the box cleared, wanted is 0: it is written to the type, saved, and the
  // documents are reprocessed with the new setting.
  docType->offset_detection = wanted;
  docType->SetEdited();
  docType->Save(job);
  typeUpdatedReprocess.emit();
  Activation();
}

void varn_doctype_props::handle_notes() {
  CNFLogAv log(kModule, "varn_doctype_props::handle_notes", 0);
  // Asks for the type alone and not for Ready, so a missing batch doesn't stop the notes: the
  // title then lacks the type's name and the dialog gets no batch.
  if (!docType) return;
  std::string title = qmk_loc(app_, "Notas tipo de documento") + " ";
  if (batch && batch->GetJob()) title += C_Varnex_Shared_Type::GetTypeName(*batch->GetJob(), docType->GetGuid());
  qmk_dlg_viewnotes notes(title);
  if (batch) {
    notes.batch = batch;
    notes.doctype = docType;
  }
  notes.ShowDialog(kNotesKind, docType->GetGuid(), 1);
  // Redraws after the dialog, so the notes count is read again.
  Activation();
}

// Creates nothing itself: it tells the user to select an area and then signals the start. The
// message box has just an Ok button, and its answer isn't used.
void varn_doctype_props::handle_refine_by_text() {
  CNFLogAv log(kModule, "varn_doctype_props::handle_refine_by_text", 0);
  if (!docType) return;
  webui::WMessageBox::show(
      qmk_loc(app_, "Crear subtipo por texto"),
      webui::escapeHtml(
          qmk_loc(app_, "Seleccione un área amplia alrededor del texto que desea buscar para detectar el subtipo")),
      webui::StandardButton::Ok);
  refineTypeByTextStarted.emit();
}
