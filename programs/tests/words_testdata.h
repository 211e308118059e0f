#pragma once
// The workspace fixtures' page words: an hOCR words file of a 1240 x 1754 page from its word
// spans, and one word span with its box ("left top right bottom" in pixels).

#include <core/job/C_Varnex_Job.h>

#include <string>

inline std::string FixtureWords(const std::string& spans) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
         "<div class='ocr_page' title='bbox 0 0 1240 1754'>" +
         spans + "</div></body></html>\n";
}

inline std::string FixtureWord(const char* text, const char* box) {
  return std::string("<span class='ocrx_word' title='bbox ") + box + "; x_wconf 95'>" + text + "</span> ";
}

// The id of the job's document type of that name; empty when there is none.
inline std::string FixtureTypeId(C_Varnex_Job& job, const std::string& name) {
  job.LoadTypesV2();
  for (const auto& type : job.types)
    if (type->GetTypeName() == name) return type->GetGuid();
  return {};
}
