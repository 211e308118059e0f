/*
 * Loads the fixture batch, shows it in the document grid and opens one workspace dialog for each
 * named button. BuildView must have succeeded before a button is used, because the handlers rely
 * on the batch, the grid and the result text it creates. They work on the document last selected
 * in the grid, or on the first one before any selection. When a dialog ends, its handler writes a
 * short line to the result text, which a browser test can read.
 */
#include "VerifyDialogsTestScreen.h"

#include "VerifyDialogsFixture.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/verify/qmk_batch_tableview.h>
#include <webserver/verify/qmk_dlg_fsitem_sysview.h>
#include <webserver/verify/qmk_dlg_showobj_info.h>
#include <webserver/verify/qmk_dlg_viewdoctype.h>
#include <webserver/verify/qmk_dlg_viewnotes.h>
#include <webserver/verify/qmk_dlg_viewobj_log.h>
#include <webserver/verify/qmk_history_obj.h>
#include <webserver/verify/qmk_history_panel.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

namespace {

// The name serves as both label and object name, so a test can find the button by the text it
// shows. The action is copied into the connection and outlives this call; the actions passed in
// below capture the screen itself, which therefore has to outlive its buttons.
void AddButton(webui::WContainerWidget* box, const std::string& name, std::function<void()> action) {
  auto* button = box->addNew<webui::WPushButton>(name);
  button->setObjectName(name);
  button->clicked().connect([action] { action(); });
}

}  // namespace

// The session's application is dereferenced at once, so the screen can only be created inside a
// running session.
VerifyDialogsTestScreen::VerifyDialogsTestScreen() : app_(*qmk_app::instance()) {}

// Defined here because the header only forward-declares the batch and the grid, and their
// unique_ptr members need the complete types to delete them. The grid is declared after the batch,
// so it is destroyed first, while the batch it points to still exists.
VerifyDialogsTestScreen::~VerifyDialogsTestScreen() = default;

int VerifyDialogsTestScreen::BuildView(webui::WVBoxLayout* layout, int) {
  // The session leaves the core client's user empty after a form sign-in; the workspace's
  // notifications are logged under it.
  app_.set_current_user_id(app_.user().id());
  batch_ = std::make_unique<C_Varnex_Batch>(app_.client(), 0, nullptr);
  // A failed load returns 0 before anything is added to the layout.
  if (!batch_->Load(VerifyDialogsFixture::kJob, VerifyDialogsFixture::kBatch, 1, 0, "")) return 0;
  // Gives the history panel something to show: it keeps an OpenDocument entry when the description
  // names the open batch and the type is "document", which is how this one is written.
  qmv_user::log_user_activity(app_.client(), app_.user().id(), "OpenDocument", "open " + batch_->GetGuid(), 1,
                              batch_->GetGuid(), "document", 0);

  auto box = std::make_unique<webui::WContainerWidget>();
  // The plain pointer stays valid after the box is moved into the layout, since the move hands
  // over ownership and not the object.
  auto* b = box.get();
  b->addNew<webui::WText>(app_.user().get_username(), webui::TextFormat::Plain)->setObjectName("who");
  AddButton(b, "open_notes", [this] { OpenDocumentNotes(); });
  AddButton(b, "open_type_notes", [this] { OpenTypeNotes(); });
  AddButton(b, "open_history", [this] { OpenHistory(); });
  AddButton(b, "open_document_history", [this] { OpenDocumentHistory(); });
  AddButton(b, "open_object_log", [this] { OpenObjectLog(); });
  AddButton(b, "open_field_info", [this] { OpenFieldInfo(); });
  AddButton(b, "open_sysview", [this] { OpenSystemView(); });
  AddButton(b, "open_doctype", [this] { OpenDocumentType(); });
  AddButton(b, "open_columns", [this] { grid_->ShowColumnsDialog(); });
  result_ = b->addNew<webui::WText>("", webui::TextFormat::Plain);
  result_->setObjectName("result");
  layout->addWidget(std::move(box), 0);

  grid_ = std::make_unique<qmk_batch_tableview>(batch_.get());
  auto grid_box = std::make_unique<webui::WContainerWidget>();
  grid_box->setHeight(webui::WLength(320));
  grid_box->setLayout(grid_->CreateView(1));
  layout->addWidget(std::move(grid_box), 0);
  grid_->PopulateBatch();
  // This is the only place that changes the selection. The position is zero-based, so picking the
  // first document writes "selected 0001".
  grid_->document_selected().connect([this](varn_item* document) {
    selected_ = document;
    result_->setText("selected " + qmk_batch_tableview::DocumentNumber(batch_->GetFS().find_item_position(document)));
  });
  return 1;
}

