#pragma once
// The capture zone of one field in a document type: the rectangle in millimetres from the
// page's top left corner, the page it lies on and its reading settings ("Charset",
// "Davezar", "searchmask", "regexp", "ocrenabled", "ocrengine", … as named texts).

#include <map>
#include <string>

class C_Varnex_Shared_Type_DataField {
 public:
  std::string get_property(const std::string& key, const std::string& default_value = "") const {
    auto found = properties.find(key);
    return found == properties.end() ? default_value : found->second;
  }
  int IsOcrEnabled() const { return get_property("ocrenabled", "1") == "1"; }

  std::string guid;
  std::string datafield;  // the job field it fills
  int has_zone = 0;
  float left = 0, top = 0, right = 0, bottom = 0;  // millimetres
  int ZonePage = 1;                                // 1-based page of the document
  std::map<std::string, std::string> properties;
};
