#pragma once
// The page canvas of the workspace as far as it stands here: the current page shown as a
// plain image (served privately to this page's browser), with the members and calls the
// workspace relies on. An image given by path is painted with the capture zones over it;
// mouse modes come with the canvas folder.

#include <webui/WContainerWidget.h>
#include <webui/WRectF.h>

#include <memory>
#include <string>
#include <vector>

class C_Varnex_Batch;
class C_Varnex_Shared_Type_DataField;
class qmk_imagew_zone_view;
class varn_item;
struct OcrWord;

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
  // Shows that image file (words: its page words, none here) fitted into the canvas.
  void SetImage(const std::string& path, const std::vector<OcrWord>* words);
  // Draws the field's capture zone over the image shown by SetImage.
  void AddDataZoneObject(C_Varnex_Shared_Type_DataField* field, int is_new);
  // The field's zone (millimetres) in pixels of an image at that resolution.
  static webui::WRectF ZonePixels(const C_Varnex_Shared_Type_DataField& field, int dpi);
  static constexpr int kSampleDpi = 200;  // as the core reads pages without "ImageDpi"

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
  qmk_imagew_zone_view* zone_view_ = nullptr;  // made by SetImage
  std::shared_ptr<webui::WFileResource> image_resource_;
};
