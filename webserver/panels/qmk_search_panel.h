#pragma once
// The master-key search: per master key, how many document validations of the open batch
// failed ("Errores") or how many were made ("Documentos"), from the event track, highest
// first; "Filtrar documentos" leaves only the chosen key's documents visible in the batch.

#include <webui/WDialog.h>

#include <memory>
#include <string>

class C_Varnex_Batch;

namespace webui {
class WStandardItemModel;
class WTableView;
}  // namespace webui

class qmk_search_panel : public webui::WDialog {
 public:
  explicit qmk_search_panel(const std::string& title);
  ~qmk_search_panel() override;

  // Runs the dialog modally; true when a key was applied to the batch's documents.
  bool ShowDialog();
  void handle_supplier_errors();
  void handle_supplier_docs();
  void handle_ok();

  C_Varnex_Batch* openBatch = nullptr;
  std::shared_ptr<webui::WStandardItemModel> keyModel;
  webui::WTableView* keyTable = nullptr;

 private:
  void List(const char* method, const std::string& column_title, const std::string& sql, const char* count_column);
};
