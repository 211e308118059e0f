#pragma once
// Every stored value of a page and of its document, raw, as name and value rows under two
// groups of a tree, narrowed by a filter on either text.

#include <webui/WObject.h>

#include <map>
#include <memory>
#include <string>

class varn_fsinfoTree_Model;
class varn_item;

namespace webui {
class WStandardItem;
class WTreeView;
}  // namespace webui

class varn_fsitem_info_tree : public webui::WObject {
 public:
  explicit varn_fsitem_info_tree(varn_item* item);
  ~varn_fsitem_info_tree() override;

  std::unique_ptr<webui::WTreeView> CreateView();
  int PopulateItem();
  void SetFilter(const std::string& filter_text);
  void AddItem(webui::WStandardItem* group, const std::string& name, const std::string& value);

  // Whether a value passes the filter (the name or the value contains it, any case).
  static bool PassesFilter(const std::string& filter_text, const std::string& name, const std::string& value);

  std::string filter;
  std::shared_ptr<varn_fsinfoTree_Model> model;
  webui::WTreeView* view = nullptr;
  varn_item* item;

 private:
  webui::WStandardItem* AddGroup(const std::string& title, const std::string& icon,
                                 const std::map<std::string, std::string>* values);
};
