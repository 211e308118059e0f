#pragma once
// The column mapping view of the spreadsheet mapping dialog: one row per header text of a
// header configuration and, in seven more columns, how that spreadsheet column is read into
// the capture table. Five columns choose from lists in a combo box, the two conditions are
// typed. Every change is written at once into the configuration's column record, logged as
// "XLS_activity" and announced by changed(); a value equal to the stored one changes nothing.

#include <core/xls/Cvarn_xls_map.h>
#include <webui/Signal.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The mapping view's model.
class varn_xlsmap_Model : public webui::WStandardItemModel {};

class qmk_xls_mapview : public webui::WTableView {
 public:
  static constexpr int kColumns = 8;
  // The tool tip of the two condition columns: one condition form a line.
  static const char* const kConditionSyntax;

  qmk_xls_mapview();
  ~qmk_xls_mapview() override;

  // The capture table's column names, in order: the choices of "XGrid column" and "Extract
  // currency to". Set before the first SetMap.
  void SetXgridColumns(std::vector<std::string> names);
  // Shows the configuration (the view keeps the pointer until the next SetMap or ClearMap).
  void SetMap(Cvarn_xls_map* map);
  // Shows no configuration: the eight headers and no rows.
  void ClearMap();
  const Cvarn_xls_map* map() const { return map_; }

  // Sets the "XGrid column" of the row to the capture-table column of that name, as a choice
  // in its combo box would.
  void ChooseXgridColumn(int row, const std::string& name);

  webui::Signal<>& changed() { return changed_; }

  void handle_item_changed(webui::WStandardItem* item);

 private:
  void ResetModel();
  void BuildChoiceLists();
  void AppendRow(const std::string& header);
  int ChoiceIndex(int list, const std::string& text);
  void InstallDelegates();
  // The value that the changed cell of that column names; false when it names none.
  bool NewValue(const webui::WStandardItem& item, int column, std::string& value) const;

  std::shared_ptr<varn_xlsmap_Model> model_;
  Cvarn_xls_map* map_ = nullptr;
  std::vector<std::string> xgrid_columns_;
  std::array<std::vector<std::string>, 5> lists_;
  std::array<std::map<std::string, int>, 5> list_indexes_;
  bool ready_ = true;
  webui::Signal<> changed_;
};
