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
class C_Varnex_Shared_Type_DataField;
class varn_HOCR;
class varn_item;

// What one reading of a field's zone gave.
struct ZoneReading {
  std::string engine;  // the engine that read it ("Tesseract (free)", "varn_ascii2hocr", "MarkDetection")
  std::string raw;     // the text read (for a mark, its measure)
  std::string value;   // the field's value from it
  int confidence = 0;
  cv::Rect rect;  // the zone read, in page pixels (fitted to its ink when asked)
};

// The engine's name as the engines table lists it: "Varnex OCR", "Nuance", "Tesseract",
// "PDF Text", "MarkDetection"; any other name as it is.
std::string varn_ocrengine_description(const std::string& engine);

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
  // Reads a field's zone of `page` (page pixels at `dpi`) by the field's capture properties:
  // the image treatment, then the engine ("varn_ascii2hocr" the text of the PDF page that the
  // page's "pdf_source_file" and "pdf_source_page" name; "MarkDetection" the ink against
  // "TriggerLevel"; any other Tesseract with the character set), then the capture of the value.
  // Writes the crops (varn_item::get_ZoneBitmap: treated, and ".src.bmp" untreated) and, when
  // the zone is read by OCR, the value (C_Varnex_Batch::SetFieldValue_FromOCR) and
  // "FIELD_OCR_ENGINE_", "FIELD_OCR_VALUE_" and "FIELD_OCR_CONF_" of the field. Nonzero when
  // the crops were written.
  int ReadField(C_Varnex_Batch& batch, varn_item* document, const C_Varnex_Shared_Type_DataField& field,
                varn_item* page, const cv::Rect& zone, int dpi, ZoneReading* reading = nullptr);
  // Reads a crop image file by a field's capture properties: the treatment (not the fitting,
  // the crop is read as it is) written to `processed_path`, then the engine ("varn_ascii2hocr"
  // the words of `words` whose centre lies in `page_rect`, line by line; "MarkDetection" the
  // ink; any other Tesseract, which also reads for "Varnex OCR" and "Nuance", not installed
  // here), then the capture of the value. Nonzero when the crop loaded and the processed
  // image was written.
  int ReadCropFile(const C_Varnex_Shared_Type_DataField& field, const std::string& crop_path,
                   const std::string& processed_path, const varn_HOCR* words, const cv::Rect& page_rect,
                   ZoneReading& reading);
  // Writes <image>.html and the page property "OCR" = "tesseract"; nonzero on success.
  int WritePageWords(varn_item* page);
  // Reads a rectangle (page pixels at `dpi`) of a page image as one line of text, on the page
  // with its ruling lines painted out (RulingLines.h) and with paper around the crop, as the
  // capture tables read a cell and the Zaredor-Udus a found value again; `characters` as
  // TesseractEngine::Read. Nonzero when text was found.
  int ReadTextLine(const std::string& image_path, const cv::Rect& area, int dpi, const std::string& characters,
                   OcrResult& result);

 private:
  const cv::Mat& Grey(const std::string& path, int frame);
  TesseractEngine& Engine();
  void ReadWithEngine(const C_Varnex_Shared_Type_DataField& field, varn_item* page, const cv::Mat& crop, int dpi,
                      ZoneReading& reading);
  void ReadWithTesseract(const C_Varnex_Shared_Type_DataField& field, const cv::Mat& crop, int dpi,
                         ZoneReading& reading);

  std::string languages_, data_path_;
  std::unique_ptr<TesseractEngine> engine_;
  std::string loaded_path_;
  int loaded_frame_ = -1;
  std::filesystem::file_time_type loaded_time_{};
  cv::Mat grey_;
  cv::Mat unruled_;  // grey_ without its ruling lines, made when first asked for
};
