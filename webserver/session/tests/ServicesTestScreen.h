#pragma once
// A test-only screen in the dashboard's slot of the services test server: buttons that start
// the session services from a page (holding and asking for a batch, instant messages, the
// session rows, core scripts and a long operation with its progress dialog).

#include <webserver/session/qmk_screen.h>

#include <string>

namespace webui {
class WCheckBox;
class WContainerWidget;
class WLineEdit;
class WText;
class WTextArea;
}  // namespace webui

class qmk_app;

class ServicesTestScreen : public qmk_screen {
 public:
  ServicesTestScreen();
  ~ServicesTestScreen() override;

  int BuildView(webui::WVBoxLayout* layout, int argument) override;
  int SaveBeforeClose() override;

 private:
  void Hold();
  void Request();
  void SendMessage();
  void ListSessions();
  void RunScript();
  void LongWork();
  void FailingWork();
  std::string SessionOf(const std::string& user_name);

  qmk_app& app_;
  webui::WLineEdit* batch_key_ = nullptr;
  webui::WLineEdit* draft_ = nullptr;
  webui::WCheckBox* fail_save_ = nullptr;
  webui::WLineEdit* message_user_ = nullptr;
  webui::WLineEdit* message_text_ = nullptr;
  webui::WTextArea* script_ = nullptr;
  webui::WLineEdit* steps_ = nullptr;
  webui::WText* result_ = nullptr;
};
