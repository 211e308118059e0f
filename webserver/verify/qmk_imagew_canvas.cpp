/*
 * Shows an image in one of two ways inside the same widget. SetPage serves a batch page's file to
 * a plain image element, while SetImage hides that element and paints a file through a zone view
 * made on first use. AddDataZoneObject has to follow SetImage, since it does nothing without the
 * zone view and each new image clears the earlier zones.
 */
#include "qmk_imagew_canvas.h"

#include "qmk_imagew_zone_view.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/log/CNFLogAv.h>
#include <webui/WFileResource.h>
#include <webui/WImage.h>

#include <opencv2/imgcodecs.hpp>

#include <filesystem>

namespace {

std::string MimeTypeOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // Lower-casing makes "scan.TIF" count as image/tiff. The cast to unsigned char is needed because
  // tolower is undefined for negative values.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") return "image/png";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".tif" || extension == ".tiff") return "image/tiff";
  return "application/octet-stream";
}

}  // namespace

qmk_imagew_canvas::qmk_imagew_canvas() {
  setObjectName("qmk_imagew_canvas");
  image_ = addNew<webui::WImage>();
  image_->setObjectName("qmk_page_image");
  image_->setInline(false);
  // The whole page fits into the canvas, which fills its place in the workspace.
  image_->setAttributeValue("style", "width:100%;height:100%;object-fit:contain;object-position:center top");
}

qmk_imagew_canvas::~qmk_imagew_canvas() = default;

void qmk_imagew_canvas::SetPage(varn_item* new_page, C_Varnex_Batch* batch) {
  CNFLogAv log("varn_qmv.exe", "qmk_imagew_canvas::SetPage");
  // A page given without a batch counts as no page, so page and document are both reset and the
  // image is emptied.
  page = batch ? new_page : nullptr;
  document = page ? page->parent() : nullptr;
  if (!page) {
    resource_.reset();
    image_->setImageLink(webui::WLink());
    image_->setAttributeValue("data-page", "");
    return;
  }
  // A fresh resource per page gives the image a new address, so the browser never shows
  // the previous page from its cache.
  const std::string file = page->get_ImageFile();
  resource_ = std::make_shared<webui::WFileResource>(MimeTypeOf(file), file);
  image_->setImageLink(webui::WLink(resource_));
  image_->setAttributeValue("data-page", page->get_guid());
}

void qmk_imagew_canvas::SetZoneToolTarget(const std::string&, const std::string&, const std::string&) {}

void qmk_imagew_canvas::SetImage(const std::string& path, const std::vector<OcrWord>*) {
  CNFLogAv log("varn_qmv.exe", "qmk_imagew_canvas::SetImage");
  if (!zone_view_) {
    zone_view_ = addNew<qmk_imagew_zone_view>();
    zone_view_->setObjectName("qmk_zone_view");
  }
  image_->setHidden(true);
  // Decoded here only to learn the size in pixels, since the browser loads the picture itself by
  // URL. An empty path or an unreadable file gives an empty matrix, which clears the view below.
  const cv::Mat image = path.empty() ? cv::Mat() : cv::imread(path, cv::IMREAD_UNCHANGED);
  // The canvas size is used only if both sides are fixed in pixels. Otherwise the view takes the
  // image's own size on both sides, even when one side of the canvas is fixed.
  const bool pixels = width().unit() == webui::WLength::Unit::Pixel && !width().isAuto() &&
                      height().unit() == webui::WLength::Unit::Pixel && !height().isAuto();
  zone_view_->resize(pixels ? width() : webui::WLength(image.cols), pixels ? height() : webui::WLength(image.rows));
  if (image.empty()) {
    image_resource_.reset();
    zone_view_->SetImage("", 0, 0);
    return;
  }
  image_resource_ = std::make_shared<webui::WFileResource>(MimeTypeOf(path), path);
  zone_view_->SetImage(image_resource_->url(), image.cols, image.rows);
}

void qmk_imagew_canvas::AddDataZoneObject(C_Varnex_Shared_Type_DataField* field, int) {
  if (!field || !zone_view_) return;
  zone_view_->AddZone(ZonePixels(*field, kSampleDpi));
}

// At 200 dpi a millimetre is 200 / 25.4, about 7.87 pixels, so a field from left 10 to right 60
// starts at x 78.7 and is 393.7 wide.
webui::WRectF qmk_imagew_canvas::ZonePixels(const C_Varnex_Shared_Type_DataField& field, int dpi) {
  const double per_mm = dpi / 25.4;
  return webui::WRectF(field.left * per_mm, field.top * per_mm, (field.right - field.left) * per_mm,
                       (field.bottom - field.top) * per_mm);
}
