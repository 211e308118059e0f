#include "qmk_imagew_canvas.h"

#include <core/CNFLogAv.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <webui/WFileResource.h>
#include <webui/WImage.h>

#include <filesystem>

namespace {

std::string MimeTypeOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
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
  image_->setAttributeValue("style", "max-width:100%;height:auto");
}

qmk_imagew_canvas::~qmk_imagew_canvas() = default;

void qmk_imagew_canvas::SetPage(varn_item* new_page, C_Varnex_Batch* batch) {
  CNFLogAv log("varn_qmv.exe", "qmk_imagew_canvas::SetPage");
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
