/*
 * Lists the notes kept for one object and, when asked, lets the user write another. ShowDialog
 * stores the table name and object id, builds the widgets and blocks in exec(). Meanwhile one
 * footer button drives Handle_AddNote, which saves, refills the list and notifies. The stored pair
 * is used for both reading and saving, so a new note lands on the object whose list is shown. The
 * opener sets batch, document and doctype beforehand, because Notify picks its recipients from
 * them.
 */
#include "qmk_dlg_viewnotes.h"

#include "qmk_table_notes.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_notes.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>
#include <webui/WTextArea.h>
#include <webui/WVBoxLayout.h>

namespace {

constexpr const char* kAddSection =
    "\t<div class=\"form-horizontal\">\t\t<div class=\"form-group\"><div "
    "class=\"col-xs-12\">${new_note}</div></div>\t</div>";

}  // namespace

qmk_dlg_viewnotes::qmk_dlg_viewnotes(const std::string& title) : webui::WDialog(title) {
  setObjectName("notes_dialog");
}

qmk_dlg_viewnotes::~qmk_dlg_viewnotes() = default;

std::string qmk_dlg_viewnotes::NewNoteState(bool editor) { return editor ? "INFO" : "PENDING"; }

// The close button wired here calls reject(), so closing with it returns 0, as does a call without
// an application instance.
int qmk_dlg_viewnotes::ShowDialog(const std::string& table_name, const std::string& object_id, int add_flag) {
  qmk_app* app = qmk_app::instance();
  if (!app) return 0;
  notes_table = table_name;
  parent_id = object_id;
  resize(webui::WLength(640), webui::WLength(540));
  // The kit sizes the dialog's frame; the body gets the room left by title and footer.
  contents()->setHeight(webui::WLength(400));
  auto* layout = contents()->setLayout(std::make_unique<webui::WVBoxLayout>());
  webui::WPushButton* add_button = nullptr;
  if (add_flag) {
    auto section = std::make_unique<webui::WTemplate>(kAddSection);
    auto* text_area = section->bindNew<webui::WTextArea>("new_note");
    text_area->setObjectName("new_note");
    text_area->setHeight(webui::WLength(200));
    auto button = std::make_unique<webui::WPushButton>(qmk_loc_current("Añadir nota"));
    // The raw pointer is taken before the button is moved into the footer, because the click
    // handler still needs it.
    add_button = button.get();
    add_button->setObjectName("add_note");
    add_button->setIcon(webui::WLink("qmv/icons_o/24x24/plus.png"));
    // With existing notes the editor starts hidden and the first click only reveals it. With a
    // count of 0 it starts open and the label already says "Guardar nota", so the first click
    // saves.
    if (qmk_notes::get_notes_count(app->client(), notes_table, parent_id) != 0) {
      text_area->hide();
    } else {
      add_button->setText(qmk_loc_current("Guardar nota"));
    }
    add_button->clicked().connect([this, text_area, add_button] { Handle_AddNote(text_area, add_button); });
    layout->addWidget(std::move(section), 0);
    footer()->addWidget(std::move(button));
  }
  // Kept in a member rather than a local so that Handle_AddNote can refill the same table after a
  // save.
  table_notes = std::make_unique<qmk_table_notes>();
  layout->addWidget(table_notes->CreateTable(), 1);
  table_notes->Populate(notes_table, parent_id);
  auto* close = footer()->addNew<webui::WPushButton>(qmk_loc_current("Cerrar"));
  close->setObjectName("notes_close");
  close->setIcon(webui::WLink("qmv/icons_o/24x24/check.png"));  // closing deletes nothing
  close->clicked().connect([this] { reject(); });
  return exec() == webui::DialogCode::Accepted ? 1 : 0;
}

// One button has two roles, told apart by whether the text area is hidden: hidden means reveal and
// relabel, visible means save. Label and visibility must therefore change together.
void qmk_dlg_viewnotes::Handle_AddNote(webui::WTextArea* text_area, webui::WPushButton* button) {
  qmk_app* app = qmk_app::instance();
  if (!app || !app->has_user()) return;
  if (text_area->isHidden()) {
    button->setText(qmk_loc_current("Guardar nota"));
    text_area->show();
    text_area->setFocus();
    return;
  }
  const std::string user_name = app->user().get_username();
  const std::string text = text_area->text();
  const std::string state = NewNoteState(app->user().IsEditor());
  // A failed save returns before the text is cleared, so the user keeps what was typed and can try
  // again.
  if (!qmk_notes::save_note(app->client(), notes_table, parent_id, user_name, text, state)) {
    webui::WMessageBox::show(qmk_loc_current("Error"), qmk_loc_current("Error guardando nota"),
                             webui::StandardButton::Ok);
    return;
  }
  text_area->setText("");
  if (table_notes) table_notes->Populate(notes_table, parent_id);
  text_area->hide();
  button->setText(qmk_loc_current("Añadir nota"));
  Notify(user_name, text);
}

// A document takes precedence over a document type, so at most one of the two is notified. Without
// a batch neither is.
void qmk_dlg_viewnotes::Notify(const std::string& user_name, const std::string& text) {
  if (batch && document) {
    batch->OnCommented_Document_Recipients(document, user_name, text);
    return;
  }
  if (batch && doctype) doctype->OnCommented_DocumentType_Recipients(batch, nullptr, batch->GetJob(), user_name, text);
}
