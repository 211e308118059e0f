#pragma once
// The menu of one column of a capture table drawn by a linked module: how the module reads
// the column (splitting the column, deleting it, the rows split on its values, above or below
// its text, at line breaks or in fixed sizes, the expression rows must meet, the master line,
// advanced OCR, the field its values go to). The items edit the module's column record in
// place and ask the module to regenerate its rows; a handled request brings the canvas back
// to table mode and redraws the tables. The canvas keeps the one menu open (column_menu).

#include <memory>
#include <string>

class C_LinkedModule;
class qmk_imagew_canvas;
class Cxaccfield;
struct varn_linkmodule_column;
namespace webui {
class WPopupMenu;
}

// Opens the column's menu at the viewport point (x, y); (image_x, image_y) is the clicked
// point of the page image, where "Dividir columna aquí" splits. Returns 0.
int show_grid_column_menu(C_LinkedModule* module, int image_x, int image_y, const std::string& table,
                          const std::string& column, int x, int y, qmk_imagew_canvas* canvas);
// The module's record of the table's column at a 0-based index; null past the last one.
varn_linkmodule_column* get_grid_column_by_index(const std::string& table, qmk_imagew_canvas* canvas, int index,
                                                 C_LinkedModule* module);

class qmk_grid_column_menu : public std::enable_shared_from_this<qmk_grid_column_menu> {
 public:
  qmk_grid_column_menu(C_LinkedModule* module, qmk_imagew_canvas* canvas, varn_linkmodule_column* record,
                       std::string table, std::string column);

  // Fills the menu with the record's items; the items' handlers keep this object alive.
  void Build(webui::WPopupMenu& menu, int image_x, int image_y);

 private:
  void AddItem(webui::WPopupMenu& menu, const std::string& icon, const std::string& caption,
               void (qmk_grid_column_menu::*handler)());
  void AddRowSplitItems(webui::WPopupMenu& menu);
  void AddSendToMenu(webui::WPopupMenu& menu);
  static bool IsOffered(const Cxaccfield& field);

  // The items' handlers.
  void SplitColumn();
  void DeleteColumn();
  void StopSplittingByValues();
  void StartSplittingByValues();
  void SplitAbove();
  void SplitBelow();
  void SplitAtLineBreaks();
  void UseFixedRows();
  void MustMeetExpression();
  void EditMasterLine();
  void SwitchAdvancedOcr();
  // Opens the column's OCR settings dialog with its cell crops.
  void OpenAdvancedOcrParameters();
  void ReadNoValues();
  void SendTo(const std::string& field);

  // One action about the column's table: `with_column` adds the column id, `with_page` the
  // canvas's page. True when handled.
  bool Send(const std::string& code, bool with_column, bool with_page, const std::string& argument2 = "");
  bool RegenerateRows();
  // Regenerates the rows and, when the module did, refreshes the tables.
  void RegenerateAndRefresh();

  C_LinkedModule* module_;
  qmk_imagew_canvas* canvas_;
  varn_linkmodule_column* record_;
  std::string table_, column_;
  float split_x_mm_ = 0, split_y_mm_ = 0;
};
