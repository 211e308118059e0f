#pragma once
// The model of the item information tree; it keeps the item whose values it shows.

#include <webui/WStandardItemModel.h>

class varn_item;

class varn_fsinfoTree_Model : public webui::WStandardItemModel {
 public:
  explicit varn_fsinfoTree_Model(varn_item* item_) : item(item_) {}

  varn_item* item;
};
