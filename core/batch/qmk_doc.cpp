/*
 * Decides document states and carries them from the open batch to its folder and to the
 * qmv_doc_status table. Validation and the return to manual indexing both end in SaveState, which
 * saves the batch folder and then calls qmvdoc_update, and that runs write_row for the database
 * part. state_after_processing only computes a state, so the caller has to apply it. write_row
 * throws when a statement fails, so callers outside qmvdoc_update need their own handling.
 */
#include "qmk_doc.h"

#include "C_Varnex_Batch.h"
#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/qmk_recordset.h"
#include "job/C_Varnex_Job.h"
#include "job/qmk_doctype.h"
#include "job/qmk_job.h"
#include "log/CoreLog.h"

#include <stdexcept>

std::string qmk_doc::state_after_processing(varn_client& client, C_Varnex_Batch& batch, const varn_item& document) {
  const std::string current = document.get_FieldValue("doc_status");
  if (current != "toreprocess" && current != "toprocess") return "";
  const std::string type_id = document.get_FieldValue("shared_type_id");
  std::string type_status;
  // A type status of "0" counts the same as "toconfigure". A document without a type, or whose
  // type status cannot be read, is not held back and ends as "processed".
  const bool unconfigured = !type_id.empty() && qmk_doctype::get_type_status(client, type_id, type_status) &&
                            (type_status == "toconfigure" || type_status == "0");
  if (!unconfigured || !batch.GetJob()) return "processed";
  // The "1" passed last is the fallback, so a job that does not set the parameter is taken to have
  // the stage.
  const auto flow_has = [&](const char* stage) {
    std::string value;
    qmk_job::get_param(client, batch.GetJob()->GetGuid(), stage, value, "1");
    return value == "1";
  };
  // The order matters: with both stages on, template configuration wins. With both off, the
  // document becomes "processed" although its type is still to be configured.
  if (flow_has("job_flow_template_cfg")) return "toconfigure";
  if (flow_has("job_flow_index")) return "manual_index";
  return "processed";
}

// The upsert is keyed on id_doc, so writing the same document again replaces its values instead of
// adding a row. Everything is read from the document as it stands, which is why a new state must
// be set on it beforehand.
void qmk_doc::write_row(varn_client& client, C_Varnex_Batch& batch, varn_item& document) {
  varn_fs& fs = batch.GetFS();
  qmk_recordset rs(client);
  rs.add_param_id("id_doc", document.get_guid());
  rs.add_param_id("id_batch", batch.GetGuid());
  rs.add_param_id("id_type", document.get_FieldValue("shared_type_id"));
  rs.add_param("doc_status", document.get_FieldValue("doc_status"));
  // The flag is inverted here: 1 in the row means no validation error.
  rs.add_param("val_status", document.val_error ? 0 : 1);
  rs.add_param("val_status_text", document.val_info);
  // Positions are stored from 1, so the first document at index 0 gets docpos 1.
  rs.add_param("docpos", fs.find_item_position(&document) + 1);
  rs.add_param("doc_pages", document.get_item_count());
  rs.add_param("doc_dirid", document.get_DirectoryId());
  rs.add_param_id("last_editor", client.current_user_id());
  rs.add_param("last_edit_time", NowLocalTm());
  rs.add_param("SrcFile", document.get_FieldValue("SrcFile"));
  std::string sql =
      client.db().dialect().Upsert("qmv_doc_status", {"id_doc"},
                                   {"id_batch", "id_type", "doc_status", "val_status", "val_status_text", "docpos",
                                    "doc_pages", "doc_dirid", "last_editor", "last_edit_time", "SrcFile"});
  if (rs.do_execute(sql) < 0) throw std::runtime_error(rs.last_error());
  // A document's creation is its first row: when and by whom it was first written.
  qmk_recordset created(client);
  created.add_param("when", NowLocalTm());
  if (client.current_user_id().empty())
    created.add_param_null("creator");
  else
    created.add_param_id("creator", client.current_user_id());
  created.add_param_id("id_doc", document.get_guid());
  // The IS NULL condition keeps the first date and creator on later writes. Updating no row is
  // then the normal case, so only a negative result counts as failure.
  if (created.do_execute("UPDATE qmv_doc_status SET doc_creation = :when, doc_creator = :creator WHERE id_doc = "
                         ":id_doc AND doc_creation IS NULL") < 0)
    throw std::runtime_error(created.last_error());
}

int qmk_doc::qmvdoc_update(varn_client& client, C_Varnex_Batch* batch, varn_item* document, const std::string& state) {
  return CoreGuard("qmk_doc::qmvdoc_update", [&] {
    // Only an item that is its own ancestor at level 0 gets a row; null pointers and other items
    // return 0 before anything is changed.
    if (!batch || !document || batch->GetFS().find_item_parent(document, 0) != document) return 0;
    if (!state.empty()) document->set_FieldValue("doc_status", state, 0);
    write_row(client, *batch, *document);
    return 1;
  });
}

namespace {

// The document's new state goes to the batch's folder first and to its row after: the row
// never names a state whose values the folder does not hold. A batch that cannot be saved
// keeps the document as it was; true when the folder holds the new state.
bool SaveState(varn_client& client, C_Varnex_Batch& batch, varn_item& document, const std::string& state) {
  // Kept so that a failed save can put the old state back, which leaves the open document in step
  // with the folder.
  const std::string before = document.get_FieldValue("doc_status");
  document.set_FieldValue("doc_status", state, 0);
  batch.SetEdited(1);
  if (!batch.Save("")) {
    document.set_FieldValue("doc_status", before, 0);
    return false;
  }
  // A row that cannot be written is logged; the folder holds the state, and the batch's next
  // synchronisation (or its next load) writes the row from it.
  qmk_doc::qmvdoc_update(client, &batch, &document, "");
  return true;
}

}  // namespace

qmk_doc::Validation qmk_doc::qmvdoc_validate(varn_client& client, C_Varnex_Batch* batch, varn_item* document) {
  if (!batch || !document) return Validation::refused;
  int valid = batch->Validate_Item(document, "", 0, 0, 0);
  if (!valid) {
    // The job parameter is read only after a failed validation; any value other than "1" refuses
    // the document and leaves its state alone.
    std::string allow;
    qmk_job::get_param(client, batch->GetJob()->GetGuid(), "index_allows_validate_error_docs", allow, "0");
    if (allow != "1") return Validation::refused;
  }
  return SaveState(client, *batch, *document, "user_indexed") ? Validation::validated : Validation::not_saved;
}

int qmk_doc::qmvdoc_validatedocument(varn_client& client, C_Varnex_Batch* batch, varn_item* document) {
  return qmvdoc_validate(client, batch, document) == Validation::validated ? 1 : 0;
}

int qmk_doc::qmvdoc_tomanualindex(varn_client& client, C_Varnex_Batch* batch, varn_item* document) {
  // Checked here as well as in qmvdoc_update, because SaveState would otherwise save the folder
  // before the row update refused the item.
  if (!batch || !document || batch->GetFS().find_item_parent(document, 0) != document) return 0;
  return SaveState(client, *batch, *document, "manual_index") ? 1 : 0;
}
