#include "C_Varnex_Shared_Type_DataField.h"

#include <sstream>

bool PageRuleShows(int rule, int page, int count) {
  switch (rule) {
    case kPageRuleFirst:
      return page == 1;
    case kPageRuleLast:
      return page == count;
    case kPageRuleFirstOrLast:
      return page == 1 || page == count;
    case kPageRuleAny:
      return true;
    default:
      return rule < 0 ? page == -rule : true;
  }
}

int PageRuleOfPage(int page) { return page <= 1 ? kPageRuleFirst : -page; }

int C_Varnex_Shared_Type_DataField::FirstPageShown(int count) const {
  for (int page = 1; page <= count; ++page)
    if (ShowOnPage(page, count)) return page;
  return 0;
}

std::vector<std::string> C_Varnex_Shared_Type_DataField::LinkedTriggerNames() const {
  std::vector<std::string> names;
  std::istringstream list(LinkedTriggers());
  std::string name;
  while (std::getline(list, name, '|'))
    if (!name.empty()) names.push_back(name);
  return names;
}