// Callers use the result without a null check, so the batch must hold at least one document.
varn_item* VerifyDialogsTestScreen::CurrentDocument() const {
  return selected_ ? selected_ : batch_->GetFS().get_item(0);
}

// The dialog is a local object and only borrows the batch and the document, so ShowDialog has to
// finish before this function returns.
void VerifyDialogsTestScreen::OpenDocumentNotes() {
  qmk_dlg_viewnotes dialog("Notas del documento");
  dialog.batch = batch_.get();
  dialog.document = CurrentDocument();
  dialog.ShowDialog("qmv_notes_document", CurrentDocument()->get_guid(), 1);
  result_->setText("notes closed");
}

void VerifyDialogsTestScreen::OpenTypeNotes() {
  // Declared before the dialog, which keeps a pointer to it, so that the type is destroyed after
  // the dialog. If the type does not load, no dialog opens and the result text keeps its previous
  // value.
  C_Varnex_Shared_Type type(app_.client());
  const std::string type_id = CurrentDocument()->get_FieldValue("shared_type_id", "");
  if (!type.Load(*batch_->GetJob(), type_id)) return;
  qmk_dlg_viewnotes dialog("Notas tipo de documento " + type.GetTypeName());
  dialog.batch = batch_.get();
  dialog.doctype = &type;
  dialog.ShowDialog("qmv_notes_document_type", type.GetGuid(), 1);
  result_->setText("type notes closed");
}

void VerifyDialogsTestScreen::OpenHistory() {
  qmk_history_panel dialog("Historial (" + app_.user().get_username() + ")");
  dialog.batch = batch_.get();
  const int accepted = dialog.ShowDialog();
  // The panel may have hidden documents through their visible flags. Adding up the flags counts
  // those left, so three documents with one hidden report "visible 2".
  int visible = 0;
  for (int i = 0; i < batch_->GetFS().get_item_count(); ++i) visible += batch_->GetFS().get_item(i)->visible;
  result_->setText("history " + std::to_string(accepted) + " visible " + std::to_string(visible));
  // Fills the grid again, because the flags may have changed while the panel was open.
  grid_->PopulateBatch();
}

void VerifyDialogsTestScreen::OpenDocumentHistory() {
  qmk_history_obj dialog("Historial");
  dialog.obj_type = "document";
  dialog.obj_id = CurrentDocument()->get_guid();
  dialog.ShowDialog();
  result_->setText("document history closed");
}

void VerifyDialogsTestScreen::OpenObjectLog() {
  qmk_dlg_viewobj_log dialog(CurrentDocument()->get_guid(), "Batch log");
  dialog.ShowDialog();
  result_->setText("log closed");
}

void VerifyDialogsTestScreen::OpenFieldInfo() {
  varn_user_field_info* field = batch_->GetJob()->GetUserField("Importe");
  qmk_dlg_showobj_info dialog(field, CurrentDocument(), "Field 'Importe' info");
  dialog.ShowDialog();
  result_->setText("field info closed");
}

void VerifyDialogsTestScreen::OpenSystemView() {
  // The view receives the document's first child item, not the document itself.
  qmk_dlg_fsitem_sysview dialog(CurrentDocument()->get_item(0), "Información del documento");
  dialog.ShowDialog();
  result_->setText("sysview closed");
}

void VerifyDialogsTestScreen::OpenDocumentType() {
  const std::string type_id = CurrentDocument()->get_FieldValue("shared_type_id", "");
  qmk_dlg_viewdoctype dialog(qmk_loc(app_, "Tipo de documento:") + " " +
                             C_Varnex_Shared_Type::GetTypeName(*batch_->GetJob(), type_id));
  // The number that show returns goes into the result text, so a test can tell how the dialog
  // ended.
  result_->setText("doctype " + std::to_string(dialog.show(batch_->GetJob(), type_id)));
}
