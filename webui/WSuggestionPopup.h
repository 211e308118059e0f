#pragma once
// Suggestions under line edits, as Wt's WSuggestionPopup: rows of a model matched against
// what the user typed, drawn in a list below the edit; picking one (click, or arrows and
// Enter) writes it into the edit and emits activated. Matching and replacing run on the
// server, by functions made from Wt's options (generateMatcherJS/generateReplacerJS:
// highlight tags, list separator, whitespace, word separators, appended text) or by the
// application's own. The popup is not a widget of the tree: it acts through the edits it
// serves, and its owner keeps it (a unique_ptr).

#include "Signal.h"
#include "WAbstractItemModel.h"
#include "WEvent.h"
#include "WFlags.h"
#include "WLength.h"
#include "WObject.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace webui {

class WFormWidget;

enum class PopupTrigger { Editing = 0x1, DropDownIcon = 0x2 };
inline WFlags<PopupTrigger> operator|(PopupTrigger a, PopupTrigger b) { return WFlags<PopupTrigger>(a) | b; }

// The arguments of one popup event from the glue (action, generation, row).
struct SuggestionEvent {
  std::string action;
  int generation = 0;
  int row = -1;
  static SuggestionEvent fromEvent(const EventData& data);
};

class WSuggestionPopup : public WObject {
 public:
  // Texts as Wt takes them: escaped for a script string ("\\n" is a line feed).
  struct Options {
    std::string highlightBeginTag;
    std::string highlightEndTag;
    char listSeparator = 0;  // 0: the edit holds one value
    std::string whitespace;
    std::string wordSeparators;
    std::string appendReplacedText;
  };
  // Whether a suggestion shows for the edit's value, and which bytes of it to highlight
  // with which tags (the application's own markup; the text itself is always escaped).
  struct Match {
    bool visible = false;
    std::size_t start = 0;
    std::size_t length = 0;  // 0: nothing highlighted
    std::string beginTag;
    std::string endTag;
  };
  using Matcher = std::function<Match(const std::string& editValue, const std::string& suggestionText)>;
  // Does what picking means: usually writes into the edit (the default replacer does).
  using Replacer =
      std::function<void(WFormWidget* edit, const std::string& suggestionText, const std::string& suggestionValue)>;

  explicit WSuggestionPopup(const Options& options);
  WSuggestionPopup(Matcher matcher, Replacer replacer);
  // Wt's names: here they make server-side functions, not scripts.
  static Matcher generateMatcherJS(const Options& options);
  static Replacer generateReplacerJS(const Options& options);
  ~WSuggestionPopup() override;

  void forEdit(WFormWidget* edit, WFlags<PopupTrigger> triggers = PopupTrigger::Editing);
  void removeEdit(WFormWidget* edit);

  void setModel(std::shared_ptr<WAbstractItemModel> model);
  const std::shared_ptr<WAbstractItemModel>& model() const { return model_; }
  void setModelColumn(int column) { column_ = column; }
  // A row of the model: the text shown, and the value written (the text when empty).
  void addSuggestion(const std::string& text, const std::string& value = {});
  void clearSuggestions();

  // From this many typed characters on, filterModel(prefix) asks the application to
  // refill the model for the first that many characters (again only when they change);
  // the matcher then narrows the rows down; 0 never asks.
  void setFilterLength(int length) { filterLength_ = length; }
  int filterLength() const { return filterLength_; }
  Signal<std::string>& filterModel() { return filterModel_; }
  // A row whose style class is "Wt-more-data" says that more values exist than the model
  // holds: it is always shown as it is, and picking it asks filterModel for the whole typed
  // text (not only the prefix) and shows the rows again; it is never replaced or activated.
  // The model row picked and the edit it was picked for, after the replacer ran.
  Signal<int, WFormWidget*>& activated() { return activated_; }
  void setDropDownIconUnfiltered(bool unfiltered) { dropDownUnfiltered_ = unfiltered; }

  void setMaximumSize(const WLength& width, const WLength& height);
  void setMinimumSize(const WLength& width, const WLength& height);
  // Accepted for Wt's callers; the list is always drawn beside its edit, so
  // "wtNoReparent" and the like change nothing.
  void setJavaScriptMember(const std::string&, const std::string&) {}

  void setDisabled(bool disabled);
  bool isDisabled() const { return disabled_; }
  bool isVisible() const { return !shownFor_.empty(); }
  void hide();

  // Wt's option-driven matching and replacing, on plain texts.
  static Match matchByOptions(const Options& options, const std::string& editValue, const std::string& suggestion);
  static std::string replaceByOptions(const Options& options, const std::string& editValue, const std::string& value);
  // Unescapes a script string text as Wt's options hold it (\n, \t, \\, \", \').
  static std::string unescape(const std::string& text);

 private:
  void onEvent(WFormWidget* edit, const SuggestionEvent& event);
  void show(WFormWidget* edit, bool unfiltered);
  void pick(WFormWidget* edit, int row);
  std::string suggestionText(int row) const;
  std::string suggestionValue(int row) const;
  static std::string rowMarkup(const std::string& text, const Match& match);
  static bool isMoreRow(const std::string& classes);
  void ensureModel();
  void filterFor(const std::string& prefix);

  Matcher matcher_;
  Replacer replacer_;
  std::optional<std::string> lastFilter_;
  std::shared_ptr<WAbstractItemModel> model_;
  int column_ = 0;
  int filterLength_ = 0;
  bool dropDownUnfiltered_ = false;
  bool disabled_ = false;
  std::string maxWidth_, maxHeight_, minWidth_, minHeight_;
  Signal<std::string> filterModel_;
  Signal<int, WFormWidget*> activated_;
  // Edits by id; they are looked up on use, so an edit deleted first leaves nothing dangling.
  struct Served {
    WFlags<PopupTrigger> triggers;
    boost::signals2::scoped_connection connection;
  };
  std::map<std::string, Served> edits_;
  std::string shownFor_;  // id of the edit whose list is open
  int generation_ = 0;    // of the list drawn last; picks from older lists are dropped
  std::vector<int> shownRows_;
};

}  // namespace webui
