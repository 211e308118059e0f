#pragma once
// The advanced extraction of a capture field: an ordered list of steps that cut lines and
// words out of the field's read value, or look the value up in a Zaredor-Udu table, and send
// what they find to other index fields. Its XML form (docs/core.md) is what the document
// type's "advextract" property and the preset files hold.

#include <map>
#include <string>
#include <vector>

class C_Varnex_Batch;
class varn_client;
class varn_item;

// Source-line codes of a step; any other value is a line number (1 the first line, a negative
// number counts from the end: -1 the last line).
constexpr int kAdvLineFirst = 0;
constexpr int kAdvLineLast = -11000;
constexpr int kAdvLineAll = -11001;
constexpr int kAdvLineIntermediate = -11002;

// Step kinds that the core runs; other kinds are kept as they are.
constexpr int kAdvStepZaredorUdu = 0;
constexpr int kAdvStepLine = 6;
constexpr int kAdvStepFirstWord = 7;
constexpr int kAdvStepLastWord = 8;

// One step. Attributes and child elements the core does not know travel with the record.
struct advfld_search_funtion {
  int type = kAdvStepZaredorUdu;
  int line = kAdvLineFirst;
  std::string itag_list;
  std::string target_field;
  int only_if_empty = 0;
  std::map<std::string, std::string> other_attributes;
  std::string other_children;  // XML text
};

// One reported result of a run: status 1 when the step found a value.
struct advfld_search_results {
  int status = 0;
  std::string description;
  std::string field;
  std::string value;
};

// The lines of `text` that a source-line code selects, joined by line feeds ("" when there
// are none). Carriage returns are dropped.
std::string AdvFieldSourceText(const std::string& text, int line);

class varn_advanced_field {
 public:
  explicit varn_advanced_field(varn_client& client) : client_(client) {}

  // Reads the steps from `xml`, or from the file `path` when `xml` is empty, in place of the
  // steps held so far. 1 when the text parsed (an empty text gives an empty list); 0 leaves
  // the list empty.
  int fromXML(const std::string& xml, const std::string& path);
  // The list's XML text. The flag is kept for callers.
  std::string toXML(int flag) const;
  // Runs the steps in order on `value` (the field's read value) and appends one result per
  // step it knows. With `write` 1 the values found go into the document's index fields
  // (a step with only_if_empty leaves a field that holds a value); with 0 nothing is written,
  // as for a preview, and later steps see the values as if written. Returns the number of
  // values found. `rect` (the zone's rectangle text) is kept for callers.
  int execute(C_Varnex_Batch* batch, varn_item* document, std::string& value, const std::string& rect,
              std::vector<advfld_search_results>& results, int write = 1);

  std::vector<advfld_search_funtion> steps;

 private:
  // The value a Zaredor-Udu step sends for `source`: the value of the first active pattern of
  // its table whose label occurs in the text (case ignored); false when none does.
  bool LookUp(const advfld_search_funtion& step, const std::string& source, std::string& found);
  std::string Describe(const advfld_search_funtion& step) const;

  varn_client& client_;
  std::string other_children_;  // elements of the list the core does not know, as XML text
};
