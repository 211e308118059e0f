/*
 * Records a taken candidate on its page and document, then stores its result as the field's value.
 * Only the closing SetFieldValue_FromOCR call decides the return value, so the entries written
 * before it stay even when that call returns 0.
 */
#include "ZaredoruduResult.h"

#include "batch/C_Varnex_Batch.h"
#include "batch/varn_item.h"

#include <opencv2/core.hpp>

namespace {

std::string RectText(const int rect[4]) {
  return std::to_string(rect[0]) + "," + std::to_string(rect[1]) + "," + std::to_string(rect[2]) + "," +
         std::to_string(rect[3]);
}

}  // namespace

int ApplyZaredoruduCandidate(C_Varnex_Batch& batch, varn_item* document, varn_item* page, const std::string& field,
                             const std::string& trigger, const pat_res_candidate& c) {
  // Both items are checked before the first write, so a 0 from here leaves no partial record.
  if (!document || !page) return 0;
  page->set_FieldValue("trigger_stat_" + field, "1", 0);
  page->set_FieldValue("trigger_stat_" + trigger, "1", 0);
  page->set_FieldValue("trigger_condition_" + trigger, "pat:" + c.result + "|" + c.text, 0);
  page->set_FieldValue("trigger_rect_" + trigger, RectText(c.text_rect), 0);
  page->set_FieldValue("trigger_pat_" + trigger, "1", 0);
  page->set_FieldValue("pat_dt_rect_" + trigger, RectText(c.data_rect), 0);
  page->set_FieldValue(field, c.label, 0);
  document->set_FieldValue("sysval_txt_" + field, "", 0);
  document->set_FieldValue("sysval_lk_err_" + field, "", 0);
  document->set_FieldValue("sysval_" + field, "1", 0);
  // Candidate pages count from 1 and this entry from 0: page 3 is written as "2".
  document->set_FieldValue("trigger_page_" + trigger, std::to_string(c.page - 1), 0);
  document->delete_Field("FIELD_OCR_RECT_" + field);
  document->set_FieldValue("sysval_dbLookupField_" + field, c.text, 0);
  document->set_FieldValue("sysval_dbKeyvalField_" + field, c.label, 0);
  document->set_FieldValue("sysval_dbKeyvalType_" + field, std::to_string(c.key_type), 0);
  document->set_FieldValue("sysval_lookup_hash_d", "", 0);
  document->set_FieldValue("sysval_lookup_hash_r", "0", 0);
  // data_rect holds left, top, right and bottom, while cv::Rect takes a corner and a size:
  // 100,50,180,70 becomes 80 wide and 20 high.
  const cv::Rect data(c.data_rect[0], c.data_rect[1], c.data_rect[2] - c.data_rect[0], c.data_rect[3] - c.data_rect[1]);
  return batch.SetFieldValue_FromOCR(document, field, c.result, c.page, data, nullptr, 1, 0, 0);
}
