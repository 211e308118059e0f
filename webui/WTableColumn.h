#pragma once
// One column of a WTable, as Wt's WTableColumn: style class and width, rendered as a
// <col> element.

#include "WLength.h"
#include "WObject.h"

#include <string>

namespace webui {

class WTable;

class WTableColumn : public WObject {
 public:
  WTable* table() const { return table_; }
  int columnNum() const;
  void setStyleClass(const std::string& styleClass);
  const std::string& styleClass() const { return styleClass_; }
  void setWidth(const WLength& width);
  WLength width() const { return width_; }

 private:
  friend class WTable;
  WTable* table_ = nullptr;
  std::string styleClass_;
  WLength width_;
};

}  // namespace webui
