#pragma once
// One Zaredor-Udu (a learned label pattern) of `varnsys_patterns`: the label text looked for on
// a document, the value the field takes when it is found (one of the search tokens, or a
// constant), its scope (master-key value, document type, entity), the user's own values and
// its options. The options text keeps the fuzzy level and the alone flag: "fuz:<n>", then
// "|ALONE" when the label must stand alone, then further "|"-separated flags as given.

#include <string>
#include <vector>

class varn_label_pattern {
 public:
  // The options text for a fuzzy level, the alone flag and the further flags (each "|flag").
  static std::string OptionsText(int fuzzy, bool alone, const std::vector<std::string>& flags);
  // Reads the fuzzy level (0 when absent or not a number), the alone flag and the rest.
  static void ParseOptions(const std::string& options, int& fuzzy, int& alone, std::vector<std::string>& flags);

  // The options text of the record's fuzzy level, alone flag and further flags.
  std::string options() const { return OptionsText(fuzzy, alone != 0, flags); }

  std::string id;  // decimal; empty in a record that did not load
  std::string guid;
  std::string list_name;
  std::string pattern;  // the label text
  std::string value;    // a search token ("%NEARESTCODE%" …) or a constant
  std::string flag;
  std::string masterkey;
  std::string entity;
  std::string type_id;
  std::string user_value1, user_value2, user_value3;
  int fuzzy = 0;  // 0 .. 5
  int alone = 0;
  std::vector<std::string> flags;  // the options' further flags ("$INV_TOTALS" …)
  std::string regexp;
  std::string active = "1";  // "0": switched off
  int key_type = 0;
  double score_min = 0;  // the score a candidate needs to fill the field; 0: the reading's default
};

// The records of a pattern table, in their stored order.
class varn_patterns_list {
 public:
  int Count() const { return static_cast<int>(items.size()); }
  const varn_label_pattern& at(int index) const { return items[static_cast<size_t>(index)]; }
  std::vector<varn_label_pattern> items;
};
