/*
 * Reads a column's crop by presenting its settings as a document field and passing that to the
 * zone reader. ProcessFile then copies the reading into the result. The result is also input: its
 * page_hocr and page_rect must be set before the call.
 */
#include "varn_field_proc.h"

#include "C_Varnex_OCRAreaInfo.h"
#include "C_Varnex_OCRResultInfo.h"
#include "job/C_Varnex_Shared_Type_DataField.h"
#include "varn_zone_reader.h"

C_Varnex_Shared_Type_DataField varn_field_proc::AsZoneField(const C_Varnex_OCRAreaInfo& area) {
  C_Varnex_Shared_Type_DataField field;
  // The keys must be spelled exactly as the zone reader looks them up, for example
  // "backgroundmode" for the threshold mode.
  field.properties = {{"Charset", area.charset},
                      {"Davezar", area.davezar},
                      {"searchmask", area.searchmask},
                      {"regexp", area.regexp},
                      {"captureline", area.captureline},
                      {"removestring", area.removestring},
                      {"dateformat", area.dateformat},
                      {"decimalseparator", area.decimalseparator},
                      {"negativeformat", std::to_string(area.negativeformat)},
                      {"allowspaces", area.allowspaces},
                      {"allowcr", area.allowcr},
                      {"CheckMethod", area.checkmethod},
                      {"TriggerLevel", area.triggerlevel},
                      {"CheckTrue", area.checktrue},
                      {"CheckFalse", area.checkfalse},
                      {"ocrengine", area.engine},
                      {"adjusttotext", area.adjust_to_text},
                      {"backgroundmode", area.threshold_mode},
                      {"backgroundfilter", area.noise_treatment},
                      {"dilate", area.dilate_level},
                      {"erode", area.erode_level}};
  return field;
}

int varn_field_proc::ProcessFile(const std::string& crop_path, const std::string& processed_path,
                                 const C_Varnex_OCRAreaInfo* area, C_Varnex_OCRResultInfo* result) {
  if (!area || !result) return 0;
  ZoneReading reading;
  // A new reader for each crop means no image or engine is carried over. Its Tesseract engine is
  // built only if the settings lead to it.
  varn_zone_reader reader;
  const int read =
      reader.ReadCropFile(AsZoneField(*area), crop_path, processed_path, result->page_hocr, result->page_rect, reading);
  // Copied even when the call returns 0. ReadCropFile clears the reading first, so nothing of an
  // earlier crop can show up.
  result->confidence = reading.confidence;
  result->value = reading.value;
  result->raw_text = reading.raw;
  result->engine = reading.engine;
  return read;
}
