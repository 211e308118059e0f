#pragma once
// A test-only screen in the dashboard's slot of the canvas's test server: two page canvases,
// one above the other, each showing a fixture page with one capture zone, buttons that zoom the
// first one to sectors as the workspace's keys will, set its mouse mode and its edit mode, and
// the list of the first canvas's signals as text ("signals"). The first canvas shows its page
// as a page of an in-memory batch whose document type holds the zone, and a button links the
// test capture-table module to it through its viewer bridge.

#include "CanvasTestGridModule.h"

#include <webserver/session/qmk_screen.h>

#include <memory>
#include <string>

class C_Varnex_Batch;
class C_Varnex_Job;
class C_Varnex_Shared_Type;
class C_Varnex_Shared_Type_DataField;
class qmk_imagew_canvas;
class varn_item;
namespace webui {
class WContainerWidget;
class WText;
}  // namespace webui

class CanvasTestScreen : public qmk_screen {
 public:
  // The fixture pages, made by the server before it starts.
  static std::string PagePath(const std::string& folder, int number);
  static bool WritePages(const std::string& folder);

  explicit CanvasTestScreen(std::string folder);
  ~CanvasTestScreen() override;

  int BuildView(webui::WVBoxLayout* layout, int argument) override;

 private:
  void ShowOnBatch(qmk_imagew_canvas* canvas);
  void AddModeButtons(webui::WContainerWidget* buttons, qmk_imagew_canvas* canvas);
  void ListSignals(qmk_imagew_canvas* canvas);
  void Note(const std::string& line);

  std::string folder_;
  std::unique_ptr<C_Varnex_Shared_Type_DataField> zone_;
  std::unique_ptr<C_Varnex_Job> job_;
  std::unique_ptr<C_Varnex_Batch> batch_;
  std::unique_ptr<C_Varnex_Shared_Type> type_;
  std::unique_ptr<varn_item> document_;
  CanvasTestGridModule module_;
  webui::WText* signals_ = nullptr;
  std::string signal_lines_;
};
