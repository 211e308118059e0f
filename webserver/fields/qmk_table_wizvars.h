#pragma once
// The table of the variables reference: group, variable (between percent signs), its current
// value where the station gives one, and its description, in a scroll area.

#include <memory>
#include <string>

namespace webui {
class WScrollArea;
class WTable;
}  // namespace webui

class qmk_table_wizvars {
 public:
  // The scroll area with a new table in it, for the caller to place.
  std::unique_ptr<webui::WScrollArea> create();
  // Fills the table: the header and the station variables; 1.
  int populate();
  void add_row(const std::string& group, const std::string& variable, const std::string& value,
               const std::string& description);
  // The current value of a variable, by name without percent signs (empty when none).
  std::string variable_value(const std::string& name) const;

 private:
  webui::WTable* table_ = nullptr;
};
