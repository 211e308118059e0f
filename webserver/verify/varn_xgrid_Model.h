#pragma once
// The cells of the capture-table panel's active table: column 0 the row number "Id", column
// k + 1 the table's k-th column record; the display role holds the shown value, user role + 1
// the module's row key and user role + 2 its item id.

#include <webui/WStandardItemModel.h>

class varn_xgrid_Model : public webui::WStandardItemModel {
 public:
  using webui::WStandardItemModel::WStandardItemModel;
};
