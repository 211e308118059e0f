/*
 * Turns browser events on the served edits into a list of matching model rows, and a picked row
 * into new text for the edit. forEdit() connects an edit to onEvent(), which may first ask the
 * application to refill the model through filterFor(), then has show() match the rows and send
 * them to the browser, or pick() apply one. shownFor_ and generation_ tie a pick to the list drawn
 * last. A filterModel handler has to refill the model before it returns, because show() reads the
 * rows right after the signal.
 */
#include "WSuggestionPopup.h"

#include "HtmlEscape.h"
#include "ItemValue.h"
#include "WApplication.h"
#include "WFormWidget.h"
#include "WStringListModel.h"
#include "web/EventData.h"

#include <algorithm>
#include <cctype>

namespace webui {
namespace {

std::string lowerCase(std::string text) {
  // Works byte by byte, so offsets found in the lowered text also hold in the original. The cast
  // keeps negative char values away from tolower(), where they are undefined.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Where the item being typed starts: after the last list separator and its whitespace.
std::size_t currentItemStart(const WSuggestionPopup::Options& options, const std::string& value) {
  std::size_t start = 0;
  if (options.listSeparator) {
    std::size_t separator = value.rfind(options.listSeparator);
    if (separator != std::string::npos) start = separator + 1;
  }
  // With separator ',' and a blank as whitespace, "ann, jo" has its separator at 3, so the scan
  // begins at 4 and stops at 5, the start of "jo". For "ann, " it stops at the end and the item is
  // empty.
  std::string whitespace = WSuggestionPopup::unescape(options.whitespace);
  while (start < value.size() && whitespace.find(value[start]) != std::string::npos) ++start;
  return start;
}

std::string triggerText(WFlags<PopupTrigger> triggers) {
  std::string text;
  if (triggers.test(PopupTrigger::Editing)) text += 'e';
  if (triggers.test(PopupTrigger::DropDownIcon)) text += 'd';
  return text;
}

}  // namespace

SuggestionEvent SuggestionEvent::fromEvent(const EventData& data) {
  SuggestionEvent event;
  if (const std::string* action = data.find("_a0")) event.action = *action;
  event.generation = data.number("_a1");
  // An event without a row keeps -1, which pick() never finds among the shown rows.
  if (data.find("_a2")) event.row = data.number("_a2");
  return event;
}

std::string WSuggestionPopup::unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
  }
  return out;
}

WSuggestionPopup::Match WSuggestionPopup::matchByOptions(const Options& options, const std::string& editValue,
                                                         const std::string& suggestion) {
  std::string item = lowerCase(editValue.substr(currentItemStart(options, editValue)));
  if (item.empty()) return {};  // nothing typed yet: the drop-down icon shows all instead
  std::string text = lowerCase(suggestion);
  std::string separators = unescape(options.wordSeparators);
  // A match begins the suggestion or one of its words.
  for (std::size_t at = 0; at + item.size() <= text.size(); ++at) {
    // Typing "ann, jo" against "Mary Jones" with a blank as word separator matches at 5, because
    // the byte before it is a blank, and highlights 2 bytes. The first match wins.
    bool wordStart = at == 0 || separators.find(text[at - 1]) != std::string::npos;
    if (wordStart && text.compare(at, item.size(), item) == 0)
      return {true, at, item.size(), options.highlightBeginTag, options.highlightEndTag};
  }
  return {};
}

std::string WSuggestionPopup::replaceByOptions(const Options& options, const std::string& editValue,
                                               const std::string& value) {
  // Without a list separator the whole content is replaced. With one, the earlier items stay:
  // "ann, jo", picked value "Jones" and appended ", " give "ann, Jones, ".
  std::string kept = options.listSeparator ? editValue.substr(0, currentItemStart(options, editValue)) : std::string();
  return kept + value + unescape(options.appendReplacedText);
}

WSuggestionPopup::Matcher WSuggestionPopup::generateMatcherJS(const Options& options) {
  // The options are captured by copy, so the matcher may outlive the caller's object.
  return [options](const std::string& value, const std::string& text) { return matchByOptions(options, value, text); };
}

WSuggestionPopup::Replacer WSuggestionPopup::generateReplacerJS(const Options& options) {
  return [options](WFormWidget* edit, const std::string&, const std::string& value) {
    edit->setValueText(replaceByOptions(options, edit->valueText(), value));
  };
}

WSuggestionPopup::WSuggestionPopup(const Options& options)
    : matcher_(generateMatcherJS(options)), replacer_(generateReplacerJS(options)) {}

