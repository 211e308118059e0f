#pragma once
// The workspace opens a capture zone's properties through this hook: the field properties
// folder fills it at start (it uses this folder's widgets, so this folder never links it).

#include <functional>
#include <string>

class C_Varnex_Batch;
class C_Varnex_Shared_Type;
class C_Varnex_Shared_Type_DataField;
class varn_item;

struct qmk_field_properties_context {
  varn_item* document = nullptr;
  int page_number = 1;  // 1-based, within the document: the page on screen
  C_Varnex_Shared_Type_DataField* field = nullptr;
  C_Varnex_Batch* batch = nullptr;
  C_Varnex_Shared_Type* type = nullptr;
  std::string action = "ocrp";  // "ocrp" (the zone's handle) or "ocrp_trg_err" (its trigger error mark)
};

// Runs the dialog modally; 1 when it ended accepted.
using qmk_field_properties_opener = std::function<int(const qmk_field_properties_context&)>;

// Once, before serving.
void qmk_register_field_properties(qmk_field_properties_opener opener);
// 0 when no folder registered the dialog.
int qmk_show_field_properties(const qmk_field_properties_context& context);
