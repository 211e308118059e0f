/*
 * Finds the language a document is written in and chooses the Tesseract data its next OCR should
 * use. DetectDocument joins the words of the pages and hands them to CLD2 through OfText; a
 * document without words goes to OfImage, which asks for the script of the first page and reads
 * the page only when that is Latin. Either way the Result names one Tesseract language, which is
 * recorded only if its data is installed. OcrLanguagesOf later reads that record back, so
 * detection has to run before the OCR it is meant to steer.
 */
#include "LanguageDetection.h"

#include "TesseractEngine.h"
#include "batch/varn_item.h"
#include "image/PageImage.h"
#include "varn_HOCR.h"

#include <cld2/public/compact_lang_det.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// CLD2 gives names in capitals ("SPANISH"): shown as "Spanish".
std::string DisplayName(const char* name) {
  std::string text = name ? name : "";
  // The unsigned char casts matter: toupper and tolower are undefined for negative values, which a
  // plain char can hold.
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(text[i]))
                                       : std::tolower(static_cast<unsigned char>(text[i])));
  return text;
}

// The pages are joined into one text so that the languages are weighed over the whole document,
// not page by page.
std::string DocumentText(const varn_item& document) {
  std::string text;
  for (int p = 0; p < document.get_item_count(); ++p) {
    varn_HOCR words;
    words.load(document.get_item(p)->get_WordsFile(), 1);
    for (const varn_hocr_word& word : words.words()) text += word.text + " ";
  }
  return text;
}

cv::Mat GreyImage(const std::string& path) {
  cv::Mat image = LoadPageImage(path, 0);
  // An empty image is returned as it is, because cvtColor throws on one; OfImage tests for it.
  if (image.empty() || image.channels() == 1) return image;
  cv::Mat grey;
  cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  return grey;
}

}  // namespace

// Codes and names are filled in pairs and can be fewer than three. Spanish 80%, English 15% and an
// unknown third give the codes "es" and "en" and the Tesseract language "spa".
LanguageDetection::Result LanguageDetection::OfText(const std::string& text) {
  Result result;
  CLD2::Language languages[3];
  int percents[3] = {0, 0, 0};
  int bytes = 0;
  bool reliable = false;
  // The `true` tells CLD2 that this is plain text, so it doesn't look for HTML tags in it.
  CLD2::DetectLanguageSummary(text.data(), static_cast<int>(text.size()), true, languages, percents, &bytes, &reliable);
  for (int i = 0; i < 3; ++i) {
    if (languages[i] == CLD2::UNKNOWN_LANGUAGE || percents[i] <= 0) continue;
    result.codes.push_back(CLD2::LanguageCode(languages[i]));
    result.names.push_back(DisplayName(CLD2::LanguageName(languages[i])));
  }
  result.reliable = reliable;
  if (!result.codes.empty()) result.tesseract = TesseractOfCode(result.codes.front());
  return result;
}

// An unreadable image or an undetected script gives an empty Result. A script other than Latin
// gives a name but no code: a Greek page returns the name "Greek", the Tesseract language "ell"
// and empty codes.
LanguageDetection::Result LanguageDetection::OfImage(const std::string& image) {
  const cv::Mat grey = GreyImage(image);
  Result result;
  if (grey.empty()) return result;
  const std::string script = TesseractScript(grey);
  if (script.empty()) return result;
  if (script != "Latin") {
    result.tesseract = TesseractOfScript(script);
    result.names.push_back(script);
    return result;
  }
  // Latin script alone doesn't tell Spanish from English, so the whole page is read and its text
  // decides.
  TesseractEngine engine(kJobLanguages);
  return OfText(engine.Read(grey, cv::Rect(0, 0, grey.cols, grey.rows)).text);
}

