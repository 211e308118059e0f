/*
 * Cuts zones out of page images, or takes ready crops, and turns them into text and field values.
 * ReadField and ReadCropFile treat the image, run the engine the field names and then apply the
 * field's value rules, while the other readers pass on the engine's text without those rules. The
 * methods share one Tesseract engine, built on first use, and one cached grey image with a copy
 * freed of ruling lines. Since none of this is locked, a reader must serve one thread at a time.
 */
#include "varn_zone_reader.h"

#include "PageLines.h"
#include "PdfZoneText.h"
#include "ZoneValue.h"
#include "batch/C_Varnex_Batch.h"
#include "batch/varn_fs.h"
#include "files/AtomicFile.h"
#include "image/PageImage.h"
#include "image/RulingLines.h"
#include "image/ZoneTreatment.h"
#include "job/C_Varnex_Shared_Type_DataField.h"
#include "log/CoreLog.h"

#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

// These names are compared with the field's engine setting and also written to the document as the
// engine used, so changing one affects stored data.
constexpr const char* kEngineTesseract = "Tesseract (free)";
constexpr const char* kEnginePdfText = "varn_ascii2hocr";
constexpr const char* kEngineMark = "MarkDetection";
// Tesseract reads a crop better with some paper around its ink.
constexpr int kReadingMargin = 10;

ZoneTreatment TreatmentOf(const C_Varnex_Shared_Type_DataField& field) {
  ZoneTreatment treatment;
  treatment.fit_to_ink = field.get_property("adjusttotext") == "true";
  treatment.threshold = field.get_property("backgroundmode");
  treatment.remove_noise = field.get_property("backgroundfilter") == "true";
  // atoi gives 0 for text that is not a number.
  treatment.erode = std::atoi(field.get_property("erode", "0").c_str());
  treatment.dilate = std::atoi(field.get_property("dilate", "0").c_str());
  return treatment;
}

std::string MeasureText(double measure) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", measure);
  return text;
}

// A mark: the ink ratio in percent ("Threshold Level", the default) or the number of ink blobs
// ("Entities count Level") at or above "TriggerLevel" is positive ("CheckTrue"), else negative
// ("CheckFalse").
void ReadMark(const C_Varnex_Shared_Type_DataField& field, const cv::Mat& crop, ZoneReading& reading) {
  const bool blobs = field.get_property("CheckMethod") == "Entities count Level";
  const double measure = blobs ? InkBlobCount(crop) : InkRatio(crop);
  // Without a level of its own, a field needs one blob or ten percent of ink.
  const double level = std::atof(field.get_property("TriggerLevel", blobs ? "1" : "10").c_str());
  reading.engine = kEngineMark;
  reading.raw = MeasureText(measure);
  // The comparison uses the exact measure, not the rounded raw text: a ratio of 9.96 is shown as
  // "10.0" but stays below a level of 10 and gives "CheckFalse".
  reading.value = field.get_property(measure >= level ? "CheckTrue" : "CheckFalse");
  reading.confidence = 100;
}

// 600 pixels at 300 dots per inch are 50.8 mm. The dpi must not be 0.
double Millimetres(int pixels, int dpi) { return pixels * 25.4 / dpi; }

// The words whose centre lies in `area`, a line of text for each line of them.
std::string WordsInside(const varn_HOCR& words, const cv::Rect& area) {
  // The centre is rounded to whole pixels, and cv::Rect leaves out its right and bottom edges:
  // with x 0 and width 100, a centre at 99 is inside and one at 100 is not.
  std::vector<varn_hocr_word> inside;
  for (const varn_hocr_word& word : words.words())
    if (area.contains(cv::Point((word.left + word.right) / 2, (word.top + word.bottom) / 2))) inside.push_back(word);
  std::string text;
  for (const PageLine& line : PageLines(inside)) {
    // Without this check, size() - 1 would wrap around to a huge index on an empty line.
    if (line.words.empty()) continue;
    if (!text.empty()) text += "\n";
    text += line.Text(0, line.words.size() - 1);
  }
  return text;
}

// The crop's resolution from its file, else 200 dots per inch.
int CropDpi(const std::string& path) {
  const double dpi = ReadPageImageInfo(path).x_resolution;
  // Adding 0.5 rounds to the nearest whole number. Formats that store dots per metre hold 300 dpi
  // as 11811, which converts back to 299.9994 and would be cut to 299.
  return dpi > 0 ? static_cast<int>(dpi + 0.5) : 200;
}

}  // namespace

std::string varn_ocrengine_description(const std::string& engine) {
  if (engine == kEngineTesseract) return "Tesseract";
  if (engine == kEnginePdfText) return "PDF Text";
  return engine;
}

varn_zone_reader::varn_zone_reader(std::string languages, std::string data_path)
    : languages_(std::move(languages)), data_path_(std::move(data_path)) {}

TesseractEngine& varn_zone_reader::Engine() {
  if (!engine_) engine_ = std::make_unique<TesseractEngine>(languages_, data_path_);
  return *engine_;
}

