#pragma once
// The currency translations of varnsys_xls_currency_trans: a text to look for in a cell
// (`trans`) and the value it stands for (`src`). System-wide, read once per mapping run.

#include <string>
#include <vector>

class varn_client;

class XlsCurrencyTable {
 public:
  struct Translation {
    std::string src;
    std::string trans;
  };

  // Throws when the table cannot be read. Rows without a search text are left out.
  static XlsCurrencyTable Load(varn_client& client);
  explicit XlsCurrencyTable(std::vector<Translation> translations = {});

  // The translation whose search text the text holds, without regard to the case of ASCII
  // letters; of several the longest ("US$" before "$"). Null when none.
  const Translation* Find(const std::string& text) const;
  // The text without the first occurrence of the search text, blanks at its ends dropped.
  static std::string Remove(const std::string& text, const Translation& translation);

 private:
  std::vector<Translation> translations_;  // longest search text first
};
