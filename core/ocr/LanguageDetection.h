#pragma once
// The processing step "LANG_DETECT": the language of each document from the words of its
// pages (CLD2), and for a document without words from its first page (Tesseract's script
// detection; a Latin page is read with the job's languages and its text detected). It
// records "sys_lang_code1".."3" (ISO 639-1 codes) and "sys_lang_name1".."3" (CLD2's names),
// and the Tesseract language the document's next OCR reads with, "sys_lang_ocr", when
// Tesseract has that language's data; otherwise the document keeps the job's languages and
// the trace says so.

#include <string>
#include <vector>

class varn_item;

class LanguageDetection {
 public:
  // The languages OCR reads with when a document has none of its own.
  static constexpr const char* kJobLanguages = "spa+eng";

  struct Result {
    std::vector<std::string> codes, names;  // most of the text first
    std::string tesseract;                  // the Tesseract language of the first, "" when unknown
    bool reliable = false;
  };

  // The languages of a text.
  static Result OfText(const std::string& text);
  // The language of a page image without words: by its script, a Latin one by its text read
  // with the job's languages.
  static Result OfImage(const std::string& image);
  // The Tesseract language of an ISO 639-1 code ("es" "spa") or of a script ("Cyrillic"
  // "rus"); "" when unknown.
  static std::string TesseractOfCode(const std::string& code);
  static std::string TesseractOfScript(const std::string& script);
  // True when Tesseract holds the language's data.
  static bool Installed(const std::string& tesseract);

  // Detects and records the document's language; true when one was found. `trace` gets the
  // line the step writes to the trace.
  static bool DetectDocument(varn_item* document, std::string& trace);
  // The languages the next OCR of the document's page reads with.
  static std::string OcrLanguagesOf(const varn_item* document);
};
