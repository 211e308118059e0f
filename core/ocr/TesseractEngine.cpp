#include "TesseractEngine.h"

#include "image/RulingLines.h"
#include "image/ZoneTreatment.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <opencv2/imgproc.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>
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

// Below this confidence a word of the page is read again alone.
constexpr int kUnsureWord = 75;
// Paper around a line read alone.
constexpr int kWordMargin = 10;
// The height of capital letters, in pixels, at which Tesseract reads a line best; a taller
// line is scaled down to it (at 300 dpi a plain 3 mm font is misread: "312.75" as "212.73").
constexpr double kLineTextHeight = 28;

struct HocrWordTitle {
  cv::Rect box;
  int confidence = 0;
  bool ok = false;
};

HocrWordTitle ParseWordTitle(const char* title) {
  HocrWordTitle word;
  int left, top, right, bottom, confidence;
  if (std::sscanf(title, "bbox %d %d %d %d; x_wconf %d", &left, &top, &right, &bottom, &confidence) == 5)
    word = {cv::Rect(left, top, right - left, bottom - top), confidence, right > left && bottom > top};
  return word;
}

// Every "ocrx_word" element under the node.
void CollectWords(pugi::xml_node node, std::vector<pugi::xml_node>& words) {
  for (pugi::xml_node child : node.children()) {
    if (std::string(child.attribute("class").as_string()) == "ocrx_word")
      words.push_back(child);
    else
      CollectWords(child, words);
  }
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
  std::string body = ReadUnsureWordsAgain(TakeText(api_->GetHOCRText(0)), page, dpi);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>"
         "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\"/>"
         "<meta name=\"ocr-system\" content=\"tesseract\"/></head>\n<body>\n" +
         body + "</body>\n</html>\n";
}

OcrResult TesseractEngine::ReadLine(const cv::Mat& crop, int dpi, const std::string& characters) {
  if (crop.empty()) return {};
  // The crop is the text's height and a third of it above and below.
  const double text_height = crop.rows * 3.0 / 5.0;
  const double scale = std::min(1.0, kLineTextHeight / text_height);
  cv::Mat sized = crop;
  if (scale < 1.0) cv::resize(crop, sized, cv::Size(), scale, scale, cv::INTER_AREA);
  cv::Mat framed;
  cv::copyMakeBorder(sized, framed, kWordMargin, kWordMargin, kWordMargin, kWordMargin, cv::BORDER_CONSTANT,
                     cv::Scalar(255));
  OcrResult result = Read(framed, cv::Rect(0, 0, framed.cols, framed.rows),
                          dpi > 0 ? static_cast<int>(dpi * scale + 0.5) : 0, characters, true);
  auto back = [&](int value) { return static_cast<int>((value - kWordMargin) / scale + 0.5); };
  for (OcrWord& word : result.words)
    word.left = back(word.left), word.top = back(word.top), word.right = back(word.right),
    word.bottom = back(word.bottom);
  return result;
}

std::string TesseractEngine::ReadUnsureWordsAgain(const std::string& hocr, const cv::Mat& page, int dpi) {
  pugi::xml_document document;
  if (!document.load_string(hocr.c_str(), pugi::parse_default)) return hocr;
  std::vector<pugi::xml_node> words;
  CollectWords(document, words);
  // A word shorter than this (1.5 mm) is a speck or a mark, not worth a reading.
  const int lowest = (dpi > 0 ? dpi : 200) * 15 / 254;
  bool changed = false;
  for (pugi::xml_node word : words) {
    const HocrWordTitle title = ParseWordTitle(word.attribute("title").as_string());
    if (!title.ok || title.confidence >= kUnsureWord || title.box.height < lowest) continue;
    const int margin = title.box.height / 3;
    const cv::Rect around = cv::Rect(title.box.x - margin, title.box.y - margin, title.box.width + 2 * margin,
                                     title.box.height + 2 * margin) &
                            cv::Rect(0, 0, page.cols, page.rows);
    const OcrResult again = ReadLine(WithoutStraySpecks(page(around)), dpi);
    if (again.text.empty() || again.text.find('\n') != std::string::npos || again.confidence <= title.confidence)
      continue;
    if (again.words.empty()) continue;
    // Each word read takes the place of the unsure one, with its own box (which leaves out
    // the dust the page reading took in): one unsure word may have been two.
    pugi::xml_node at = word;
    for (size_t w = 0; w < again.words.size(); ++w) {
      const OcrWord& read = again.words[w];
      pugi::xml_node node = w == 0 ? word : word.parent().insert_copy_after(word, at);
      if (w > 0)
        node.attribute("id").set_value(
            (std::string(word.attribute("id").as_string()) + "_" + std::to_string(w)).c_str());
      while (node.first_child()) node.remove_child(node.first_child());
      node.append_child(pugi::node_pcdata).set_value(read.text.c_str());
      char text[96];
      std::snprintf(text, sizeof text, "bbox %d %d %d %d; x_wconf %d", read.left + around.x, read.top + around.y,
                    read.right + around.x, read.bottom + around.y, read.confidence);
      node.attribute("title").set_value(text);
      at = node;
    }
    changed = true;
  }
  if (!changed) return hocr;
  std::ostringstream out;
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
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
