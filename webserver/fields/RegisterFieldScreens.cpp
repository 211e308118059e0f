/*
 * Connects the field dialogs to the hooks through which other code opens them. Each adapter builds
 * its dialog on the stack or heap, hands over the caller's data, runs it and passes back the
 * outcome, so no dialog outlives its call.
 */
#include "RegisterFieldScreens.h"

#include "qmk_dlg_field_properties.h"
#include "qmk_dlg_regexpedit.h"
#include "qmk_dlg_var_wiz.h"
#include "qmv_xdblinksform.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/dialogs/qmk_text_dialogs_hook.h>
#include <webserver/verify/qmk_field_properties_hook.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/job/varn_user_field_info.h>

namespace {

int OpenFieldProperties(const qmk_field_properties_context& context) {
  if (!context.field || !context.batch) return 0;
  const std::string& name = context.field->datafield;
  // Without a job or a matching index field the title falls back to the zone's own field name.
  const varn_user_field_info* index_field =
      context.batch->GetJob() ? context.batch->GetJob()->GetUserField(name) : nullptr;
  auto dialog = std::make_unique<qmk_dlg_field_properties>(qmk_loc_current("Propiedades zona de captura") + ": " +
                                                           (index_field ? index_field->GetDisplayName() : name));
  dialog->document = context.document;
  dialog->current_page = context.page_number;
  dialog->datafield = context.field;
  dialog->batch = context.batch;
  dialog->doctype = context.type;
  dialog->action = context.action;
  // However the run ends, the dialog lets go of the field before the caller's objects go.
  struct Release {
    qmk_dlg_field_properties& dialog;
    // Declared after the dialog, so it is destroyed first and also runs when ShowDialog throws.
    ~Release() { dialog.ReleaseField(); }
  } release{*dialog};
  return dialog->ShowDialog();
}

// The caller's expression changes only on acceptance; a cancelled edit leaves it as it was.
bool OpenRegexpEditor(const std::string& title, std::string& regexp) {
  qmk_dlg_regexpedit dialog(title);
  dialog.regexp = regexp;
  if (!dialog.ShowDialog()) return false;
  regexp = dialog.regexp;
  return true;
}

void OpenVariables(const std::string& title) {
  qmk_dlg_var_wiz dialog(title);
  dialog.ShowDialog("", "");
}

}  // namespace

void RegisterFieldScreens() {
  qmk_register_field_properties(&OpenFieldProperties);
  qmk_register_text_dialogs(&OpenRegexpEditor, &OpenVariables);
  RegisterDbLinksForm();
}
