#pragma once
// The administrator's read-only view of the web server's environment ("/environment"): the
// station configuration of this session, the session count, the request that started the
// session, the client's address, host name and languages. No password is ever shown.

#include "qmk_screen.h"

#include <memory>
#include <string>

namespace webui {
class WHBoxLayout;
class WStandardItemModel;
class WTableView;
}  // namespace webui

class qmk_env_view_app : public qmk_screen {
 public:
  qmk_env_view_app() = default;
  ~qmk_env_view_app() override;

  // Builds the table into `layout` and returns its new row layout; null for a session whose
  // user is no administrator (the page stays empty).
  webui::WHBoxLayout* CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout) ? 1 : 0; }

  // Appends one row; nothing before the model exists. A name that speaks of a password or
  // secret gets the mask instead of its value.
  void AddItem(const std::string& name, const std::string& value);

  static constexpr const char* kMask = "******************";
  static bool IsSecretName(const std::string& name);

 private:
  void AddConfiguration();
  void AddRequest();

  std::shared_ptr<webui::WStandardItemModel> env_model;
  webui::WTableView* env_view = nullptr;
};
