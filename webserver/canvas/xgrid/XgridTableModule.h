#pragma once
// The working part of one capture-table module: table N (1 to 4) of a job, drawn on the page
// canvas and answering the linked-module actions the canvas, the capture-table panel and the
// workspace send (varn_linkmodule_action). The definition (area, header band, columns) is
// XgridDefinition's file of the document's type, else the job's; the rows of the document
// shown are its table data file. Every change is written before the action returns.
//
// Cells are named as the data file names them: `irow` the row from 1, `itemid` the cell of
// the row from 1. Drawing records are in image pixels at the resolution the canvas gave the
// viewer bridge last (else the page's "ImageDpi", else 200).

#include <core/xls/Cxaccfield.h>
#include <core/xls/varn_linkmodule_action.h>

#include "XgridDefinitionEditor.h"
#include "XgridTableRows.h"

#include <core/ocr/PageLines.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class C_Varnex_Batch;
class varn_item;

class XgridTableModule {
 public:
  explicit XgridTableModule(int table);

  int table() const { return table_; }
  const std::string& table_id() const { return table_id_; }
  const std::string& instance_guid() const { return instance_guid_; }

  // What the panel hands the module (IZuriGridPanel).
  void SetModuleName(const std::string& progid) { module_name_ = progid; }
  void SetJobFolder(const std::string& folder) { job_folder_ = folder; }
  void SetBatch(C_Varnex_Batch* batch) { batch_ = batch; }
  void SetDocument(varn_item* document);
  void SetPageInfo(int page, int count);
  void SetResolution(double dpi) { bridge_dpi_ = dpi; }
  // The job's own definition file of this table (not the one of a document type).
  std::string DefinitionFile(const std::string& job_folder) const;
  // The data file of the document's rows of this table.
  std::string DataFile(const varn_item* document) const;
  // Reads the rows of the document shown; false when its data file does not read.
  bool LoadData();
  bool SaveData();

  // One action; nonzero when handled. Failures are logged and answer 0.
  unsigned int Handle(varn_linkmodule_action& action);

 private:
  using Handler = unsigned int (XgridTableModule::*)(varn_linkmodule_action&);
  static const std::map<std::string, Handler>& Handlers();

  // Mode, alias and identity.
  unsigned int OnIndexMode(varn_linkmodule_action& action);
  unsigned int OnGetAlias(varn_linkmodule_action& action);
  unsigned int OnSetAlias(varn_linkmodule_action& action);
  unsigned int OnGetModuleId(varn_linkmodule_action& action);
  unsigned int OnGetInstanceGuid(varn_linkmodule_action& action);

  // The table's definition (XgridTableModule_definition.cpp).
  unsigned int OnWebDraw(varn_linkmodule_action& action);
  unsigned int OnCreate(varn_linkmodule_action& action);
  unsigned int OnMove(varn_linkmodule_action& action);
  unsigned int OnEdgeMove(varn_linkmodule_action& action);
  unsigned int OnColumnMove(varn_linkmodule_action& action);
  unsigned int OnGetColumn(varn_linkmodule_action& action);
  unsigned int OnGetColumnByIndex(varn_linkmodule_action& action);
  unsigned int OnDeleteColumn(varn_linkmodule_action& action);
  unsigned int OnSplitColumn(varn_linkmodule_action& action);
  unsigned int OnRowsRegen(varn_linkmodule_action& action);
  unsigned int OnDeleteGrids(varn_linkmodule_action& action);
  // The rows of the table on the page shown, in pixels at `dpi`: those read, else (`read`
  // false) the lines the reading would take.
  std::vector<PageBox> RowBoxes(const XgridTable& table, double dpi, bool& read);

  // A column's advanced OCR, its cell crops and the per-type overrides
  // (XgridTableModule_ocr.cpp).
  unsigned int OnColumnAdvancedOcr(varn_linkmodule_action& action);
  unsigned int OnPrepareColumnCrops(varn_linkmodule_action& action);
  unsigned int OnGetTypeFieldOverride(varn_linkmodule_action& action);
  unsigned int OnSetTypeFieldOverride(varn_linkmodule_action& action);
  // A record's settings from its column's element, and every record's back into the
  // definition, saved.
  void LoadColumnSettings(int column, varn_linkmodule_column& record) const;
  // After a reading: the cells of the columns with advanced OCR read again from their crops
  // by the columns' OCR settings (varn_zone_reader::ReadCropFile, as varn_field_proc does).
  void ReadAdvancedOcrColumns();
  unsigned int StoreColumnSettings();
  std::string OverridesFile() const;

