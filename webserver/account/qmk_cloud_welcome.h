#pragma once
// The welcome and profile page of a signed-in cloud user ("/CloudWelcome"). The dispatcher
// forces it until the user has stored a date format and a decimal separator and pressed
// "Finalizar configuración"; afterwards "Guardar configuración" leads to the start page.

#include <webserver/session/qmk_screen.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class qmk_app;

namespace webui {
class WComboBox;
class WContainerWidget;
class WDialog;
class WTable;
class WToolBar;
}  // namespace webui

class qmk_cloud_welcome : public qmk_screen {
 public:
  qmk_cloud_welcome() = default;

  // Builds the whole page into the session's root, the header bar included; the
  // dispatcher's layout is not used.
  void Show();
  int BuildView(webui::WVBoxLayout* layout, int) override;

  // The panel buttons; each ends by rebuilding the page through the dispatcher, which
  // deletes this object, so they run on the session alone.
  static void handle_finish_configuration(qmk_app& app);
  static void handle_save_configuration(qmk_app& app);
  bool handle_view_clouduser_apps();
  void handle_regional_settings();
  void handle_save_regional_settings(webui::WComboBox& date_list, webui::WComboBox& separator_list);
  void handle_ocr_settings();
  void handle_ocr_language_clicked(const std::string& language, bool checked);

  // The 26 languages of the OCR dialog, in order; also the parameters' suffixes.
  static const std::vector<std::string>& OcrLanguages();
  // The three date formats of the regional dialog.
  static const std::vector<std::string>& DateFormats();
  // "." or "," for a browser locale such as "es-ES" or "en-US".
  static std::string DecimalPointOfLocale(const std::string& locale);

 private:
  std::unique_ptr<webui::WContainerWidget> AccountPanel(qmk_app& app, bool finished);
  std::unique_ptr<webui::WContainerWidget> OptionsPanel(qmk_app& app);
  void AddTool(webui::WToolBar& bar, const char* text, const char* icon, const char* tooltip,
               std::function<void()> handler);
  void FillJobTable(webui::WTable& table, const std::string& role);
  void RunDialog(webui::WDialog& dialog, bool* accepted);
};
