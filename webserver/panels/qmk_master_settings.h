#pragma once
// Rows 1 to 5 of the master-key panel: the key's date format, decimal separator, negative
// format, amount correction and forced manual indexing, each editing one parameter of the
// job's master-key store under the key ("<<default>>" and unchecking remove it; the empty
// key holds the job's defaults).

#include <string>
#include <vector>

class qmk_master_panel;

namespace webui {
class WTableCell;
}

class qmk_master_settings {
 public:
  static constexpr const char* kDefault = "<<default>>";
  // The six negative-number formats in the order of their stored index (untranslated).
  static const std::vector<std::string>& NegativeFormats();
  // The item of the negative-format box for a stored value ("" selects "<<default>>", a text
  // that is no number reads as 0) and the value stored for an item ("" removes it).
  static int NegativeItemOfValue(const std::string& stored);
  static std::string NegativeValueOfItem(int item);

  qmk_master_settings(qmk_master_panel& panel, std::string key);
  // Builds the rows from `row` on; the next free row.
  int Build(int row);

 private:
  void ChoiceRow(int row, const std::string& label, const std::string& parameter,
                 const std::vector<std::string>& items);
  void NegativeRow(int row);
  void ManualIndexRow(int row);
  webui::WTableCell* EditorCell(int row, const std::string& label);
  std::string Read(const std::string& parameter) const;
  void Write(const std::string& parameter, const std::string& value) const;

  qmk_master_panel& panel_;
  std::string key_;
};
