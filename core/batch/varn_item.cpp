/*
 * Implements a node of a batch's document tree: its text properties, its place among its siblings
 * and the paths of its files. The paths start at the owner's folder, so a node without an owner
 * gives empty image and directory paths. A page takes its directory number from its parent, and
 * the thumbnail step reads the page's image and writes its result beside it.
 */
#include "varn_item.h"

#include "varn_fs.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "files/AtomicFile.h"
#include "files/SafeFolderName.h"
#include "image/PageImage.h"
#include "log/CoreLog.h"

#include <stdexcept>

varn_item::varn_item(varn_fs* owner, int type, std::string guid)
    : item_type(type), owner_fs(owner), guid_(std::move(guid)) {}

int varn_item::get_FieldValue(const std::string& name, std::string& value, const std::string& default_value) const {
  auto found = fields.find(name);
  if (found == fields.end()) {
    // An absent name writes the default to value, while a stored empty text comes back as such
    // with 1.
    value = default_value;
    return 0;
  }
  value = found->second;
  return 1;
}

std::string varn_item::get_FieldValue(const std::string& name, const std::string& default_value) const {
  std::string value;
  get_FieldValue(name, value, default_value);
  return value;
}

void varn_item::set_FieldValue(const std::string& name, const std::string& value, int /*flag*/) {
  fields[name] = value;
}

void varn_item::delete_Field(const std::string& name) { fields.erase(name); }

varn_item* varn_item::get_item(int index) const {
  if (index < 0 || index >= get_item_count()) return nullptr;
  // The node keeps ownership, so the caller must not delete the result.
  return children_[static_cast<size_t>(index)].get();
}

int varn_item::find_item_position(const varn_item* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

void varn_item::set_selected(int state, int /*flag*/) { selected_flag = state ? 1 : 0; }

std::string varn_item::get_ImageFile() const {
  if (image_name_.empty() || !owner_fs) return "";
  return owner_fs->folder() + "/" + image_name_;
}

std::string varn_item::get_Directory() const {
  if (!owner_fs) return "";
  return owner_fs->folder() + "/" + varn_fs::DirectoryName(get_DirectoryId());
}

std::string varn_item::get_ZoneBitmap(const std::string& datafield) const {
  return get_Directory() + "/" + SafeFileName(datafield) + ".bmp";
}

int varn_item::get_DirectoryId() const {
  // A page without a parent falls back to its own number.
  if (item_type == page && parent_) return parent_->dir_id_;
  return dir_id_;
}

int varn_item::build_Thumbnails(const std::string& /*install_dir*/, int /*flag*/) {
  if (item_type != page) return 0;
  return CoreGuard("varn_item::build_Thumbnails", [&] {
    cv::Mat image = LoadPageImage(get_ImageFile());
    if (image.empty()) throw std::runtime_error("Cannot read the image " + get_ImageFile());
    constexpr int kWidth = 160;
    cv::Mat small;
    double scale = static_cast<double>(kWidth) / image.cols;
    // A 640 by 800 image gives scale 0.25 and 160 by 200; a 4000 by 20 strip gives height 0.8, cut
    // to 0, which max raises to 1 because resize needs a nonzero height.
    cv::resize(image, small, cv::Size(kWidth, std::max(1, static_cast<int>(image.rows * scale))), 0, 0, cv::INTER_AREA);
    std::vector<uchar> jpeg;
    if (!cv::imencode(".jpg", small, jpeg, {cv::IMWRITE_JPEG_QUALITY, 80}))
      throw std::runtime_error("Cannot encode JPEG");
    WriteFileAtomically(get_ThumbnailSmallFile(),
                        std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
    return 1;
  });
}
