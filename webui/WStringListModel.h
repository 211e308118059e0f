#pragma once
// A list model of strings, as Wt's WStringListModel; each row may carry more data by
// role (an icon, a user value) beside its text.

#include "WAbstractListModel.h"

#include <string>
#include <vector>

namespace webui {

class WStringListModel : public WAbstractListModel {
 public:
  WStringListModel() = default;
  explicit WStringListModel(std::vector<std::string> strings);

  void setStringList(std::vector<std::string> strings);
  const std::vector<std::string>& stringList() const { return strings_; }
  void addString(const std::string& string);
  void insertString(int row, const std::string& string);

  int rowCount(const WModelIndex& parent = WModelIndex()) const override;
  // No column while the list is empty; one otherwise.
  int columnCount(const WModelIndex& parent = WModelIndex()) const override;
  WModelIndex index(int row, int column, const WModelIndex& parent = WModelIndex()) const override;
  std::any data(const WModelIndex& index, int role = ItemDataRole::Display) const override;
  bool setData(const WModelIndex& index, const std::any& value, int role = ItemDataRole::Edit) override;
  WFlags<ItemFlag> flags(const WModelIndex& index) const override;
  // Inserting past the end throws WException.
  bool insertRows(int row, int count, const WModelIndex& parent = WModelIndex()) override;
  bool removeRows(int row, int count, const WModelIndex& parent = WModelIndex()) override;
  void sort(int column, SortOrder order = SortOrder::Ascending) override;

 private:
  using RoleData = std::vector<std::pair<int, std::any>>;
  std::vector<std::string> strings_;
  std::vector<RoleData> otherData_;  // parallel to strings_
};

}  // namespace webui