WSuggestionPopup::WSuggestionPopup(Matcher matcher, Replacer replacer)
    : matcher_(std::move(matcher)), replacer_(std::move(replacer)) {}

WSuggestionPopup::~WSuggestionPopup() {
  WApplication* app = WApplication::instance();
  // Edits are looked up by id because some may be gone before the popup; those are skipped.
  for (const auto& [id, served] : edits_)
    if (WWidget* edit = app ? app->findWidget(id) : nullptr) edit->setAttributeValue("data-sugg", "");
  if (app && !shownFor_.empty()) app->callJavaScriptFunction("suggest.hide", nlohmann::json::array({shownFor_}));
}

void WSuggestionPopup::forEdit(WFormWidget* edit, WFlags<PopupTrigger> triggers) {
  if (!edit) return;
  Served& served = edits_[edit->id()];
  served.triggers |= triggers;
  // A repeated call for the same edit only adds triggers; a second connection would handle each
  // event twice.
  if (!served.connection.connected())
    served.connection = edit->scriptSignal<SuggestionEvent>("sugg").connect(
        [this, edit](const SuggestionEvent& event) { onEvent(edit, event); });
  edit->setAttributeValue("data-sugg", triggerText(served.triggers));
  edit->setAttributeValue("autocomplete", "off");
}

void WSuggestionPopup::removeEdit(WFormWidget* edit) {
  // Erasing the entry also ends its scoped connection, so no further events arrive from this edit.
  if (!edit || edits_.erase(edit->id()) == 0) return;
  edit->setAttributeValue("data-sugg", "");
  if (shownFor_ == edit->id()) hide();
}

void WSuggestionPopup::ensureModel() {
  if (!model_) model_ = std::make_shared<WStringListModel>();
}

void WSuggestionPopup::setModel(std::shared_ptr<WAbstractItemModel> model) { model_ = std::move(model); }

void WSuggestionPopup::addSuggestion(const std::string& text, const std::string& value) {
  ensureModel();
  int row = model_->rowCount();
  if (!model_->insertRows(row, 1)) return;
  WModelIndex index = model_->index(row, column_);
  model_->setData(index, std::any(text), ItemDataRole::Display);
  // Without a User value, suggestionValue() falls back to the text shown.
  if (!value.empty()) model_->setData(index, std::any(value), ItemDataRole::User);
}

void WSuggestionPopup::clearSuggestions() {
  if (model_ && model_->rowCount() > 0) model_->removeRows(0, model_->rowCount());
}

void WSuggestionPopup::setMaximumSize(const WLength& width, const WLength& height) {
  // An automatic length is sent as an empty string; new sizes take effect when a list is next
  // shown.
  maxWidth_ = width.isAuto() ? std::string() : width.cssText();
  maxHeight_ = height.isAuto() ? std::string() : height.cssText();
}

void WSuggestionPopup::setMinimumSize(const WLength& width, const WLength& height) {
  minWidth_ = width.isAuto() ? std::string() : width.cssText();
  minHeight_ = height.isAuto() ? std::string() : height.cssText();
}

void WSuggestionPopup::setDisabled(bool disabled) {
  disabled_ = disabled;
  if (disabled) hide();
}

void WSuggestionPopup::hide() {
  if (shownFor_.empty()) return;
  if (WApplication* app = WApplication::instance())
    app->callJavaScriptFunction("suggest.hide", nlohmann::json::array({shownFor_}));
  shownFor_.clear();
  shownRows_.clear();
}

std::string WSuggestionPopup::suggestionText(int row) const {
  return asString(model_->data(model_->index(row, column_), ItemDataRole::Display));
}

std::string WSuggestionPopup::suggestionValue(int row) const {
  std::string value = asString(model_->data(model_->index(row, column_), ItemDataRole::User));
  return value.empty() ? suggestionText(row) : value;
}

