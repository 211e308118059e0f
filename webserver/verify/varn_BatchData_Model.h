#pragma once
// The rows of the batch document grid: one row per shown document, a status column, the
// document number and one column per index field.

#include <webui/WStandardItemModel.h>

class varn_BatchData_Model : public webui::WStandardItemModel {
 public:
  varn_BatchData_Model() = default;
};
