#pragma once
// One row of a WTable, as Wt's WTableRow: its cells, style classes, height and
// visibility. A removed row keeps its cells.

#include "WLength.h"
#include "WObject.h"

#include <memory>
#include <string>
#include <vector>

namespace webui {

class WTable;
class WTableCell;
class WWidget;

class WTableRow : public WObject {
 public:
  WTableRow() = default;
  ~WTableRow() override;

  WTable* table() const { return table_; }
  int rowNum() const;
  WTableCell* elementAt(int column) const;
  int cellCount() const { return static_cast<int>(cells_.size()); }

  void setStyleClass(const std::string& styleClass);
  const std::string& styleClass() const { return styleClass_; }
  void addStyleClass(const std::string& name);
  void removeStyleClass(const std::string& name);
  void setHeight(const WLength& height);
  WLength height() const { return height_; }
  void setHidden(bool hidden);
  bool isHidden() const { return hidden_; }

 private:
  friend class WTable;
  void changed() const;

  WTable* table_ = nullptr;
  std::vector<WTableCell*> cells_;
  std::vector<std::unique_ptr<WWidget>> removedCells_;  // owned while out of a table
  std::string styleClass_;
  WLength height_;
  bool hidden_ = false;
};

}  // namespace webui
