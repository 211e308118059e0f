#pragma once
// A message of a mapping run for a result cell: a Spanish translation key with one "%s" and the
// text that fills it, translated only when the run writes it into the result.

#include <string>

struct XlsMessage {
  std::string key;  // empty: no message
  std::string detail;

  bool empty() const { return key.empty(); }
  // The key through `translate`, with its "%s" replaced by the detail.
  template <typename Translate>
  std::string Text(Translate&& translate) const {
    std::string text = translate(key);
    std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, detail);
    return text;
  }
};
