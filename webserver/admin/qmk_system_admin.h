#pragma once
// The system administration screen ("/administration"), administrators only: the system
// parameters of the database (but "md5salt"; the schema version read-only) and the global
// parameters of the station, each with an editor that stores a changed value when the field
// is left and logs it; a filter by name or value and a refresh. Values whose names say they
// are secrets are sent masked and logged hidden. Every handler first checks that the
// signed-in user is still an active administrator.

#include <webserver/session/qmk_screen.h>

#include <webui/WObject.h>

#include <memory>
#include <string>
#include <vector>

namespace webui {
class WLineEdit;
class WTable;
class WText;
}  // namespace webui

class qmk_system_admin : public qmk_screen, public webui::WObject {
 public:
  // One value editor: the parameter and its value when the table was filled.
  struct ChangeRecord {
    webui::WLineEdit* editor = nullptr;
    std::string name;
    std::string filled_value;  // as stored when the table was filled
    std::string stored_value;  // as stored now (after this page's own changes)
    int row = 0;
    bool global = false;
    bool masked = false;
  };

  qmk_system_admin();
  ~qmk_system_admin() override;

  // Builds the screen into the dispatcher's layout; 1.
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }

  void PopulateGlobals();
  void Handle_SearchBoxEdited();
  void Handle_ParamChanged(ChangeRecord& record);
  void Handle_GlobalParamChanged(ChangeRecord& record);
  void Handle_Refresh();

  // True for names that say "password", "passwd", "secret" or "token" (any letter case).
  static bool IsSecretName(const std::string& name);

 private:
  void AddSectionRow(const std::string& title);
  void AddParamRow(const std::string& name, const std::string& value, bool global);
  bool Matches(const std::string& name, const std::string& value, bool masked) const;
  // Logs the change and marks the row once `stored` says the value was kept; else shows why not.
  void Finish(ChangeRecord& record, const char* activity, const std::string& value, bool stored,
              const std::string& reason);

  webui::WTable* table_ = nullptr;
  webui::WLineEdit* search_box_ = nullptr;
  webui::WText* status_ = nullptr;
  std::string search_text_;
  std::string applied_search_text_;
  std::vector<std::unique_ptr<ChangeRecord>> records_;
};
