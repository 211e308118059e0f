#pragma once
// The capture-table panel under the workspace's canvas: a toolbar and a grid that show the
// tables the capture-table modules ("varn_xaccgridPanel.1" to ".4") read from the open
// document. The panel creates the modules, hands them the batch, the document, the page and
// the canvas's viewer bridge, shows the active table (columns from its definition and the
// job's data template, rows from the document's table data file) and sends every change to
// the module that drew the table, through the canvas's linked-module channel. A module call
// that fails is logged and ends that operation only.
// Files: qmk_xgrid_panel.cpp (view, tables, buttons), _data.cpp (columns and rows),
// _editing.cpp (cell editing, keyboard moves, row operations, column widths), _modules.cpp
// (the module calls).

#include <core/files/Cqel_xmlutils.h>
#include <platform/CPluginPtr.h>

#include <webui/Signal.h>
#include <webui/WLength.h>
#include <webui/WObject.h>

#include <boost/signals2/connection.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

class C_LinkedModule;
class C_Varnex_Batch;
class Cxaccfield;
class IZuriGridPanel;
class qmk_imagew_canvas;
class varn_item;
class varn_linkmodule_action;
class varn_xgrid_Edit_Delegate;
class varn_xgrid_Model;

namespace webui {
class WContainerWidget;
class WPushButton;
class WTableView;
class WToolBar;
}  // namespace webui

// One of the four tables of a job.
struct qmk_xgrid_table {
  qmk_xgrid_table();
  ~qmk_xgrid_table();
  int number = 0;                                    // 1 to 4
  platform::CPluginPtr<IZuriGridPanel> module;       // null when not active or not created
  Cqel_xmlutils definition;                          // the table definition file
  std::vector<std::unique_ptr<Cxaccfield>> columns;  // the column records, built once
  bool columns_built = false;
  std::string instance_guid;  // the module's table instance, its key in the canvas's modules
  webui::WPushButton* tab = nullptr;
};

class qmk_xgrid_panel : public webui::WObject {
 public:
  enum view_mode { normal = 0, expanded = 1 };

  qmk_xgrid_panel(C_Varnex_Batch* batch, int mode, int simple_view);
  ~qmk_xgrid_panel() override;

  // The toolbar, the tabs, the modules and the grid; table 1 active. Call once, after `canvas`.
  std::unique_ptr<webui::WContainerWidget> CreateView();
  bool Populate();
  // Shows the document's tables (table 1 again after a document change or with `force`).
  int SetPage(varn_item* document, int force);
  void SetActiveGrid(qmk_xgrid_table& table);
  std::string GetActiveInstanceGuid() const;
  bool UpdateViewerObjects(qmk_xgrid_table& table);
  bool UpdateViewerBalance(qmk_xgrid_table& table);
  void OnLinkedObjectSelected(C_LinkedModule* module);
  // Grid and row buttons follow the document's status.
  void UpdateEditState();

  // Buttons.
  void SaveTables();
  void ReadTables();
  void DeleteAllTables();
  void EditXlsMap();
  void OpenColumnOptions();
  void ToggleViewMode();

  // Cell editing and rows (qmk_xgrid_panel_editing.cpp).
  void OnEnterEdit(int row_key, int item_id, const std::string& text);
  void OnCloseEditor(bool save);
  void OnEditNextItem(varn_xgrid_Edit_Delegate* delegate, int row, int column, int direction);
  void Handle_ColumnResized(int column, const webui::WLength& width);
  // Text read from the canvas while a cell editor is open goes into it.
  void do_text_selected(const std::string& text);
  void add_row();
  void add_row_over();
  void add_row_under();
  void delete_selected_records();

  qmk_xgrid_table& table(int number) { return tables[number - 1]; }
  // Appends the rows of a table data file to the model of the active table (SetActiveGrid
  // gave it its columns): row numbers, shown values by type, balance icons by the last row.
  void ReadRows(qmk_xgrid_table& table, const std::string& path);

  // Signals, as the workspace connects them.
  webui::Signal<int> OnViewModeChanged;
  webui::Signal<> OnTablesChanged;
  webui::Signal<> OnTablesRead;
  webui::Signal<int, int, int, int, int, std::string> OnShowCellArea;

  std::shared_ptr<varn_xgrid_Model> model;
  webui::WTableView* table_view = nullptr;
  C_Varnex_Batch* batch = nullptr;
  int mode = 0;
  int simple_view = 0;
  qmk_imagew_canvas* canvas = nullptr;
  varn_item* document = nullptr;
  std::string attached_sheet;
  std::string edit_start_text;
  std::array<qmk_xgrid_table, 4> tables;
  IZuriGridPanel* active_module = nullptr;
  std::vector<std::shared_ptr<varn_xgrid_Edit_Delegate>> delegates;
  webui::WPushButton* view_mode_button = nullptr;
  int view_mode = 0;
  webui::WPushButton* save_button = nullptr;
  webui::WPushButton* read_button = nullptr;
  webui::WPushButton* add_row_button = nullptr;
  webui::WPushButton* insert_above_button = nullptr;
  webui::WPushButton* insert_below_button = nullptr;
  webui::WPushButton* delete_rows_button = nullptr;
  webui::WPushButton* xls_map_button = nullptr;
  webui::WPushButton* options_button = nullptr;
  std::string last_action;

 private:
  // ---- view (qmk_xgrid_panel.cpp) ----
  void BuildToolbar(webui::WToolBar& toolbar);
  void BuildTable(webui::WToolBar& toolbar, qmk_xgrid_table& table);
  std::unique_ptr<webui::WTableView> BuildGrid();
  std::string Alias(int number) const;
  qmk_xgrid_table* ActiveTable();
  // The module drawing the active table on the canvas; null without one.
  C_LinkedModule* ActiveLinkedModule() const;
  std::string JobConfigDir() const;
  std::string JobText() const;
  // ---- columns and rows (qmk_xgrid_panel_data.cpp) ----
  void BuildColumns(qmk_xgrid_table& table);
  void AddTemplateColumns(qmk_xgrid_table& table);
  void AddDefinitionColumns(qmk_xgrid_table& table);
  void SetUpColumns(qmk_xgrid_table& table);
  void ApplyColumnWidths(qmk_xgrid_table& table);
  void SelectAfterReload();
  // Selects the model cell, scrolls to it and edits it when it is editable.
  void GoToCell(int row, int column);
  // ---- module calls (qmk_xgrid_panel_modules.cpp) ----
  void CreateModule(qmk_xgrid_table& table, const std::string& prog_id);
  void ConfigureModule(qmk_xgrid_table& table, const std::string& prog_id);
  std::string DataFileOf(qmk_xgrid_table& table);
  void PassDocument(qmk_xgrid_table& table);
  void SaveModule(qmk_xgrid_table& table);
  void CloseModule(qmk_xgrid_table& table);
  // ---- editing (qmk_xgrid_panel_editing.cpp) ----
  void ConnectDelegate(varn_xgrid_Edit_Delegate& delegate);
  // Sends the changed value under the commit lock; true when the module asks for a reload.
  bool CommitEdit(C_LinkedModule* module, const std::string& value);
  // Sends "xgrid_savedata" and on success selects the module's table; then reloads.
  void SaveAndReload(C_LinkedModule* module, varn_linkmodule_action& action, bool handled);
  int SelectedRow() const;
  bool Send(C_LinkedModule* module, varn_linkmodule_action& action) const;

  std::vector<boost::signals2::scoped_connection> canvas_connections_;  // end with the panel
  std::vector<std::shared_ptr<varn_xgrid_Edit_Delegate>> retired_delegates_;
};
