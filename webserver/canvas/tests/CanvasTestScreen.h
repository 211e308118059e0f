#pragma once
// A test-only screen in the dashboard's slot of the canvas's test server: two page canvases,
// one above the other, each showing a fixture page with one capture zone, and buttons that zoom the
// first one to sectors as the workspace's keys will.

#include <webserver/session/qmk_screen.h>

#include <memory>
#include <string>

class C_Varnex_Shared_Type_DataField;

class CanvasTestScreen : public qmk_screen {
 public:
  // The fixture pages, made by the server before it starts.
  static std::string PagePath(const std::string& folder, int number);
  static bool WritePages(const std::string& folder);

  explicit CanvasTestScreen(std::string folder);
  ~CanvasTestScreen() override;

  int BuildView(webui::WVBoxLayout* layout, int argument) override;

 private:
  std::string folder_;
  std::unique_ptr<C_Varnex_Shared_Type_DataField> zone_;
};
