/*
 * Runs job scripts against the form's current batch and document and then carries out what they
 * left behind. Marks for reprocessing are fields on the documents, while focus, enable and show
 * requests wait in the session's client object. Execute does the whole sequence; RunValueChanged
 * only runs the script and leaves the rest to its caller.
 */
#include "varn_inputform_scripts.h"

#include "varn_inputform.h"

#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/log/CNFLogAv.h>
#include <core/ocr/CBatch_processing.h>
#include <core/script/CScripter.h>
#include <core/script/varn_script_batch.h>
#include <core/script/varn_script_document.h>

#include <memory>
#include <vector>

varn_inputform_scripts::varn_inputform_scripts(varn_inputform& form) : form_(form) {}

// The script sees the batch and, when one is bound, the document.
void varn_inputform_scripts::Run(const std::string& source, const std::string& event) {
  // The host and the wrappers live only for this call. The batch is dereferenced without a test,
  // so one must be bound before a script is run.
  CScripter host;
  varn_script_batch script_batch(*form_.batch);
  std::unique_ptr<varn_script_document> script_document;
  if (form_.document) script_document = std::make_unique<varn_script_document>(*form_.batch, *form_.document);
  form_.App().client().RunScriptingContext(&script_batch, &host, source, script_document.get(), 0, event);
}

// An empty source returns at once, so requests already waiting are not carried out either.
int varn_inputform_scripts::Execute(const std::string& source, int refresh, const std::string& event) {
  if (source.empty()) return 1;
  CNFLogAv log("varn_inputform", "varn_inputform::ExecuteVBScript");
  // The flag covers the script and the rebinding; it is down again before the requests are
  // handled.
  form_.updating = 1;
  Run(source, event);
  // Comes before ApplyFieldRequests, so that focus, enabling and showing act on the page just
  // bound.
  if (refresh) form_.SetPage(form_.page, 0, 0);
  form_.updating = 0;
  ReprocessMarkedDocuments();
  ApplyFieldRequests();
  form_.App().client().VBScriptPostActions();
  return 1;
}

void varn_inputform_scripts::RunValueChanged(const std::string& source, const std::string& field_name) {
  if (!source.empty()) Run(source, "OnValueChanged fld: " + field_name);
}

int varn_inputform_scripts::ReprocessMarkedDocuments() {
  C_Varnex_Batch* batch = form_.batch;
  if (!batch) return 1;
  std::vector<varn_item*> pages;
  varn_fs& tree = batch->GetFS();
  for (int d = 0; d < tree.get_item_count(); ++d) {
    varn_item* item = tree.get_item(d);
    if (item->get_FieldValue("$$_$reprocess", "0") == "1")
      for (int p = 0; p < item->get_item_count(); ++p) pages.push_back(item->get_item(p));
    // Removing the mark keeps the next script run from processing the same document again.
    item->delete_Field("$$_$reprocess");
  }
  if (pages.empty()) return 1;
  // The pages of the marked documents are gathered first and go through one processing run.
  CBatch_processing processing(form_.App().client());
  processing.process_batch(batch, &pages, 0, "");
  return 1;
}

int varn_inputform_scripts::ApplyFieldRequests() {
  varn_client& client = form_.App().client();
  if (!client.pending_focus_field.empty()) form_.focus_field(client.pending_focus_field);
  for (const auto& [name, flag] : client.pending_enable_fields) form_.enable_field(name, flag);
  for (const auto& [name, flag] : client.pending_show_fields) form_.show_field(name, flag);
  // Must come last, since the lines above still read the requests from the client.
  client.clean_vbscript_virtual_objects();
  return 1;
}
