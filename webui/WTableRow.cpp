/*
 * Keeps a row's look and finds its position and cells. Changes go through changed(), which tells
 * the table only while the row belongs to one.
 */
#include "WTableRow.h"

#include "WTable.h"

#include <sstream>

namespace webui {

// Defined here because removedCells_ deletes WWidget objects, which the header only
// forward-declares.
WTableRow::~WTableRow() = default;

int WTableRow::rowNum() const {
  if (!table_) return -1;
  for (int r = 0; r < table_->rowCount(); ++r)
    if (table_->rows_[r].get() == this) return r;
  return -1;
}

WTableCell* WTableRow::elementAt(int column) const {
  return column >= 0 && column < cellCount() ? cells_[column] : nullptr;
}

void WTableRow::setStyleClass(const std::string& styleClass) {
  styleClass_ = styleClass;
  changed();
}

// Compares whole words: with "total" set, adding "tot" gives "total tot", and adding "total" again
// changes nothing.
void WTableRow::addStyleClass(const std::string& name) {
  std::istringstream words(styleClass_);
  for (std::string word; words >> word;)
    if (word == name) return;
  setStyleClass(styleClass_.empty() ? name : styleClass_ + " " + name);
}

// Drops every occurrence of the name and joins the rest with single spaces.
void WTableRow::removeStyleClass(const std::string& name) {
  std::istringstream words(styleClass_);
  std::string kept;
  for (std::string word; words >> word;)
    if (word != name) kept += (kept.empty() ? "" : " ") + word;
  setStyleClass(kept);
}

void WTableRow::setHeight(const WLength& height) {
  height_ = height;
  changed();
}

void WTableRow::setHidden(bool hidden) {
  hidden_ = hidden;
  changed();
}

void WTableRow::changed() const {
  if (table_) table_->structureChanged();
}

}  // namespace webui
