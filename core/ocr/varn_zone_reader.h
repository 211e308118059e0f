#pragma once
// Reads zones of page images with Tesseract, for the fields of a document, and writes the
// words of a whole page beside its image (<image>.html, hOCR). Keeps its engine and the
// last page it loaded, so many zones of one page cost one load.

#include "OcrResult.h"
#include "TesseractEngine.h"

#include <opencv2/core.hpp>

#include <filesystem>
#include <memory>
#include <string>

class C_Varnex_Batch;
class varn_item;

class varn_zone_reader {
 public:
  explicit varn_zone_reader(std::string languages = "spa+eng", std::string data_path = "");

  // Nonzero when the zone (page pixels) held text.
  int ReadZone(const std::string& image_path, const cv::Rect& zone, OcrResult& result, int frame = 0);
  int ReadPageZone(varn_item* page, const cv::Rect& zone, OcrResult& result);
  // Reads the zone of `page` into the document's field (C_Varnex_Batch::SetFieldValue_FromOCR)
  // with its confidence in "FIELD_OCR_CONF_<field>".
  int ReadZoneToField(C_Varnex_Batch& batch, varn_item* document, const std::string& field, varn_item* page,
                      const cv::Rect& zone, OcrResult& result);
  // Writes <image>.html and the page property "OCR" = "tesseract"; nonzero on success.
  int WritePageWords(varn_item* page);

 private:
  const cv::Mat& Grey(const std::string& path, int frame);
  TesseractEngine& Engine();

  std::string languages_, data_path_;
  std::unique_ptr<TesseractEngine> engine_;
  std::string loaded_path_;
  int loaded_frame_ = -1;
  std::filesystem::file_time_type loaded_time_{};
  cv::Mat grey_;
};
