#pragma once
// The stored values of a page and of its document, raw, in the information tree with a
// filter box.

#include <webui/WDialog.h>

#include <memory>
#include <string>

class varn_fsitem_info_tree;
class varn_item;

namespace webui {
class WLineEdit;
class WPushButton;
}  // namespace webui

class qmk_dlg_fsitem_sysview : public webui::WDialog {
 public:
  qmk_dlg_fsitem_sysview(varn_item* item, const std::string& title);
  ~qmk_dlg_fsitem_sysview() override;

  int ShowDialog();
  void Handle_SearchBoxEdited();

  varn_item* item;
  std::unique_ptr<varn_fsitem_info_tree> info_tree;
  webui::WPushButton* close_button = nullptr;
  webui::WLineEdit* filter_edit = nullptr;
};
