/*
 * Converts pattern options between separate values and one "|"-separated text, in both directions.
 */
#include "varn_label_pattern.h"

#include <cstdlib>

std::string varn_label_pattern::OptionsText(int fuzzy, bool alone, const std::vector<std::string>& flags) {
  std::string text = "fuz:" + std::to_string(fuzzy);
  if (alone) text += "|ALONE";
  for (const std::string& flag : flags) text += "|" + flag;
  return text;
}

void varn_label_pattern::ParseOptions(const std::string& options, int& fuzzy, int& alone,
                                      std::vector<std::string>& flags) {
  fuzzy = 0;
  alone = 0;
  flags.clear();
  size_t start = 0;
  // An empty text still takes one pass, whose empty part is dropped. "fuz:2||X|ALONE" gives fuzzy
  // 2, alone 1 and the flag X, since order is free.
  while (start <= options.size()) {
    size_t end = options.find('|', start);
    if (end == std::string::npos) end = options.size();
    const std::string part = options.substr(start, end - start);
    if (part.rfind("fuz:", 0) == 0)
      fuzzy = std::atoi(part.c_str() + 4);
    else if (part == "ALONE")
      alone = 1;
    else if (!part.empty())
      flags.push_back(part);
    start = end + 1;
  }
}
