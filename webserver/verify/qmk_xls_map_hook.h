#pragma once
// The capture-table panel opens the spreadsheet mapping of a document through this hook and
// asks it for the document's spreadsheet attachment: the mapping screens' folder fills it at
// start (it is not a folder the workspace may use).

#include <functional>
#include <string>

class C_Varnex_Batch;
class varn_item;

struct qmk_xls_map_hook {
  // The document's attachment path, empty when it has none.
  std::function<std::string(const varn_item& document)> attachment;
  // Opens the mapping dialog on the document (a document without type is told so).
  std::function<void(C_Varnex_Batch& batch, varn_item& document, const std::string& attachment)> edit;
};

// Once, before serving.
void qmk_register_xls_map(qmk_xls_map_hook hook);
// Empty when no folder registered the hook.
std::string qmk_xls_attachment(const varn_item& document);
// Nothing when no folder registered the hook.
void qmk_edit_xls_map_from_panel(C_Varnex_Batch& batch, varn_item& document, const std::string& attachment);
