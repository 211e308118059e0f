#pragma once
// Reads one crop image of a capture-table column by the column's OCR settings: the crop's
// treatment is written to a processed image, the engine reads it (Tesseract, the page's words
// inside the crop, or the mark's ink), and the column's rules give the value. The zone reader
// of the document fields does the work, so a crop reads as a field's zone with the same
// settings would.

#include <string>

struct C_Varnex_OCRAreaInfo;
struct C_Varnex_OCRResultInfo;
class C_Varnex_Shared_Type_DataField;
class varn_client;

class varn_field_proc {
 public:
  explicit varn_field_proc(varn_client& client) : client_(client) {}

  // Nonzero when the crop was read and the processed image written; the result holds the
  // reading (an empty reading when the crop does not load).
  int ProcessFile(const std::string& crop_path, const std::string& processed_path, const C_Varnex_OCRAreaInfo* area,
                  C_Varnex_OCRResultInfo* result);

  // The settings as a document field's capture properties, which the zone reader takes.
  static C_Varnex_Shared_Type_DataField AsZoneField(const C_Varnex_OCRAreaInfo& area);

 private:
  [[maybe_unused]] varn_client& client_;  // the session's client; a crop needs nothing of it
};
