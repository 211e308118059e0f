// A document type's members that take a batch's pages: its check-out for the batch's job, and
// a zone moved by the linked trigger a page found.
#include "batch/C_Varnex_Batch.h"
#include "batch/varn_item.h"
#include "client/varn_client.h"
#include "db/DbTime.h"
#include "db/qmk_recordset.h"
#include "job/C_Varnex_Job.h"
#include "job/C_Varnex_Shared_Type.h"
#include "job/C_Varnex_Shared_Type_DataField.h"
#include "log/CoreLog.h"

#include <string>

// Takes the type for editing with a single conditional UPDATE, so that of two users asking at once
// only one gets the row: it must be free (editstatus 0) or already held by the same user, who may
// therefore check out again. Gives 1 when exactly one row changed, else 0.
int C_Varnex_Shared_Type::db_CheckOut(C_Varnex_Batch* batch, const std::string& user_id) {
  return CoreGuard("C_Varnex_Shared_Type::db_CheckOut", [&] {
    // A newer stored version is loaded first, so that editing does not start from stale members.
    if (job_ && !guid.empty() && GetTypeVersion(*job_, guid) > version) Reload();
    if (batch && batch->GetJob()) EnsureRow(batch->GetJob()->GetGuid());
    qmk_recordset rs(client_);
    rs.add_param_id("user", user_id);
    rs.add_param("now", NowLocalTm());
    rs.add_param("identity", client_.lock_owner());
    rs.add_param_id("id", guid);
    rs.add_param_id("holder", user_id);
    bool taken = rs.execute_or_throw(
                     "UPDATE qmv_jobtypes SET editstatus = 1, id_edituser = :user, edit_holder = :identity, "
                     "updated = :now WHERE id_type = :id AND (editstatus = 0 OR id_edituser = :holder)") == 1;
    // Read back after a refusal too, so that the members follow the row as it now stands.
    ReadRow();
    return taken ? 1 : 0;
  });
}

// Goes through the field's linked triggers in order and moves the zone by the first one the page
// found; later ones are not looked at. 0 means that none was found.
int C_Varnex_Shared_Type::C_Varnex_Shared_Type_DataField_CheckUpdatedLinkedPosition(
    C_Varnex_Shared_Type_DataField* field, varn_item* page, void*, void*, C_Varnex_Batch*) {
  if (!field || !page) return 0;
  return CoreGuard("C_Varnex_Shared_Type_DataField_CheckUpdatedLinkedPosition", [&] {
    for (const std::string& name : field->LinkedTriggerNames()) {
      if (page->get_FieldValue("trigger_stat_" + name) != "1") continue;
      // Taken before left and top change, because right and bottom are rebuilt from them.
      float width = field->right - field->left, height = field->bottom - field->top;
      const float found_x = std::stof(page->get_FieldValue("trigger_tx_" + name, "0"));
      const float found_y = std::stof(page->get_FieldValue("trigger_ty_" + name, "0"));
      float reference_x = 0, reference_y = 0;
      if (field->TriggerReferenceOf(name, reference_x, reference_y)) {
        // Drawn where the trigger stood at its reference: it moves as far as the trigger did.
        field->left += found_x - reference_x;
        field->top += found_y - reference_y;
      } else {
        // Without a reference the zone is placed outright: a trigger found at x 120 with an offset
        // of 15 gives left 135, wherever the zone was.
        field->left = found_x + std::stof(field->get_property("trigger_offset_x", "0"));
        field->top = found_y + std::stof(field->get_property("trigger_offset_y", "0"));
      }
      field->right = field->left + width;
      field->bottom = field->top + height;
      return 1;
    }
    return 0;
  });
}
