#pragma once
// A test-only screen in the dashboard's slot of the capture-table dialogs' test server: the
// first document of the capture-table fixture batch on a page canvas, table 1's real module
// reached through a registration of the canvas, and buttons that open the column reading
// dialog for a column ("open_ocr_<column id>", as the column menu does) and the table options
// ("open_config", as the panel does). After the reading dialog closes, "ocr_state" shows the
// column's settings as "engine|davezar|adjust_to_text|dilate_level|crop folder gone".

#include <webserver/session/qmk_screen.h>

#include <memory>
#include <string>

class C_LinkedModule;
class C_Varnex_Batch;
class C_Varnex_Job;
class XgridTableModule;
class qmk_imagew_canvas;
class varn_HOCR;
namespace webui {
class WText;
}  // namespace webui

class XgridDialogsTestScreen : public qmk_screen {
 public:
  XgridDialogsTestScreen();
  ~XgridDialogsTestScreen() override;

  int BuildView(webui::WVBoxLayout* layout, int argument) override;

 private:
  void OpenReading(const std::string& column_id);
  void OpenOptions();

  std::unique_ptr<C_Varnex_Job> job_;
  std::unique_ptr<C_Varnex_Batch> batch_;
  std::unique_ptr<XgridTableModule> module_;
  std::unique_ptr<C_LinkedModule> link_;
  std::unique_ptr<varn_HOCR> words_;  // the page's words, as the canvas holds them once shown
  qmk_imagew_canvas* canvas_ = nullptr;
  webui::WText* state_ = nullptr;
};
