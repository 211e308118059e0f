#pragma once
// The spreadsheet mapping dialog: how the columns of a document type's attached spreadsheets
// map onto the capture table's columns. A toolbar (the type's header configurations, "Añadir",
// "Salvar", "Monedas", "Eliminar", "Probar", the preview rows), then the column mapping view,
// the sheet view and the preview of the mapping's result. The configurations live in the core
// (Cvarn_xls_mapping_cfg); every "Probar" saves the pending edits first.

#include <core/xls/Cvarn_xls_map_res_buffer.h>
#include <webui/WDialog.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class C_Varnex_Batch;
class C_Varnex_Job;
class Cvarn_xls_map;
class Cvarn_xls_mapping_cfg;
class qmk_xgrid_xlspreview;
class qmk_xls_mapview;
class qmk_xls_tableview;
class varn_item;

namespace webui {
class WComboBox;
class WContainerWidget;
class WPushButton;
class WText;
}  // namespace webui

class qmk_xls_mapping : public webui::WDialog {
 public:
  static constexpr const char* kPreviewRowsParam = "qmk_xls_mapping.preview_rows";
  static constexpr int kKeepAliveMs = 5000;

  explicit qmk_xls_mapping(const std::string& title);
  ~qmk_xls_mapping() override;

  // Runs the dialog modally on the document set below; true when it was accepted.
  bool ShowDialog();

  C_Varnex_Batch* batch = nullptr;
  C_Varnex_Job* job = nullptr;
  varn_item* item = nullptr;
  std::string spreadsheet_path;  // the document's spreadsheet attachment; empty when none

  void AddHeader();
  void SaveConfiguration();
  void DeleteConfiguration();
  void RunMapping();
  void OpenCurrencyTable();
  void LoadConfigurations();
  void handle_config_changed();
  void OnMappingChanged();
  void handle_preview_header_clicked(int column);
  void handleAccept();

  // The row limit of a preview rows choice: the number, or -1 for "*".
  static int RowLimit(const std::string& choice);

 private:
  std::unique_ptr<webui::WContainerWidget> CreateToolBar();
  webui::WPushButton* AddToolButton(webui::WContainerWidget& bar, const std::string& name, const std::string& text,
                                    const char* icon, void (qmk_xls_mapping::*handler)());
  void BuildViews();
  void BuildFooter();
  // The configuration under the box's current entry; null when the entry names none.
  Cvarn_xls_map* CurrentMap();
  void UpdateButtons();
  // Stores the preview rows choice for the user and gives its row limit.
  int StorePreviewRows();
  void ExecuteCurrentMap(int row_limit);
  void RefreshViews(int row_limit);
  // The header texts of the sheet view's selected row and their joined text; false (after
  // telling the user) unless exactly one row is selected.
  bool SelectedHeader(std::vector<std::string>& headers, std::string& joined);
  // True when the configuration was copied from the other document type, or the user
  // cancelled; false to create a new one.
  bool CopiedFromOtherType(const std::vector<std::string>& headers, const std::string& joined);
  void CreateConfiguration(const std::vector<std::string>& headers, const std::string& joined);
  void LogConfiguration(const std::string& description, const std::string& id);

  webui::WComboBox* config_box_ = nullptr;
  std::map<int, std::size_t> index_map_;  // box entry -> configuration in configuration_->maps
  qmk_xls_mapview* mapview_ = nullptr;
  qmk_xls_tableview* sheetview_ = nullptr;
  webui::WText* sheet_error_ = nullptr;
  qmk_xgrid_xlspreview* preview_ = nullptr;
  std::unique_ptr<Cvarn_xls_mapping_cfg> configuration_;
  std::string doctype_id_;
  Cvarn_xls_map_res_buffer buffer_;
  webui::WPushButton* add_button_ = nullptr;
  webui::WPushButton* save_button_ = nullptr;
  webui::WPushButton* delete_button_ = nullptr;
  webui::WPushButton* run_button_ = nullptr;
  webui::WPushButton* currency_button_ = nullptr;
  webui::WComboBox* rows_box_ = nullptr;
};
