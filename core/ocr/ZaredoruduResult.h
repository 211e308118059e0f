#pragma once
// What a taken Zaredor-Udu candidate leaves on the page and the document, the same whether
// the reading took it or a user did in the candidates dialog (C_Varnex_Batch::
// ResetZaredoruduResult removes it again).

#include "pat_res_candidate_list.h"

#include <string>

class C_Varnex_Batch;
class varn_item;

// On the page: "trigger_stat_" + field and + trigger "1", "trigger_condition_" + trigger
// "pat:<result>|<text>", "trigger_rect_" (the text's rectangle), "trigger_pat_" "1",
// "pat_dt_rect_" (the value's rectangle) and the page's property named by the field (the
// label). On the document: "sysval_txt_" and "sysval_lk_err_" empty, "sysval_" "1",
// "trigger_page_" + trigger (page - 1), "sysval_dbLookupField_" (the text),
// "sysval_dbKeyvalField_" (the label), "sysval_dbKeyvalType_" (the key type), the lookup
// hashes reset, and the field's value through SetFieldValue_FromOCR (the value's rectangle;
// "FIELD_OCR_RECT_" is replaced). Nonzero when the value was stored.
int ApplyZaredoruduCandidate(C_Varnex_Batch& batch, varn_item* document, varn_item* page, const std::string& field,
                             const std::string& trigger, const pat_res_candidate& candidate);
