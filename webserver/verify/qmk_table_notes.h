#pragma once
// The list of notes of one object, one note per table row: its state button (a menu of
// states for editors), the author, the date and the text.

#include <webui/WObject.h>

#include <memory>
#include <string>

namespace webui {
class WPushButton;
class WTable;
class WWidget;
}  // namespace webui

class qmk_table_notes : public webui::WObject {
 public:
  qmk_table_notes() = default;

  // A new table inside a new scroll area, returned for the caller's layout.
  std::unique_ptr<webui::WWidget> CreateTable();
  int Populate(const std::string& table_name, const std::string& object_id);

  // The icon of a note's state on its button.
  static std::string StateIcon(const std::string& state);
  // The heading markup of a note: the author and the date, escaped.
  static std::string AuthorHeading(const std::string& author);
  static std::string DateHeading(const std::string& date);
  // The state menu of a note's button (four states, then "Borrar nota" after a confirmation):
  // each entry writes the state through the core and changes the button's icon.
  static void AddStateMenu(webui::WPushButton* button, const std::string& table_name, const std::string& note_id);

  webui::WTable* table = nullptr;
};
