#pragma once
// A column of widgets, as Wt's WVBoxLayout.

#include "WBoxLayout.h"

namespace webui {

class WVBoxLayout : public WBoxLayout {
 public:
  WVBoxLayout() : WBoxLayout(LayoutDirection::TopToBottom) {}
};

}  // namespace webui
