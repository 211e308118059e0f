#include "varn_zone_reader.h"

#include "batch/C_Varnex_Batch.h"
#include "batch/varn_fs.h"
#include "files/AtomicFile.h"
#include "image/PageImage.h"
#include "log/CoreLog.h"

#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <stdexcept>

varn_zone_reader::varn_zone_reader(std::string languages, std::string data_path)
    : languages_(std::move(languages)), data_path_(std::move(data_path)) {}

TesseractEngine& varn_zone_reader::Engine() {
  if (!engine_) engine_ = std::make_unique<TesseractEngine>(languages_, data_path_);
  return *engine_;
}

const cv::Mat& varn_zone_reader::Grey(const std::string& path, int frame) {
  std::error_code error;
  auto changed = std::filesystem::last_write_time(path, error);
  if (path == loaded_path_ && frame == loaded_frame_ && changed == loaded_time_) return grey_;
  cv::Mat image = LoadPageImage(path, frame);
  if (image.empty()) throw std::runtime_error("Cannot read the image " + path);
  if (image.channels() == 1)
    grey_ = image;
  else
    cv::cvtColor(image, grey_, cv::COLOR_BGR2GRAY);
  loaded_path_ = path;
  loaded_frame_ = frame;
  loaded_time_ = changed;
  return grey_;
}

int varn_zone_reader::ReadZone(const std::string& image_path, const cv::Rect& zone, OcrResult& result, int frame) {
  result = OcrResult{};
  return CoreGuard("varn_zone_reader::ReadZone", [&] {
    result = Engine().Read(Grey(image_path, frame), zone);
    return result.text.empty() ? 0 : 1;
  });
}

int varn_zone_reader::ReadPageZone(varn_item* page, const cv::Rect& zone, OcrResult& result) {
  if (!page || page->item_type != varn_item::page) return 0;
  return ReadZone(page->get_ImageFile(), zone, result);
}

int varn_zone_reader::ReadZoneToField(C_Varnex_Batch& batch, varn_item* document, const std::string& field,
                                      varn_item* page, const cv::Rect& zone, OcrResult& result) {
  if (!document || !page || document->find_item_position(page) < 0) return 0;
  int found = ReadPageZone(page, zone, result);
  int page_number = document->find_item_position(page) + 1;
  if (!batch.SetFieldValue_FromOCR(document, field, result.text, page_number, zone, nullptr, 1, 1, 0)) return 0;
  document->set_FieldValue("FIELD_OCR_CONF_" + field, std::to_string(result.confidence), 0);
  return found;
}

int varn_zone_reader::WritePageWords(varn_item* page) {
  if (!page || page->item_type != varn_item::page) return 0;
  return CoreGuard("varn_zone_reader::WritePageWords", [&] {
    const cv::Mat& grey = Grey(page->get_ImageFile(), 0);
    WriteFileAtomically(page->get_WordsFile(), Engine().Hocr(grey));
    page->set_FieldValue("OCR", "tesseract", 0);
    return 1;
  });
}
