#pragma once
// The master-key panel's sections about the data-entry form's current field under the key:
// its default value for documents of the key, the valid masks kept for the key and field
// (varnsys_mkv_validation) and, for editors, the switch of the field's Zaredor-Udu reading.

#include <string>

class qmk_master_panel;
class varn_user_field_info;

namespace webui {
class WPushButton;
}

class qmk_master_field {
 public:
  qmk_master_field(qmk_master_panel& panel, std::string key, const varn_user_field_info& field);
  // Builds the sections from `row` on; the next free row.
  int Build(int row);

  // The switch's look for a stored "_itag_read_disabled" value: disabled unless it reads as 0.
  static bool ReadingDisabled(const std::string& stored);
  static void ShowSwitch(webui::WPushButton& button, bool disabled, qmk_master_panel& panel);

 private:
  int BuildDefaultValue(int row);
  int BuildMasks(int row);
  int BuildOtherOptions(int row);
  std::string Prefix() const;

  qmk_master_panel& panel_;
  std::string key_;
  const varn_user_field_info& field_;
};
