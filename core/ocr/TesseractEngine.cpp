#include "TesseractEngine.h"

#include "image/RulingLines.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <stdexcept>

namespace {

// Tesseract hands out texts it allocated with new[].
std::string TakeText(char* text) {
  std::string result = text ? text : "";
  delete[] text;
  return result;
}

std::string TrimLines(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  size_t begin = text.find_first_not_of(" \n");
  return begin == std::string::npos ? "" : text.substr(begin);
}

}  // namespace

TesseractEngine::TesseractEngine(const std::string& languages, const std::string& data_path)
    : api_(std::make_unique<tesseract::TessBaseAPI>()) {
  if (api_->Init(data_path.empty() ? nullptr : data_path.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0)
    throw std::runtime_error("Tesseract cannot load the languages '" + languages + "'");
  api_->SetVariable("debug_file", "/dev/null");
}

TesseractEngine::~TesseractEngine() { api_->End(); }

void TesseractEngine::SetImage(const cv::Mat& grey, int dpi) {
  // Tesseract's OpenMP regions run on the calling thread alone. The setting belongs to the
  // thread, and an engine can be used from another thread than the one that made it (a
  // session's fiber moves between workers); with the default of one OpenMP thread per core,
  // many readers at once on a busy machine spin against each other for minutes.
  omp_set_num_threads(1);
  if (grey.empty() || grey.type() != CV_8UC1) throw std::invalid_argument("Tesseract needs an 8-bit grey image");
  api_->SetImage(grey.data, grey.cols, grey.rows, 1, static_cast<int>(grey.step));
  if (dpi > 0) api_->SetSourceResolution(dpi);
}

OcrResult TesseractEngine::Read(const cv::Mat& grey, const cv::Rect& zone, int dpi, const std::string& characters,
                                bool single_line) {
  SetImage(grey, dpi);
  api_->SetVariable("tessedit_char_whitelist", characters.c_str());
  cv::Rect inside = zone & cv::Rect(0, 0, grey.cols, grey.rows);
  OcrResult result;
  if (inside.empty()) return result;
  api_->SetPageSegMode(single_line ? tesseract::PSM_SINGLE_LINE : tesseract::PSM_SINGLE_BLOCK);
  api_->SetRectangle(inside.x, inside.y, inside.width, inside.height);
  if (api_->Recognize(nullptr) != 0) throw std::runtime_error("Tesseract could not read the zone");
  result.text = TrimLines(TakeText(api_->GetUTF8Text()));
  result.confidence = result.text.empty() ? 0 : std::max(0, api_->MeanTextConf());
  std::unique_ptr<tesseract::ResultIterator> words(api_->GetIterator());
  if (!words) return result;
  do {
    std::string text = TakeText(words->GetUTF8Text(tesseract::RIL_WORD));
    if (text.empty()) continue;
    OcrWord word{text, 0, 0, 0, 0, static_cast<int>(words->Confidence(tesseract::RIL_WORD) + 0.5f)};
    words->BoundingBox(tesseract::RIL_WORD, &word.left, &word.top, &word.right, &word.bottom);
    result.words.push_back(std::move(word));
  } while (words->Next(tesseract::RIL_WORD));
  return result;
}

std::string TesseractEngine::Hocr(const cv::Mat& grey, int dpi) {
  const cv::Mat page = WithoutRulingLines(grey, dpi);
  SetImage(page, dpi);
  api_->SetVariable("tessedit_char_whitelist", "");
  api_->SetPageSegMode(tesseract::PSM_AUTO);
  if (api_->Recognize(nullptr) != 0) throw std::runtime_error("Tesseract could not read the page");
  std::string body = TakeText(api_->GetHOCRText(0));
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>"
         "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\"/>"
         "<meta name=\"ocr-system\" content=\"tesseract\"/></head>\n<body>\n" +
         body + "</body>\n</html>\n";
}

const std::vector<std::string>& TesseractLanguages() {
  static const std::vector<std::string> languages = [] {
    std::vector<std::string> found;
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0) api.GetAvailableLanguagesAsVector(&found);
    api.End();
    return found;
  }();
  return languages;
}

std::string TesseractScript(const cv::Mat& grey) {
  if (grey.empty() || grey.type() != CV_8UC1) return "";
  omp_set_num_threads(1);
  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, "osd", tesseract::OEM_TESSERACT_ONLY) != 0) return "";
  api.SetVariable("debug_file", "/dev/null");
  api.SetPageSegMode(tesseract::PSM_OSD_ONLY);
  api.SetImage(grey.data, grey.cols, grey.rows, 1, static_cast<int>(grey.step));
  int degrees = 0;
  float orientation_confidence = 0, script_confidence = 0;
  const char* script = nullptr;
  std::string name;
  if (api.DetectOrientationScript(&degrees, &orientation_confidence, &script, &script_confidence) && script)
    name = script;
  api.End();
  return name;
}
