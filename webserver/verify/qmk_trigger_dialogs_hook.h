#pragma once
// The workspace opens a trigger's properties through this hook: the side panels' folder fills
// it at start (it uses this folder's widgets, so this folder never links it).

#include <functional>
#include <string>
#include <vector>

class C_Varnex_Batch;
class C_Varnex_Shared_OCR_Trigger;
class C_Varnex_Shared_Type;
class varn_item;

struct qmk_trigger_properties_context {
  C_Varnex_Shared_OCR_Trigger* trigger = nullptr;  // null after the dialog deleted it
  varn_item* document = nullptr;
  int page_number = 1;  // 1-based, within the document: the page on screen
  C_Varnex_Batch* batch = nullptr;
  C_Varnex_Shared_Type* type = nullptr;  // the document's type; may be null
  std::vector<std::string> words;        // the page's words inside the trigger's rectangle
};

// Runs the dialog modally; 1 when it ended accepted (applied or deleted).
using qmk_trigger_properties_opener = std::function<int(qmk_trigger_properties_context&)>;

// Once, before serving.
void qmk_register_trigger_properties(qmk_trigger_properties_opener opener);
// 0 when no folder registered the dialog.
int qmk_show_trigger_properties(qmk_trigger_properties_context& context);
