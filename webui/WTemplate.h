#pragma once
// Markup with placeholders, as Wt's WTemplate: ${var} shows a bound widget or string,
// ${fn:args} calls a function (id, tr, or added ones), ${<cond>}...${</cond>} keeps its
// content only while the condition holds, and $${ is a literal "${".
// The template text is the application's own markup and is used as given; bound strings
// are escaped (Plain) or sanitized (XHTML).

#include "WInteractWidget.h"

#include <functional>
#include <map>
#include <ostream>

namespace webui {

class WTemplate : public WInteractWidget {
 public:
  using Function = std::function<bool(WTemplate* t, const std::vector<std::string>& args, std::ostream& result)>;
  struct Functions {
    // ${id:var}: the element id of the widget bound to var.
    static bool id(WTemplate* t, const std::vector<std::string>& args, std::ostream& result);
    // ${tr:key}: the localized text of key.
    static bool tr(WTemplate* t, const std::vector<std::string>& args, std::ostream& result);
  };

  WTemplate();
  explicit WTemplate(const std::string& text);

  void setTemplateText(const std::string& text, TextFormat format = TextFormat::XHTML);
  const std::string& templateText() const { return text_; }

  template <class W>
  W* bindWidget(const std::string& var, std::unique_ptr<W> widget) {
    W* raw = widget.get();
    bindChild(var, std::move(widget));
    return raw;
  }
  template <class W, class... Args>
  W* bindNew(const std::string& var, Args&&... args) {
    return bindWidget(var, std::make_unique<W>(std::forward<Args>(args)...));
  }
  std::unique_ptr<WWidget> removeWidget(const std::string& var);
  void bindString(const std::string& var, const std::string& value, TextFormat format = TextFormat::XHTML);
  void bindInt(const std::string& var, int value);
  void bindEmpty(const std::string& var);
  WWidget* resolveWidget(const std::string& var) const;
  void setCondition(const std::string& name, bool value);
  bool conditionValue(const std::string& name) const;
  void addFunction(const std::string& name, Function function);
  void clear();

  void render(std::string& out) const override;
  // The expansion of the template text alone (for tests and for composite widgets).
  std::string renderTemplateText() const;

 protected:
  void childReleased(WWidget* child) override;

 private:
  void bindChild(const std::string& var, std::unique_ptr<WWidget> widget);
  void expandPlaceholder(std::string& out, std::string_view placeholder) const;

  std::string text_;
  std::map<std::string, WWidget*> widgets_;
  std::map<std::string, std::string> strings_;  // already escaped or sanitized
  std::map<std::string, bool> conditions_;
  std::map<std::string, Function> functions_;
};

}  // namespace webui
