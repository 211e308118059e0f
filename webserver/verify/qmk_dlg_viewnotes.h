#pragma once
// The notes of one object (a document or a document type): the list, a section for writing
// a note, and the states editors set on each note. A saved note notifies the batch or the
// document type that the opener set.

#include <webui/WDialog.h>

#include <memory>
#include <string>

class C_Varnex_Batch;
class C_Varnex_Shared_Type;
class qmk_table_notes;
class varn_item;

namespace webui {
class WPushButton;
class WTextArea;
}  // namespace webui

class qmk_dlg_viewnotes : public webui::WDialog {
 public:
  explicit qmk_dlg_viewnotes(const std::string& title);
  ~qmk_dlg_viewnotes() override;

  // Runs the dialog for the notes of `object_id` in `table_name`; nonzero when accepted.
  int ShowDialog(const std::string& table_name, const std::string& object_id, int add_flag);
  void Handle_AddNote(webui::WTextArea* text_area, webui::WPushButton* button);

  // The state of a new note written by an editor or by anyone else.
  static std::string NewNoteState(bool editor);

  std::string notes_table;
  std::string parent_id;
  std::unique_ptr<qmk_table_notes> table_notes;
  C_Varnex_Shared_Type* doctype = nullptr;
  C_Varnex_Batch* batch = nullptr;
  varn_item* document = nullptr;

 private:
  void Notify(const std::string& user_name, const std::string& text);
};
