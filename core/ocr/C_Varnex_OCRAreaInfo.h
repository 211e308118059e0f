#pragma once
// How one capture-table column is read by OCR: the engine, the treatment of each cell's crop
// before it is read, and the rules that turn the text read into the cell's value. The column
// record of a capture-table module holds it; the column reading dialog edits it in place and
// varn_field_proc::ProcessFile reads a crop by it. Texts as the settings store them.

#include <string>

struct C_Varnex_OCRAreaInfo {
  // The value's rules.
  std::string charset = "*";        // allowed characters ("hand:" prefix allowed); "*" any
  std::string davezar;              // search type "0" to "11"; empty any text
  std::string searchmask;           // "9" digit, "A" letter, "N" either, "°" repeat
  std::string regexp;               // the value is the first match
  std::string captureline = "all";  // "all", "first", "last", "intermedian", "2" … "5"
  std::string removestring;         // texts removed, "|" between them
  std::string dateformat = "system";
  std::string decimalseparator = "auto";  // "auto", "system", ",", "."
  int negativeformat = 0;                 // 0–5
  std::string allowspaces = "true";
  std::string allowcr = "false";
  // Mark detection.
  std::string checkmethod = "Threshold Level";  // or "Entities count Level"
  std::string triggerlevel = "10";
  std::string checktrue = "1";
  std::string checkfalse = "0";
  // "Tesseract (free)", "varn_ascii2hocr" (the page's words), "MarkDetection"; "Varnex OCR"
  // and "Nuance" are not installed here and read as "Tesseract (free)".
  std::string engine = "Tesseract (free)";
  // The crop's treatment.
  std::string adjust_to_text = "false";   // "true": the crop fitted to its text is read
  std::string threshold_mode = "false";   // "false" or empty off, "GAUSSIAN", "MEAN"
  std::string noise_treatment = "false";  // "true" removes specks
  std::string dilate_level = "0";         // "0" to "2"
  std::string erode_level = "0";          // "0" to "2"
};
