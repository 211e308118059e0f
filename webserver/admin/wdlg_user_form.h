#pragma once
// What the create-user and edit-user dialogs share: the user types and their entries, the
// grid rows of caption and field, the verdict hints, the e-mail and password checks and
// the two visibility restrictions.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace webui {
class WCheckBox;
class WComboBox;
class WDialog;
class WGridLayout;
class WLineEdit;
class WPushButton;
class WText;
class WVBoxLayout;
class WWidget;
}  // namespace webui

class qmv_user;

namespace wdlg_user_form {

// The types the dialogs offer, in combo-box order: entry (translated) and stored type.
struct TypeEntry {
  const char* entry;
  const char* type;
};
extern const std::vector<TypeEntry> kTypes;  // Administrador, Editor, Operador, Indexador, Cloud

// The combo box with the first `count` entries of kTypes in column 1 of the row, with the
// caption (shown as given) as its buddy label.
webui::WComboBox* AddTypeRow(webui::WGridLayout& grid, int row, const std::string& caption, int count);
// The stored type of the combo box's current entry (empty when none).
std::string TypeOfEntry(const webui::WComboBox& combo);
// The entry index of a stored type, compared exactly; -1 for another type.
int EntryOfType(const std::string& type);

// A line edit named `name` (password echo when `password`) in the grid's column 1 at `row`,
// with the caption (translated) as its buddy label in column 0.
webui::WLineEdit* AddField(webui::WGridLayout& grid, int row, const std::string& caption, const std::string& name,
                           bool password = false);
// A hint text (translated) in column 1 of the row.
webui::WText* AddHint(webui::WGridLayout& grid, int row, const std::string& text, const std::string& name);
// Sets the hint's text (translated) in red for a failure, dark green for a pass.
void SetVerdict(webui::WText& hint, const std::string& text, bool pass);

// The e-mail verdict; true when it passes.
bool CheckEmail(webui::WText& hint, const std::string& email);
// The password verdict; true when it lets the confirm button be enabled. An empty password
// shows `empty_text`: in red and failing, unless `empty_passes` (then its colour stays).
bool CheckPasswords(webui::WText& hint, const std::string& password, const std::string& repeat,
                    const std::string& empty_text, bool empty_passes);

// The two restriction boxes ("view_only_own_batches", "view_only_own_entities").
struct Restrictions {
  webui::WCheckBox* own_batches = nullptr;
  webui::WCheckBox* own_entities = nullptr;
};
Restrictions AddRestrictions(webui::WGridLayout& grid, int first_row);
void LoadRestrictions(const Restrictions& boxes, qmv_user& user);
void StoreRestrictions(const Restrictions& boxes, qmv_user& user);

// The spacer label's markup: twelve non-breaking spaces.
std::string Spacer();
// A footer button (translated text, icon, object name).
webui::WPushButton* AddFooterButton(webui::WDialog& dialog, const std::string& text, const std::string& icon,
                                    const std::string& name);
// The grid and below it the status line "Establezca nombre de usuario y e-mail".
void AddGridAndStatus(webui::WVBoxLayout& box, std::unique_ptr<webui::WGridLayout> grid);
// What both dialogs wire alike: the dialog's end runs `finish`; Enter in its content and a
// click on `confirm` run `save`; `cancel` rejects; each change of a text field runs `check`.
void WireForm(webui::WDialog& dialog, webui::WPushButton& confirm, webui::WPushButton& cancel,
              std::initializer_list<webui::WLineEdit*> edits, const std::function<void()>& save,
              const std::function<void()>& check, const std::function<void()>& finish);
// "Info" box with the translated text.
void ShowInfo(const std::string& text);

}  // namespace wdlg_user_form