// Gives the grey image of a file, loading it only when path, frame or write time differ from the
// last load. The reference, and views cut from it, hold only until another image is loaded,
// because the new pixels may go into the same buffer.
const cv::Mat& varn_zone_reader::Grey(const std::string& path, int frame) {
  std::error_code error;
  // The write time is part of the key so that an image rewritten under the same path is loaded
  // again.
  auto changed = std::filesystem::last_write_time(path, error);
  if (path == loaded_path_ && frame == loaded_frame_ && changed == loaded_time_) return grey_;
  cv::Mat image = LoadPageImage(path, frame);
  // Thrown before any cached member changes, so the previous image stays usable with its own key.
  if (image.empty()) throw std::runtime_error("Cannot read the image " + path);
  if (image.channels() == 1)
    grey_ = image;
  else
    cv::cvtColor(image, grey_, cv::COLOR_BGR2GRAY);
  // The copy without ruling lines belongs to the old image; if it stayed, ReadTextLine would read
  // the previous page.
  unruled_.release();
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
  // A reading without text does not stop the method: the empty text is still handed to the field,
  // and 0 is returned after that.
  int found = ReadPageZone(page, zone, result);
  // Positions count from 0 and page numbers from 1, so the first page is 1.
  int page_number = document->find_item_position(page) + 1;
  if (!batch.SetFieldValue_FromOCR(document, field, result.text, page_number, zone, nullptr, 1, 1, 0)) return 0;
  document->set_FieldValue("FIELD_OCR_CONF_" + field, std::to_string(result.confidence), 0);
  return found;
}

// Fills engine, raw text and confidence. The value is set for a mark only; for the other engines
// the caller derives it from the raw text. reading.rect must be set beforehand, as the PDF branch
// reads by it.
void varn_zone_reader::ReadWithEngine(const C_Varnex_Shared_Type_DataField& field, varn_item* page, const cv::Mat& crop,
                                      int dpi, ZoneReading& reading) {
  const std::string engine = field.OcrEngine();
  if (engine == kEngineMark) return ReadMark(field, crop, reading);
  if (engine == kEnginePdfText) {
    reading.engine = kEnginePdfText;
    const cv::Rect& r = reading.rect;
    // This text comes from the page's source PDF and not from the crop, so the rectangle goes from
    // page pixels to millimetres, as left, top, right and bottom.
    reading.raw = PdfZoneText(page->get_FieldValue("pdf_source_file"),
                              std::atoi(page->get_FieldValue("pdf_source_page", "0").c_str()), Millimetres(r.x, dpi),
                              Millimetres(r.y, dpi), Millimetres(r.x + r.width, dpi), Millimetres(r.y + r.height, dpi));
    reading.confidence = reading.raw.empty() ? 0 : 100;
    return;
  }
  // The engine name has to be assigned after this call, which writes its own.
  ReadWithTesseract(field, crop, dpi, reading);
  // "Varnex OCR", "Tesseract (free)", and "Nuance", which is not installed, read with Tesseract.
  reading.engine = engine.empty() || engine == "Varnex OCR" ? "Varnex OCR" : kEngineTesseract;
}

void varn_zone_reader::ReadWithTesseract(const C_Varnex_Shared_Type_DataField& field, const cv::Mat& crop, int dpi,
                                         ZoneReading& reading) {
  reading.engine = kEngineTesseract;
  cv::Mat framed;
  // The border is white (255) on all four sides, so a crop of 200 by 40 is read as 220 by 60. Word
  // boxes would be shifted by the margin, but only text and confidence are kept.
  cv::copyMakeBorder(crop, framed, kReadingMargin, kReadingMargin, kReadingMargin, kReadingMargin, cv::BORDER_CONSTANT,
                     cv::Scalar(255));
  OcrResult result = Engine().Read(framed, cv::Rect(0, 0, framed.cols, framed.rows), dpi, ZoneCharacterSet(field));
  reading.raw = result.text;
  reading.confidence = result.confidence;
}

