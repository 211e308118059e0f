/*
 * Finds which known currency text a cell holds and cuts it out. Load reads the translations, the
 * constructor filters and sorts them, and Find relies on that order to return the first match.
 * Remove then takes the translation that Find returned.
 */
#include "XlsCurrencyTable.h"

#include "db/qmk_recordset.h"

#include <common/TextUtils.h>

#include <algorithm>
#include <stdexcept>

namespace {

std::size_t FindNoCase(const std::string& text, const std::string& wanted) {
  return ToLowerAscii(text).find(ToLowerAscii(wanted));
}

}  // namespace

XlsCurrencyTable XlsCurrencyTable::Load(varn_client& client) {
  qmk_recordset rs(client);
  if (!rs.do_select("SELECT src, trans FROM varnsys_xls_currency_trans ORDER BY src"))
    throw std::runtime_error(rs.last_error());
  std::vector<Translation> translations;
  for (; !rs.is_eof(); rs.move_next()) translations.push_back({rs.get_val_string("src"), rs.get_val_string("trans")});
  return XlsCurrencyTable(std::move(translations));
}

XlsCurrencyTable::XlsCurrencyTable(std::vector<Translation> translations) : translations_(std::move(translations)) {
  // An empty search text is found at position 0 of every text, so it would match every cell.
  std::erase_if(translations_, [](const Translation& translation) { return translation.trans.empty(); });
  // Stable, so equally long search texts keep the order Load read them in.
  std::stable_sort(translations_.begin(), translations_.end(),
                   [](const Translation& a, const Translation& b) { return a.trans.size() > b.trans.size(); });
}

const XlsCurrencyTable::Translation* XlsCurrencyTable::Find(const std::string& text) const {
  for (const Translation& translation : translations_)
    if (FindNoCase(text, translation.trans) != std::string::npos) return &translation;
  return nullptr;
}

std::string XlsCurrencyTable::Remove(const std::string& text, const Translation& translation) {
  std::string rest = text;
  std::size_t at = FindNoCase(rest, translation.trans);
  // The position comes from a lowered copy and fits the original only while lowering keeps the
  // byte count.
  if (at != std::string::npos) rest.erase(at, translation.trans.size());
  return TrimBlanks(rest);
}
