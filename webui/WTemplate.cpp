/*
 * Expands a text with ${...} placeholders into markup, taking values from bound widgets, bound
 * strings, named conditions and registered functions. The text is scanned once from left to right
 * at rendering time, and what a placeholder produces is not scanned again, so a bound string
 * containing "${x}" shows as it is. Binding a name as a widget removes its string and the other
 * way round, so a name has one meaning at a time. What cannot be resolved appears in the page
 * between question marks instead of vanishing.
 */
#include "WTemplate.h"

#include "HtmlEscape.h"
#include "WApplication.h"
#include "WLocalizedStrings.h"
#include "WText.h"

#include <sstream>

namespace webui {
namespace {

// Splits at any run of whitespace, so blank text gives an empty list and never an empty word.
std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Skips to the end of a false condition block: the position after its matching ${</name>}.
std::size_t skipCondition(std::string_view text, std::size_t from, const std::string& name) {
  std::string open = "${<" + name + ">}";
  std::string close = "${</" + name + ">}";
  int depth = 1;
  std::size_t position = from;
  // Counts only blocks of the same name, so an inner block of that name does not end the outer
  // one. For name "a" and the rest "x${<a>}y${</a>}z${</a>}w", depth goes 1, 2, 1, 0 and the
  // result is the position of "w". Without a matching end, everything up to the end of the text is
  // skipped.
  while (depth > 0) {
    std::size_t nextOpen = text.find(open, position);
    std::size_t nextClose = text.find(close, position);
    if (nextClose == std::string_view::npos) return text.size();
    if (nextOpen != std::string_view::npos && nextOpen < nextClose) {
      ++depth;
      position = nextOpen + open.size();
    } else {
      --depth;
      position = nextClose + close.size();
    }
  }
  return position;
}

}  // namespace

bool WTemplate::Functions::id(WTemplate* t, const std::vector<std::string>& args, std::ostream& result) {
  if (args.empty()) return false;
  WWidget* widget = t->resolveWidget(args.front());
  if (!widget) return false;
  result << widget->id();
  return true;
}

bool WTemplate::Functions::tr(WTemplate*, const std::vector<std::string>& args, std::ostream& result) {
  if (args.empty()) return false;
  WApplication* app = WApplication::instance();
  std::optional<std::string> text;
  if (app && app->localizedStrings()) text = app->localizedStrings()->resolveKey(args.front());
  result << (text ? WText::markup(*text, TextFormat::XHTML) : escapeHtml("??" + args.front() + "??"));
  return true;
}

WTemplate::WTemplate() = default;

WTemplate::WTemplate(const std::string& text) : text_(text) {}

void WTemplate::setTemplateText(const std::string& text, TextFormat) {
  text_ = text;
  repaint();
}

// The old widget is released before the new one is stored, because childReleased drops entries by
// pointer. A null widget just leaves the name unbound.
void WTemplate::bindChild(const std::string& var, std::unique_ptr<WWidget> widget) {
  if (auto it = widgets_.find(var); it != widgets_.end()) release(it->second);  // the old one goes
  strings_.erase(var);
  if (!widget) return;
  widgets_[var] = adopt(std::move(widget));
  repaint();
}

std::unique_ptr<WWidget> WTemplate::removeWidget(const std::string& var) {
  auto it = widgets_.find(var);
  if (it == widgets_.end()) return nullptr;
  return release(it->second);
}

// Searches by pointer because the caller knows the child but not its name. Without this, widgets_
// would keep a pointer to a widget the template no longer owns.
void WTemplate::childReleased(WWidget* child) {
  std::erase_if(widgets_, [child](const auto& entry) { return entry.second == child; });
}

void WTemplate::bindString(const std::string& var, const std::string& value, TextFormat format) {
  // A widget left under this name would hide the string, since expandPlaceholder looks for widgets
  // first.
  if (auto it = widgets_.find(var); it != widgets_.end()) release(it->second);
  strings_[var] = WText::markup(value, format);
  repaint();
}

void WTemplate::bindInt(const std::string& var, int value) {
  bindString(var, std::to_string(value), TextFormat::Plain);
}

// Stores an entry with no text, so the placeholder expands to nothing; a name without an entry
// would show question marks.
void WTemplate::bindEmpty(const std::string& var) { bindString(var, std::string(), TextFormat::Plain); }

WWidget* WTemplate::resolveWidget(const std::string& var) const {
  auto it = widgets_.find(var);
  return it == widgets_.end() ? nullptr : it->second;
}

void WTemplate::setCondition(const std::string& name, bool value) {
  // An unset name already reads as false, so the count check lets a first false be stored as well.
  if (conditionValue(name) == value && conditions_.count(name)) return;
  conditions_[name] = value;
  repaint();
}

bool WTemplate::conditionValue(const std::string& name) const {
  auto it = conditions_.find(name);
  return it != conditions_.end() && it->second;
}

void WTemplate::addFunction(const std::string& name, Function function) {
  functions_[name] = std::move(function);
  repaint();
}

// The template text and the registered functions stay; only bindings and conditions go.
void WTemplate::clear() {
  destroyChildren();
  widgets_.clear();
  strings_.clear();
  conditions_.clear();
  repaint();
}

void WTemplate::expandPlaceholder(std::string& out, std::string_view placeholder) const {
  std::size_t colon = placeholder.find(':');
  if (colon != std::string_view::npos) {
    std::string name(placeholder.substr(0, colon));
    auto function = functions_.find(name);
    // The function writes to its own buffer, so one that fails halfway leaves nothing in the page.
    std::ostringstream result;
    if (function != functions_.end() &&
        function->second(const_cast<WTemplate*>(this), splitWords(placeholder.substr(colon + 1)), result)) {
      out += result.str();
      return;
    }
    appendEscaped(out, "??" + std::string(placeholder) + "??");
    return;
  }
  // Only the first word names the variable; further words are ignored.
  std::vector<std::string> words = splitWords(placeholder);
  std::string var = words.empty() ? std::string() : words.front();
  if (WWidget* widget = resolveWidget(var)) {
    widget->render(out);
  } else if (auto it = strings_.find(var); it != strings_.end()) {
    out += it->second;
  } else {
    appendEscaped(out, "??" + var + "??");
  }
}

std::string WTemplate::renderTemplateText() const {
  std::string out;
  std::string_view text = text_;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t dollar = text.find('$', position);
    if (dollar == std::string_view::npos) {
      out += text.substr(position);
      break;
    }
    out += text.substr(position, dollar - position);
    // "$${x}" comes out as "${x}": the three characters are consumed here, and "x}" is then copied
    // as ordinary text.
    if (text.substr(dollar, 3) == "$${") {
      out += "${";
      position = dollar + 3;
      continue;
    }
    // A dollar sign that starts no complete placeholder is ordinary text, so "$5" stays "$5".
    std::size_t close = text.substr(dollar, 2) == "${" ? text.find('}', dollar) : std::string_view::npos;
    if (close == std::string_view::npos) {
      out += '$';
      position = dollar + 1;
      continue;
    }
    std::string_view placeholder = text.substr(dollar + 2, close - dollar - 2);
    position = close + 1;
    if (placeholder.size() > 2 && placeholder.front() == '<' && placeholder.back() == '>') {
      bool closing = placeholder[1] == '/';
      // Cuts the brackets off: "<ab>" has size 4 and gives 2 characters from 1, "</ab>" has size 5
      // and gives 2 characters from 2.
      std::string name(placeholder.substr(closing ? 2 : 1, placeholder.size() - (closing ? 3 : 2)));
      // An end marker reached here closes a block that was shown, so it yields nothing. The end
      // marker of a hidden block is passed over by skipCondition.
      if (!closing && !conditionValue(name)) position = skipCondition(text, position, name);
      continue;
    }
    expandPlaceholder(out, placeholder);
  }
  return out;
}

void WTemplate::render(std::string& out) const {
  const char* tag = isInline() ? "span" : "div";
  openTag(out, tag);
  out += renderTemplateText();
  out += "</";
  out += tag;
  out += '>';
}

}  // namespace webui