void WSuggestionPopup::onEvent(WFormWidget* edit, const SuggestionEvent& event) {
  if (event.action == "close") {
    // No hide call is sent back here. Handled before the disabled check, so the state follows a
    // list closed while the popup is disabled.
    if (shownFor_ == edit->id()) shownFor_.clear();
    return;
  }
  if (disabled_) return;
  auto served = edits_.find(edit->id());
  if (served == edits_.end()) return;
  if (event.action == "type" && served->second.triggers.test(PopupTrigger::Editing)) {
    std::string text = edit->valueText();
    // With a filter length of 3, "ab" closes the list, while "abcd" asks for "abc" and the matcher
    // then narrows the rows by the full text.
    if (filterLength_ > 0 && static_cast<int>(text.size()) < filterLength_) return hide();
    if (filterLength_ > 0) filterFor(text.substr(0, static_cast<std::size_t>(filterLength_)));
    return show(edit, false);
  }
  if (event.action == "drop" && served->second.triggers.test(PopupTrigger::DropDownIcon)) {
    if (filterLength_ > 0) {
      std::string text = edit->valueText();
      // Opening by the icon has no minimum length: with a filter length of 3, "a" asks for "a".
      filterFor(dropDownUnfiltered_ ? std::string()
                                    : text.substr(0, std::min(text.size(), static_cast<std::size_t>(filterLength_))));
    }
    // An empty edit shows every row, since the option-driven matcher accepts none when nothing is
    // typed.
    return show(edit, dropDownUnfiltered_ || edit->valueText().empty());
  }
  // Row numbers from an older list may mean other rows by now, so the generation has to agree.
  if (event.action == "pick" && event.generation == generation_ && shownFor_ == edit->id()) pick(edit, event.row);
}

void WSuggestionPopup::filterFor(const std::string& prefix) {
  // lastFilter_ starts unset, not empty, so a first request with an empty prefix is still emitted.
  if (lastFilter_ == prefix) return;
  lastFilter_ = prefix;
  filterModel_.emit(prefix);
}

void WSuggestionPopup::show(WFormWidget* edit, bool unfiltered) {
  nlohmann::json rows = nlohmann::json::array();
  shownRows_.clear();
  int count = model_ ? model_->rowCount() : 0;
  std::string value = edit->valueText();
  for (int row = 0; row < count; ++row) {
    std::string text = suggestionText(row);
    std::string classes = asString(model_->data(model_->index(row, column_), ItemDataRole::StyleClass));
    // The row that says more values exist is always shown, as it is.
    Match match = unfiltered || isMoreRow(classes) ? Match{true, 0, 0, {}, {}} : matcher_(value, text);
    if (!match.visible) continue;
    // Sends the model's row number, not the position in the list: if only rows 1 and 4 match, the
    // browser gets 1 and 4.
    rows.push_back(nlohmann::json::array({row, rowMarkup(text, match), classes}));
    shownRows_.push_back(row);
  }
  if (rows.empty()) return hide();
  WApplication* app = WApplication::instance();
  if (!app) return;
  if (!shownFor_.empty() && shownFor_ != edit->id()) hide();
  shownFor_ = edit->id();
  nlohmann::json size = {
      {"maxWidth", maxWidth_}, {"maxHeight", maxHeight_}, {"minWidth", minWidth_}, {"minHeight", minHeight_}};
  app->callJavaScriptFunction("suggest.show", nlohmann::json::array({shownFor_, ++generation_, rows, size}));
}

std::string WSuggestionPopup::rowMarkup(const std::string& text, const Match& match) {
  // A matcher may return a range beyond the text; the row is then drawn without highlighting.
  // Otherwise the three pieces are escaped separately, since escaping first would shift the
  // offsets.
  if (match.length == 0 || match.start + match.length > text.size()) return escapeHtml(text);
  // The tags are the application's own markup; the suggestion's text is always escaped.
  return escapeHtml(text.substr(0, match.start)) + match.beginTag + escapeHtml(text.substr(match.start, match.length)) +
         match.endTag + escapeHtml(text.substr(match.start + match.length));
}

bool WSuggestionPopup::isMoreRow(const std::string& classes) {
  // The added blanks make only a whole class name match, so "Wt-more-data-x" does not count.
  return (" " + classes + " ").find(" Wt-more-data ") != std::string::npos;
}

void WSuggestionPopup::pick(WFormWidget* edit, int row) {
  if (std::find(shownRows_.begin(), shownRows_.end(), row) == shownRows_.end()) return;
  if (isMoreRow(asString(model_->data(model_->index(row, column_), ItemDataRole::StyleClass)))) {
    // Asks the application for the rows of the whole typed text, then shows them.
    const std::string text = edit->valueText();
    // Emitted directly, since filterFor() would drop a text equal to the last prefix. Storing the
    // whole text also makes later typing ask again: after "abcd" with a filter length of 2, the
    // prefix "ab" differs.
    lastFilter_ = text;
    filterModel_.emit(text);
    return show(edit, false);
  }
  // Both texts are read before the replacer and the activated handlers run, as these may change
  // the model.
  std::string text = suggestionText(row);
  std::string value = suggestionValue(row);
  hide();
  replacer_(edit, text, value);
  activated_.emit(row, edit);
}

}  // namespace webui
