#include "C_Varnex_Shared_OCR_Trigger.h"

#include "C_Varnex_Shared_Type_DataField.h"

#include <cstdlib>

int C_Varnex_Shared_OCR_Trigger::PageRule() const {
  const std::string rule = get_property("trigger_showonpage");
  return rule.empty() ? kPageRuleAny : std::atoi(rule.c_str());
}
