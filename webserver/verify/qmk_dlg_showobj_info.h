#pragma once
// The validation state of one index field of the current document: its name, the check's
// result and the field's description.

#include <webui/WDialog.h>

#include <string>

class varn_item;
class varn_user_field_info;

namespace webui {
class WTextArea;
}

class qmk_dlg_showobj_info : public webui::WDialog {
 public:
  qmk_dlg_showobj_info(varn_user_field_info* field_info, varn_item* document, const std::string& title);

  int ShowDialog();

  // The check message shown for the field and whether it reports a failed check.
  static std::string CheckMessage(const varn_item& document, const std::string& field_name, bool& failed);

  varn_user_field_info* field_info;
  varn_item* document;
  webui::WTextArea* description_area = nullptr;
};