int varn_zone_reader::ReadField(C_Varnex_Batch& batch, varn_item* document, const C_Varnex_Shared_Type_DataField& field,
                                varn_item* page, const cv::Rect& zone, int dpi, ZoneReading* out) {
  // A dpi of 0 would cause a division by zero in the conversion to millimetres.
  if (!document || !page || document->find_item_position(page) < 0 || dpi <= 0) return 0;
  return CoreGuard("varn_zone_reader::ReadField", [&] {
    const cv::Mat& grey = Grey(page->get_ImageFile(), 0);
    // Clips the zone to the page: x -5 with width 20 becomes x 0 with width 15.
    const cv::Rect inside = zone & cv::Rect(0, 0, grey.cols, grey.rows);
    if (inside.empty()) throw std::runtime_error("the zone of " + field.datafield + " lies outside its page");
    const ZoneTreatment treatment = TreatmentOf(field);
    ZoneReading reading;
    // From here on reading.rect is the area really read, and the field gets this one as its
    // position, not the zone asked for.
    reading.rect = treatment.fit_to_ink ? FitZoneToInk(grey, inside) : inside;
    const cv::Mat treated = TreatZoneCrop(grey(reading.rect), treatment);
    const std::string crop_path = document->get_ZoneBitmap(field.datafield);
    // The untreated picture shows the whole clipped zone, even when the reading is fitted to the
    // ink. clone() makes a compact copy of what is otherwise a view into the cached page.
    SavePageImage(grey(inside).clone(), crop_path + ".src.bmp");
    SavePageImage(treated, crop_path);
    // The crops are saved before this test, so a field with OCR switched off still gets its
    // pictures and returns 1 with just the rectangle set.
    if (!field.IsOcrEnabled()) {
      if (out) *out = reading;
      return 1;
    }
    ReadWithEngine(field, page, treated, dpi, reading);
    // A mark already has its final value. Its raw text is only the measure, which the value rules
    // must not replace it with.
    reading.value = reading.engine == kEngineMark ? reading.value : CaptureZoneValue(reading.raw, field);
    const int page_number = document->find_item_position(page) + 1;
    batch.SetFieldValue_FromOCR(document, field.datafield, reading.value, page_number, reading.rect, nullptr, 1, 1, 0);
    document->set_FieldValue("FIELD_OCR_ENGINE_" + field.datafield, reading.engine, 0);
    document->set_FieldValue("FIELD_OCR_VALUE_" + field.datafield, reading.raw, 0);
    document->set_FieldValue("FIELD_OCR_CONF_" + field.datafield, std::to_string(reading.confidence), 0);
    if (out) *out = reading;
    return 1;
  });
}

int varn_zone_reader::ReadCropFile(const C_Varnex_Shared_Type_DataField& field, const std::string& crop_path,
                                   const std::string& processed_path, const varn_HOCR* words, const cv::Rect& page_rect,
                                   ZoneReading& reading) {
  reading = ZoneReading{};
  return CoreGuard("varn_zone_reader::ReadCropFile", [&] {
    const cv::Mat& grey = Grey(crop_path, 0);
    ZoneTreatment treatment = TreatmentOf(field);
    // The crop is already cut, and page_rect describes all of it; fitting to the ink would make
    // the two disagree.
    treatment.fit_to_ink = false;
    const cv::Mat treated = TreatZoneCrop(grey, treatment);
    SavePageImage(treated, processed_path);
    reading.rect = page_rect;
    const std::string engine = field.OcrEngine();
    // ReadMark returns nothing, so the comma expression supplies the 1 for success.
    if (engine == kEngineMark) return ReadMark(field, treated, reading), 1;
    if (engine == kEnginePdfText) {
      reading.engine = kEnginePdfText;
      // The words are looked up by the crop's place on the page, in page pixels. Without a words
      // file the reading is empty with confidence 0, and the call still succeeds.
      reading.raw = words ? WordsInside(*words, page_rect) : std::string();
      reading.confidence = reading.raw.empty() ? 0 : 100;
    } else {
      // The engine name stays "Tesseract (free)" here, also for a field set to "Varnex OCR",
      // unlike in ReadWithEngine.
      ReadWithTesseract(field, treated, CropDpi(crop_path), reading);
    }
    reading.value = CaptureZoneValue(reading.raw, field);
    return 1;
  });
}

int varn_zone_reader::WritePageWords(varn_item* page) {
  if (!page || page->item_type != varn_item::page) return 0;
  return CoreGuard("varn_zone_reader::WritePageWords", [&] {
    const cv::Mat& grey = Grey(page->get_ImageFile(), 0);
    // The file is written before the page is marked, so a failed write leaves the page without the
    // "OCR" mark.
    WriteFileAtomically(page->get_WordsFile(), Engine().Hocr(grey));
    page->set_FieldValue("OCR", "tesseract", 0);
    return 1;
  });
}

int varn_zone_reader::ReadTextLine(const std::string& image_path, const cv::Rect& area, int dpi,
                                   const std::string& characters, OcrResult& result) {
  result = OcrResult{};
  return CoreGuard("varn_zone_reader::ReadTextLine", [&] {
    const cv::Mat& grey = Grey(image_path, 0);
    // Computed once for each loaded image, so further lines of the same page reuse it. The dpi is
    // not part of the cache, and calls for one image should therefore pass the same one.
    if (unruled_.empty()) unruled_ = WithoutRulingLines(grey, dpi);
    const cv::Rect inside = area & cv::Rect(0, 0, grey.cols, grey.rows);
    if (inside.empty()) return 0;
    result = Engine().ReadLine(WithoutStraySpecks(unruled_(inside)), dpi, characters);
    // The engine counts from the corner of the clipped cut, so that corner is added and not the
    // one of `area`: with the cut at (100, 50), a word at left 7, top 3 moves to 107, 53.
    for (OcrWord& word : result.words)  // back to page pixels
      word.left += inside.x, word.right += inside.x, word.top += inside.y, word.bottom += inside.y;

    return result.text.empty() ? 0 : 1;
  });
}
