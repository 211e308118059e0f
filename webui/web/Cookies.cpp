/*
 * Walks a Cookie header as string views and decodes only the values that are asked for. Both
 * public functions use the same walk: cookiesOf's callback returns false to see each item,
 * findCookie's returns true at the first match to stop there.
 */
#include "Cookies.h"

#include "UrlEncoding.h"

namespace webui {
namespace {

std::string_view trimmed(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// Calls found(name, raw value) for each item with "=", in order, until it returns true.
template <class Found>
void forEachCookie(std::string_view header, Found found) {
  while (!header.empty()) {
    std::size_t end = header.find(';');
    std::string_view item = trimmed(header.substr(0, end));
    // After the last item the rest becomes empty, which ends the loop.
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    // The first "=" divides the item, so "a=b=c" is the name "a" with the value "b=c".
    std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    if (found(trimmed(item.substr(0, eq)), trimmed(item.substr(eq + 1)))) return;
  }
}

std::string cookieValue(std::string_view raw) {
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') raw = raw.substr(1, raw.size() - 2);
  // A value that does not decode is returned as received, without its quotes.
  return percentDecode(raw, false).value_or(std::string(raw));
}

}  // namespace

std::map<std::string, std::string> cookiesOf(std::string_view header) {
  std::map<std::string, std::string> cookies;
  forEachCookie(header, [&](std::string_view name, std::string_view raw) {
    // emplace leaves an existing entry alone, so the first cookie of a name stays.
    cookies.emplace(std::string(name), cookieValue(raw));
    return false;
  });
  return cookies;
}

std::optional<std::string> findCookie(std::string_view header, std::string_view name) {
  std::optional<std::string> value;
  forEachCookie(header, [&](std::string_view each, std::string_view raw) {
    if (each == name) value = cookieValue(raw);
    return value.has_value();
  });
  return value;
}

}  // namespace webui
