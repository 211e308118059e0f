#pragma once
// The workspace opens a trigger's properties, the anchor-trigger dialog, the Zaredor-Udu dialog
// and the Zaredor-Udu candidates through these hooks: the side panels' folder fills them at
// start (it uses this folder's widgets, so this folder never links it).

#include <functional>
#include <string>
#include <vector>

class C_Varnex_Batch;
class C_Varnex_Shared_OCR_Trigger;
class C_Varnex_Shared_Type;
class qmk_indexview_app;
class varn_item;
class varn_user_field_info;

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

// An anchor trigger from the words of an area: linked to a field, for a capture table (no
// field) or forcing a new type refined from `refine_type`.
struct qmk_anchor_trigger_context {
  std::string title;
  float rect[4] = {0, 0, 0, 0};  // millimetres
  int page_number = 1;
  int page_count = 1;
  C_Varnex_Shared_Type* type = nullptr;
  C_Varnex_Batch* batch = nullptr;
  varn_item* document = nullptr;
  std::string text;
  qmk_indexview_app* workspace = nullptr;
  std::string field;                            // the field the trigger is linked to; "" none
  C_Varnex_Shared_Type* refine_type = nullptr;  // with create_type 1: the type to refine
  int create_type = 0;
  std::string created_id, created_name;  // the trigger made, when accepted
};
using qmk_anchor_trigger_opener = std::function<int(qmk_anchor_trigger_context&)>;
void qmk_register_anchor_trigger(qmk_anchor_trigger_opener opener);
// 1 when the dialog made the trigger; 0 also when no folder registered it.
int qmk_show_anchor_trigger(qmk_anchor_trigger_context& context);

// A new Zaredor-Udu of the field from the label `text`; 1 when a tag was saved.
using qmk_itag_dialog_opener = std::function<int(const std::string& title, qmk_indexview_app* workspace,
                                                 varn_user_field_info* field, const std::string& text)>;
void qmk_register_itag_dialog(qmk_itag_dialog_opener opener);
int qmk_show_itag_dialog(const std::string& title, qmk_indexview_app* workspace, varn_user_field_info* field,
                         const std::string& text);

// The candidates of a Zaredor-Udu result; 1 when one was taken (or something changed).
struct qmk_itag_candidates_context {
  std::string title;
  int simple_view = 0;
  C_Varnex_Shared_OCR_Trigger* result = nullptr;
  C_Varnex_Batch* batch = nullptr;
  varn_item* document = nullptr;
  varn_item* page = nullptr;
  int reprocess = 0;  // set by the dialog when the document must be processed again
};
using qmk_itag_candidates_opener = std::function<int(qmk_itag_candidates_context&)>;
void qmk_register_itag_candidates(qmk_itag_candidates_opener opener);
int qmk_show_itag_candidates(qmk_itag_candidates_context& context);
