#pragma once
// One Tesseract engine with its languages loaded (loading takes a good part of a second, so
// an engine is kept for many readings). Not thread-safe: one per thread.

#include "OcrResult.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

class TesseractEngine {
 public:
  // `languages` as Tesseract names them ("spa+eng"); an empty data path takes Tesseract's own.
  // Throws std::runtime_error when the languages cannot be loaded.
  explicit TesseractEngine(const std::string& languages, const std::string& data_path = "");
  ~TesseractEngine();
  TesseractEngine(const TesseractEngine&) = delete;
  TesseractEngine& operator=(const TesseractEngine&) = delete;

  // Reads `zone` of an 8-bit grey image as one block of text (one line of text with
  // `single_line`); boxes are in image pixels. A non-empty `characters` is the only characters
  // the reading may give.
  OcrResult Read(const cv::Mat& grey, const cv::Rect& zone, int dpi = 0, const std::string& characters = "",
                 bool single_line = false);
  // Reads a crop holding one line of text (a little paper above and below it): framed with
  // paper and, when its text is taller than Tesseract reads best (about 28 pixels), scaled
  // down to that; boxes are in the crop's pixels. `characters` as Read.
  OcrResult ReadLine(const cv::Mat& crop, int dpi, const std::string& characters = "");
  // The words of the whole image as an hOCR (XHTML) document, read with the page's ruling lines
  // painted out (RulingLines.h); `dpi` 0 when unknown.
  std::string Hocr(const cv::Mat& grey, int dpi = 0);

 private:
  void SetImage(const cv::Mat& grey, int dpi);
  // The page's hOCR with each word the page reading was unsure of (confidence below 75, not a
  // speck) read again alone, as one line without dust around it; the new text is taken when
  // the engine is surer of it. Tesseract joins lines that stand side by side at nearly the
  // same height into one and then garbles both.
  std::string ReadUnsureWordsAgain(const std::string& hocr, const cv::Mat& page, int dpi);

  std::unique_ptr<tesseract::TessBaseAPI> api_;
};

// The languages whose data Tesseract's own folder holds ("eng", "osd", "spa" …), read once.
const std::vector<std::string>& TesseractLanguages();
// The script of the text on an 8-bit grey page by Tesseract's orientation and script detection
// ("Latin", "Cyrillic", "Han" …); empty when it finds none or has no "osd" data.
std::string TesseractScript(const cv::Mat& grey);