std::string LanguageDetection::TesseractOfCode(const std::string& code) {
  static const std::map<std::string, std::string> codes = {
      {"en", "eng"}, {"es", "spa"}, {"fr", "fra"}, {"de", "deu"}, {"it", "ita"},     {"pt", "por"},
      {"nl", "nld"}, {"ca", "cat"}, {"gl", "glg"}, {"eu", "eus"}, {"ru", "rus"},     {"pl", "pol"},
      {"sv", "swe"}, {"da", "dan"}, {"no", "nor"}, {"fi", "fin"}, {"cs", "ces"},     {"ro", "ron"},
      {"hu", "hun"}, {"tr", "tur"}, {"el", "ell"}, {"ar", "ara"}, {"zh", "chi_sim"}, {"zh-Hant", "chi_tra"},
      {"ja", "jpn"}, {"ko", "kor"}, {"he", "heb"}, {"iw", "heb"}, {"hi", "hin"},     {"th", "tha"},
      {"uk", "ukr"}, {"bg", "bul"}, {"hr", "hrv"}, {"sk", "slk"}, {"sl", "slv"}};
  auto found = codes.find(code);
  return found == codes.end() ? "" : found->second;
}

// A script shared by several languages stands for just one of them here: "Cyrillic" gives "rus",
// while TesseractOfCode can tell "bg" and "uk" apart.
std::string LanguageDetection::TesseractOfScript(const std::string& script) {
  static const std::map<std::string, std::string> scripts = {
      {"Cyrillic", "rus"}, {"Greek", "ell"},    {"Arabic", "ara"},     {"Han", "chi_sim"}, {"Japanese", "jpn"},
      {"Hangul", "kor"},   {"Hebrew", "heb"},   {"Devanagari", "hin"}, {"Thai", "tha"},    {"Katakana", "jpn"},
      {"Hiragana", "jpn"}, {"Armenian", "hye"}, {"Georgian", "kat"}};
  auto found = scripts.find(script);
  return found == scripts.end() ? "" : found->second;
}

// Compares whole names, so it takes a single language such as "spa", not a joined list such as
// "spa+eng".
bool LanguageDetection::Installed(const std::string& tesseract) {
  const std::vector<std::string>& languages = TesseractLanguages();
  return !tesseract.empty() && std::find(languages.begin(), languages.end(), tesseract) != languages.end();
}

// A null document or one without pages returns false and leaves the fields and `trace` untouched.
bool LanguageDetection::DetectDocument(varn_item* document, std::string& trace) {
  if (!document || document->get_item_count() == 0) return false;
  const std::string text = DocumentText(*document);
  // DocumentText adds a blank after each word even when its text is empty, so a text of blanks
  // alone counts as having no words.
  const bool words = text.find_first_not_of(' ') != std::string::npos;
  const Result result = words ? OfText(text) : OfImage(document->get_item(0)->get_ImageFile());
  // Each numbered field is either written or deleted, so a second detection that finds fewer
  // languages leaves none from the first. Codes and names are tested separately because a result
  // from a script has a name without a code.
  for (int i = 1; i <= 3; ++i) {
    const size_t at = static_cast<size_t>(i - 1);
    const std::string n = std::to_string(i);
    if (at < result.codes.size())
      document->set_FieldValue("sys_lang_code" + n, result.codes[at], 0);
    else
      document->delete_Field("sys_lang_code" + n);
    if (at < result.names.size())
      document->set_FieldValue("sys_lang_name" + n, result.names[at], 0);
    else
      document->delete_Field("sys_lang_name" + n);
  }
  const std::string what = result.names.empty() ? "no language" : result.names.front();
  const std::string source = words ? "its words" : "its first page's script";
  // Also taken when no language is known, as Installed is false for an empty name. Deleting the
  // field sends OcrLanguagesOf back to the job's languages.
  if (!Installed(result.tesseract)) {
    document->delete_Field("sys_lang_ocr");
    trace = "document " + document->get_guid() + ": " + what + " (by " + source + ")" +
            (result.tesseract.empty() ? "" : ", Tesseract has no \"" + result.tesseract + "\" data") +
            "; its OCR keeps the job's languages " + kJobLanguages;
    // A language that was named counts as found even when Tesseract can't read in it.
    return !result.names.empty();
  }
  document->set_FieldValue("sys_lang_ocr", result.tesseract, 0);
  trace = "document " + document->get_guid() + ": " + what + " (by " + source + "), OCR in " + result.tesseract;
  return true;
}

std::string LanguageDetection::OcrLanguagesOf(const varn_item* document) {
  const std::string own = document ? document->get_FieldValue("sys_lang_ocr", "") : std::string();
  return own.empty() ? kJobLanguages : own;
}
