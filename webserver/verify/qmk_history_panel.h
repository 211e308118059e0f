#pragma once
// What the signed-in user did as far as it concerns the open batch; "Filtrar documentos"
// narrows the workspace to the document (or the type's documents) of the chosen entry.

#include "qmk_history_dialog.h"

class C_Varnex_Batch;
class varn_fs;

class qmk_history_panel : public qmk_history_dialog {
 public:
  explicit qmk_history_panel(const std::string& title);

  void handle_ok() override;
  // Whether an entry belongs in the list for the batch with that GUID.
  static bool KeepForBatch(const Entry& entry, const std::string& batch_guid);
  // Makes visible the documents that the row key names; false for another key.
  static bool ApplyRowKey(varn_fs& tree, const std::string& key);

  C_Varnex_Batch* batch = nullptr;

 protected:
  std::string Condition(qmk_recordset& query) const override;
  bool Keep(const Entry& entry) const override;
  bool HasFilterButton() const override { return true; }
  const char* MethodName() const override { return "qmk_history_panel::handle_Populate_user_actions"; }
};
