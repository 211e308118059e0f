#pragma once
// The data templates list: one row per template of qmv_data_templates in name order (the name,
// the id without braces as tool tip and as the row's data). Selecting a row emits its id.

#include <webui/Signal.h>
#include <webui/WObject.h>

#include <memory>
#include <string>

namespace webui {
class WStandardItemModel;
class WTreeView;
}  // namespace webui

class varn_data_templates_tree : public webui::WObject {
 public:
  varn_data_templates_tree();
  ~varn_data_templates_tree() override;

  // The view, filled; the caller puts it into its layout.
  std::unique_ptr<webui::WTreeView> CreateView();
  // Refills the list; always true.
  bool Populate();
  void AddItem(const std::string& id, const std::string& name);
  void handle_selection_changed();

  webui::Signal<std::string>& selection() { return selection_; }

 private:
  std::shared_ptr<webui::WStandardItemModel> model_;
  webui::WTreeView* view_ = nullptr;
  webui::Signal<std::string> selection_;
};
