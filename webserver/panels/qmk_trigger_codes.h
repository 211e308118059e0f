#pragma once
// The codes a trigger keeps and the (Spanish, translated when shown) labels its dialogs list:
// the pages it runs on, the area searched and the action.

#include <string>
#include <vector>

struct qmk_trigger_choice {
  const char* label;
  int code;
};

struct qmk_trigger_action {
  const char* code;
  const char* label;
};

// The page choices in their order: "Primera" 0, "Última" 1, "Actual" (minus the page on
// screen), "Todas" 99999, "Primera y última" 88888.
const std::vector<qmk_trigger_choice>& TriggerPageChoices();
// The areas in the order the properties dialog lists them (the selected area first).
const std::vector<qmk_trigger_choice>& TriggerAreaChoices();
// The fourteen actions in their order.
const std::vector<qmk_trigger_action>& TriggerActions();

// The page label of a page code ("Actual" for any negative one; "" for another positive one).
std::string TriggerPageLabel(int code);
// The page code of a label: "Actual" gives minus `current_page`; `fallback` for another text.
int TriggerPageCode(const std::string& label, int current_page, int fallback);
std::string TriggerAreaLabel(int code);
int TriggerAreaCode(const std::string& label, int fallback);
std::string TriggerActionLabel(const std::string& code);
// The action code of a label; `fallback` for another text.
std::string TriggerActionCode(const std::string& label, const std::string& fallback);
// The page an anchor trigger made on page `page` of `count` proposes: 0 on the first page,
// 1 on the last, else minus the page.
int ProposedTriggerPage(int page, int count);
