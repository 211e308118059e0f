#pragma once
// The dialog that chooses what to link below a converter of the output chain: every installed
// converter that reads one of the converter's output formats, and every installed output
// module, with its icon (InstalledComponents). A click on any cell of a row chooses it;
// "Cerrar" or Enter chooses nothing. The dialog changes nothing itself.

#include <webui/WDialog.h>

#include <map>
#include <memory>
#include <string>

class C_Varnex_Batch;
class CPanelBM;
class IVarn_converter;
namespace webui {
class WMemoryResource;
class WTable;
class WText;
}  // namespace webui

class qmk_link_outcvmodule : public webui::WDialog {
 public:
  explicit qmk_link_outcvmodule(const std::string& title);
  ~qmk_link_outcvmodule() override;

  // Fills the icons by programmatic identifier; 1.
  int BuildIcons();
  // True when a row was chosen (then the chosen members tell which).
  bool ShowDialog();

  C_Varnex_Batch* batch = nullptr;
  CPanelBM* parent_node = nullptr;
  int chosen_is_output = 0;
  std::string chosen_progid;
  std::string chosen_key;

 private:
  IVarn_converter* ParentConverter() const;
  void AddRow(webui::WTable* table, const std::string& progid, const std::string& key, const char* kind, int output);
  void AddConverterRows(webui::WTable* table, const std::string& accepted);
  void AddModuleRows(webui::WTable* table);
  void Choose(int output, const std::string& progid, const std::string& key);

  webui::WText* module_info_ = nullptr;
  webui::WText* output_formats_ = nullptr;
  webui::WText* input_formats_ = nullptr;
  std::map<std::string, std::unique_ptr<webui::WMemoryResource>> icons_;
};
