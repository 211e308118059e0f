#pragma once
// The page canvas of the workspace as far as it stands here: the current page shown as a
// plain image (served privately to this page's browser), with the members and calls the
// workspace relies on. Drawing, zones and mouse modes come with the canvas folder.

#include <webui/WContainerWidget.h>

#include <memory>
#include <string>

class C_Varnex_Batch;
class varn_item;

namespace webui {
class WFileResource;
class WImage;
}  // namespace webui

class qmk_imagew_canvas : public webui::WContainerWidget {
 public:
  qmk_imagew_canvas();
  ~qmk_imagew_canvas() override;

  // Shows that page (none: the canvas is emptied); its document becomes the current one.
  void SetPage(varn_item* page, C_Varnex_Batch* batch);
  void SetCursorMode(int mode) { cursor_mode = mode; }
  void SetZoneToolTarget(const std::string& field, const std::string& type, const std::string& extra);
  void SetEditMode(int flag) { edit_mode = flag; }
  void SetActivateLinkedModule(const std::string& module) { linked_module = module; }

  varn_item* document = nullptr;  // current document
  varn_item* page = nullptr;      // current page
  int mode = 0;                   // 0 data entry, 1 template configuration
  int cursor_mode = 0;
  int edit_mode = 0;
  std::string linked_module;

 private:
  webui::WImage* image_ = nullptr;
  std::shared_ptr<webui::WFileResource> resource_;
};
