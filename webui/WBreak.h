#pragma once
// A line break, as Wt's WBreak.

#include "WWidget.h"

namespace webui {

class WBreak : public WWidget {
 public:
  void render(std::string& out) const override { openTag(out, "br"); }
};

}  // namespace webui
