#pragma once
// One list of a two-list picker: a tree view of one column whose rows are a name with an
// icon and an id as user data, rows moved to the other list of the pair. The pickers of users
// and of entities fill it from their own queries.

#include <webui/WObject.h>
#include <webui/WStandardItemModel.h>

#include <memory>
#include <string>
#include <vector>

namespace webui {
class WTreeView;
}

class varn_single_list_Model : public webui::WStandardItemModel {
 public:
  explicit varn_single_list_Model(std::string mime_type) : mime_type_(std::move(mime_type)) {}
  std::string mimeType() const override { return mime_type_; }

 private:
  std::string mime_type_;
};

class varn_single_list : public webui::WObject {
 public:
  explicit varn_single_list(const std::string& mime_type);
  ~varn_single_list() override;

  // The view (200 px wide, striped, extended selection, no browser menu), for the caller to
  // place; the list keeps a pointer to it.
  std::unique_ptr<webui::WTreeView> CreateView();

  // Moves the selected rows, the last first, to the end of `target` (a block arrives in
  // reverse order); every row when `all`.
  void MoveTo(varn_single_list& target, bool all);
  bool HasSelection() const;
  int RowCount() const;
  // The ids of the rows, top to bottom.
  std::vector<std::string> Ids() const;

  std::shared_ptr<varn_single_list_Model> model;
  webui::WTreeView* view = nullptr;

 protected:
  // Empties the model to one column headed `header`.
  void Reset(const std::string& header);
  void AppendRow(const std::string& text, const std::string& id, const std::string& icon);
  // Puts the model on the view with rows 26 px high.
  void Show();
};
