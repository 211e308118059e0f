#pragma once
// The columns of a capture table, one at a time: each column's settings for every document
// type ("Global", written into the module's column record, which the module then stores) and
// their overrides for the type of the document on the canvas (through the module's override
// actions). Every change counts as soon as its field changes; "Cerrar" closes. The column
// shown last is kept per user and type ("/qmk_dlg_xgrid_column_config/last_fld/" + type id).
// Use:
//   qmk_dlg_xgrid_column_config dialog(qmk_loc("Opciones de la tabla"), batch);
//   dialog.linked_module = module;
//   dialog.canvas = canvas;
//   dialog.ShowDialog();

#include "FieldOcrChoices.h"

#include <webui/WDialog.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class C_LinkedModule;
class C_Varnex_Batch;
class qmk_imagew_canvas;
struct varn_linkmodule_column;

namespace webui {
class WComboBox;
class WLineEdit;
class WPushButton;
class WSuggestionPopup;
class WTable;
class WTableCell;
}  // namespace webui

class qmk_dlg_xgrid_column_config : public webui::WDialog {
 public:
  qmk_dlg_xgrid_column_config(const std::string& window_title, C_Varnex_Batch* batch);
  ~qmk_dlg_xgrid_column_config() override;

  bool ShowDialog();
  void handleOk();
  void PopulateColumnTable();
  std::string GetTypeField_Override(const std::string& type_id, const std::string& column, const std::string& key,
                                    const std::string& default_value);
  bool SetTypeField_Override(const std::string& type_id, const std::string& column, const std::string& key,
                             const std::string& value);
  void AddColumnFunctions(webui::WComboBox* choice);
  void AddColumnNameSuggestions(webui::WLineEdit* edit);
  void AddDefaultValueSuggestions(webui::WLineEdit* edit);

  C_Varnex_Batch* batch = nullptr;
  C_LinkedModule* linked_module = nullptr;
  qmk_imagew_canvas* canvas = nullptr;

 private:
  // One build of the table: the column's record, the type and the column name it was made for.
  struct Build {
    varn_linkmodule_column* record = nullptr;
    std::string type_id, column;
  };
  std::string tr(const std::string& text) const;
  Translate Translator() const;
  std::string TypeId() const;
  std::string TypeName(const std::string& type_id) const;
  std::string LastColumnKey(const std::string& type_id) const;
  std::vector<std::string> ColumnNames();
  varn_linkmodule_column* ColumnAt(int index);
  // The column's own settings changed: the module stores them ("xgrid_rowsregen").
  void StoreGlobal();
  void AddTextRow(int row, const char* label, std::string* global, const char* key, const Build& build,
                  const std::string& global_tip, const std::string& override_tip, bool default_suggestions);
  void AddTypeRow(int row, const Build& build);
  void AddCarriageReturnRow(int row, const Build& build);
  // The nested function and parameters rows of a custom type; `global` adds the read-only row.
  void AddCustomRows(webui::WTableCell* cell, const Build& build, bool global);
  webui::WComboBox* AddChoice(webui::WTableCell* cell, const std::vector<std::string>& items, const std::string& value,
                              const std::string& name);
  webui::WLineEdit* AddLine(webui::WTableCell* cell, const std::string& text, const std::string& name,
                            const std::string& tip);
  void Suggest(webui::WLineEdit* edit, const std::vector<std::string>& entries);

  webui::WComboBox* column_combo = nullptr;
  webui::WTable* column_table = nullptr;
  webui::WPushButton* close_button = nullptr;
  std::map<std::string, varn_linkmodule_column*> columns;
  std::vector<std::unique_ptr<webui::WSuggestionPopup>> suggestions_;  // of the rows shown
};
