#pragma once
// The entities screen ("/Entities"), administrators only: on the left the entities with new,
// edit and delete and a search box; on the right the users of the selected entity. Every
// handler first checks that the signed-in user is still an active administrator.

#include <webserver/session/qmk_screen.h>

#include <webui/JSignal.h>
#include <webui/WObject.h>

#include <memory>
#include <optional>
#include <string>

namespace webui {
class WLineEdit;
class WPushButton;
class WToolBar;
class WVBoxLayout;
}  // namespace webui

class varn_entities_table;
class varn_users_table;
struct varn_entity;

class qmk_entities : public qmk_screen, public webui::WObject {
 public:
  qmk_entities();
  ~qmk_entities() override;

  // Builds the screen into the dispatcher's layout; always nonzero.
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }

  void NewEntity();
  void EditEntity();
  void deleteEntity();
  void EntityAddDeleteUsers();
  void Handle_SelectionChanged();
  void UpdateButtons();
  void Handle_SearchBoxChanged(const std::string& text);
  void Refresh();
  void CurrentEntityEdited();

 private:
  std::unique_ptr<webui::WToolBar> EntitiesToolBar();
  std::unique_ptr<webui::WToolBar> UsersToolBar();
  // The one selected row, or none (after saying so) when another number of rows is selected.
  std::optional<int> SingleSelectedRow(bool tell);
  // The selected entity read again from the database, or none after showing the reason.
  std::optional<int> LoadSelected(varn_entity& entity);

  std::unique_ptr<varn_entities_table> entities_table_;
  std::unique_ptr<varn_users_table> users_table_;
  webui::WLineEdit* search_box_ = nullptr;
  std::unique_ptr<webui::JSignal<std::string>> search_changed_;
  webui::WPushButton* new_button_ = nullptr;
  webui::WPushButton* edit_button_ = nullptr;
  webui::WPushButton* delete_button_ = nullptr;
  webui::WPushButton* users_button_ = nullptr;
};