  // The document's rows (XgridTableModule_rows.cpp).
  unsigned int OnRead(varn_linkmodule_action& action);
  unsigned int OnCheckBalance(varn_linkmodule_action& action);
  unsigned int OnSetSelection(varn_linkmodule_action& action);
  unsigned int OnSetEdited(varn_linkmodule_action& action);
  unsigned int OnSetNewValue(varn_linkmodule_action& action);
  unsigned int OnSaveData(varn_linkmodule_action& action);
  unsigned int OnInsertRow(varn_linkmodule_action& action);
  unsigned int OnInsertRowBefore(varn_linkmodule_action& action);
  unsigned int OnInsertRowAfter(varn_linkmodule_action& action);
  unsigned int OnRemoveRow(varn_linkmodule_action& action);

  // What the canvas's table, column and reference-trigger menus ask (XgridTableModule_menus.cpp).
  static const std::map<std::string, Handler>& MenuHandlers();
  unsigned int OnGetTrigger(varn_linkmodule_action& action);
  unsigned int OnSetTrigger(varn_linkmodule_action& action);
  unsigned int OnGetPageRule(varn_linkmodule_action& action);
  unsigned int OnSetPageRule(varn_linkmodule_action& action);
  unsigned int OnDeleteTable(varn_linkmodule_action& action);
  unsigned int OnRegenerate(varn_linkmodule_action& action);
  unsigned int OnDuplicateTable(varn_linkmodule_action& action);
  unsigned int OnResetMaster(varn_linkmodule_action& action);
  unsigned int OnGetRegexpConfig(varn_linkmodule_action& action);
  unsigned int OnSetRegexpConfig(varn_linkmodule_action& action);
  unsigned int OnColumnSendTo(varn_linkmodule_action& action);
  // A column record's settings from its column in the definition, and back; the latter true
  // when the definition changed.
  void ReadRowSettings(int column, varn_linkmodule_column& record) const;
  bool StoreRowSettings();
  bool SameRowSettings(int column, const varn_linkmodule_column& record) const;

  // The definition the document shown reads, loaded afresh; false (logged) when it does not read.
  bool LoadDefinition();
  // Saves the definition after a change; the column records follow it.
  unsigned int SaveDefinition(bool changed);
  void BuildColumnRecords();
  int ColumnOfRecord(std::intptr_t record) const;
  int ColumnOfId(const std::string& id) const;
  static std::string ColumnId(int column);
  // An action about another table (its object id names one) is not this module's.
  bool IsOtherTable(const varn_linkmodule_action& action) const;
  // The rows of the document shown, read when the document changed.
  bool EnsureRows();
  unsigned int SaveRows(bool changed);
  unsigned int InsertAt(int at);
  // The cell of (irow, itemid) texts as 0-based row and cell; false when they are not numbers.
  static bool CellOf(const std::string& irow, const std::string& itemid, int& row, int& cell);
  std::string CellZone(int row, int cell);
  double PageDpi(int page) const;
  std::string TypeId() const;
  std::string JobFolder() const;
  void Log(const std::string& what) const;

  int table_;
  std::string table_id_;
  std::string instance_guid_;
  std::string module_name_;
  std::string alias_;
  bool template_mode_ = false;
  std::string job_folder_;
  C_Varnex_Batch* batch_ = nullptr;
  varn_item* document_ = nullptr;
  int page_ = 1, page_count_ = 1;
  double bridge_dpi_ = 0;

  XgridDefinitionEditor definition_;
  std::vector<std::unique_ptr<varn_linkmodule_column>> column_records_;
  std::string records_path_;  // the definition the records' settings were read from
  // A setting the rows are cut by changed since the rows were last read: "xgrid_rowsregen"
  // reads them again (other changes, such as a column's description, keep rows edited by hand).
  bool rows_stale_ = false;
  std::vector<std::unique_ptr<Cxaccfield>> table_fields_;
  std::vector<Cxaccfield*> table_field_list_;  // what the records' table_fields point to
  XgridTableRows rows_;
  int selected_row_ = -1, selected_cell_ = -1;
  int edited_row_ = -1, edited_cell_ = -1;
};
