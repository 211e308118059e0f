#pragma once
// A row of widgets, as Wt's WHBoxLayout.

#include "WBoxLayout.h"

namespace webui {

class WHBoxLayout : public WBoxLayout {
 public:
  WHBoxLayout() : WBoxLayout(LayoutDirection::LeftToRight) {}
};

}  // namespace webui
