// The workspace's part in Zaredor-Udu changes: a tag of a field was made, changed or removed,
// so what the tags read for the field goes.

#include "qmk_indexview_app.h"

#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_user_field_info.h>
#include <core/log/CNFLogAv.h>

namespace {

// The job's pattern triggers of the field.
std::vector<const C_Varnex_Shared_OCR_Trigger*> FieldTriggers(const C_Varnex_Job& job, const std::string& field) {
  std::vector<const C_Varnex_Shared_OCR_Trigger*> found;
  for (const auto& trigger : job.triggers)
    if (trigger->linked_field == field) found.push_back(trigger.get());
  return found;
}

// True when the document's value of the field came from a Zaredor-Udu result.
bool ReadByTag(varn_item& document, const std::string& field,
               const std::vector<const C_Varnex_Shared_OCR_Trigger*>& triggers) {
  if (!document.get_FieldValue("sysval_dbLookupField_" + field).empty() ||
      !document.get_FieldValue("sysval_dbKeyvalField_" + field).empty())
    return true;
  for (int p = 0; p < document.get_item_count(); ++p)
    for (const C_Varnex_Shared_OCR_Trigger* trigger : triggers)
      if (document.get_item(p)->get_FieldValue("trigger_pat_" + trigger->trigger_name) == "1") return true;
  return false;
}

}  // namespace

void qmk_indexview_app::ResetZaredoruduField(varn_user_field_info* field) {
  CNFLogAv log("varn_qmv.exe", "qmk_indexview_app::ResetZaredoruduField", 0);
  if (!field || !batch || !batch->GetJob()) return;
  const std::string& name = field->GetName();
  const auto triggers = FieldTriggers(*batch->GetJob(), name);
  varn_fs& fs = batch->GetFS();
  auto progress =
      app_->CreateProgressDialog(qmk_loc(*app_, "Progreso"), qmk_loc(*app_, "Actualizando documentos"), 0, 0, false);
  app_->SetProgressApp(fs.get_item_count(), progress.get());
  for (int d = 0; d < fs.get_item_count(); ++d) {
    varn_item* document = fs.get_item(d);
    if (!document || !ReadByTag(*document, name, triggers)) continue;
    for (int p = 0; p < document->get_item_count(); ++p)
      for (const C_Varnex_Shared_OCR_Trigger* trigger : triggers)
        batch->ResetZaredoruduResult(document, document->get_item(p), *field, trigger->trigger_name, false);
    batch->ResetZaredoruduResult(document, nullptr, *field, "", true);
    if (progress) progress->SetText(qmk_loc(*app_, "Documento") + " " + std::to_string(d + 1));
  }
  app_->SetProgressApp(10, nullptr);
  qmk_app::CloseProgressDialog(progress);
}
