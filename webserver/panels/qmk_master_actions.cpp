// The actions of the master-key panel's document-type section.
#include "qmk_master_panel.h"
#include "qmk_master_types.h"
#include "qmk_search_type.h"

#include <webserver/session/qmk_app.h>
#include <webserver/verify/qmk_dlg_viewdoctype.h>
#include <webserver/verify/qmk_dlg_viewobj_log.h>
#include <webserver/verify/qmk_indexview_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_masterkey_params.h>
#include <core/log/CNFLogAv.h>
#include <core/ocr/CBatch_processing.h>
#include <webui/HtmlEscape.h>
#include <webui/WMessageBox.h>
#include <webui/WTable.h>
#include <webui/WTableRow.h>

#include <cstdio>

namespace {

// The name carries the job's GUID, so each job has its own default under the same master key.
// SetDefault writes the entry and RemoveDefault deletes it by this name.
std::string DefaultName(C_Varnex_Job& job) { return "def_doc_type_" + job.GetGuid(); }

// Only the caption is translated here; the text must arrive already translated, unlike in Tell,
// which translates both. Any answer but Yes counts as a refusal.
bool Ask(qmk_master_panel& panel, const std::string& caption, const std::string& text, webui::StandardButton buttons) {
  return webui::WMessageBox::show(panel.Loc(caption), webui::escapeHtml(text), buttons) == webui::StandardButton::Yes;
}

void Tell(qmk_master_panel& panel, const std::string& caption, const std::string& text) {
  webui::WMessageBox::show(panel.Loc(caption), webui::escapeHtml(panel.Loc(text)), webui::StandardButton::Ok);
}

// Loads the type of the panel's job and gives it to the document; false when it does not load.
bool GiveType(qmk_master_panel& panel, const std::string& type_id) {
  C_Varnex_Shared_Type type(panel.app().client());
  if (!type.Load(*panel.batch->GetJob(), type_id)) return false;
  panel.batch->SetDocumentType(panel.document, &type, 1);
  return true;
}

// Clears the mark from every row first, so exactly one row stays marked. `row` must be a valid row
// of the table.
void MarkCurrentRow(qmk_master_panel& panel, int row) {
  for (int r = 0; r < panel.table->rowCount(); ++r) panel.table->rowAt(r)->removeStyleClass("success");
  panel.table->rowAt(row)->addStyleClass("success");
}

// Called by Unlink and LinkExisting after they change a key's links, so the "MKV" entry holds the
// time of the latest such change made here.
void StampKey(qmk_master_panel& panel, const std::string& key) {
  varn_masterkey_params(panel.app().client(), *panel.batch->GetJob()).set_key_value(key, "MKV", CNFLogAv::time_now_s());
}

// The other documents of the batch that have the type (exact text).
int OtherDocumentsOfType(qmk_master_panel& panel, const std::string& type_id) {
  // Without this, an empty id would match every document that has no type.
  if (type_id.empty()) return 0;
  varn_fs& fs = panel.batch->GetFS();
  int count = 0;
  for (int d = 0; d < fs.get_item_count(); ++d) {
    varn_item* document = fs.get_item(d);
    if (document != panel.document && document->get_FieldValue("shared_type_id") == type_id) ++count;
  }
  return count;
}

void TakeTypeAway(qmk_master_panel& panel, varn_item* document) {
  panel.batch->RemoveDocumentType(document);
  document->set_FieldValue("doc_status", "toreprocess", 0);
}

// After an unlink: the documents of the batch that had the document's type lose it and are
// reprocessed, as the user chooses.
void ReprocessDocumentsOfType(qmk_master_panel& panel, const std::string& current_type) {
  const int others = OtherDocumentsOfType(panel, current_type);
  if (others < 1) return;
  char text[512];
  // The translated sentence serves as the format string, so each translation must keep exactly one
  // %d. Text beyond the 512-byte buffer is cut off.
  std::snprintf(text, sizeof text,
                panel
                    .Loc("Hay %d documento(s) del mismo tipo que el actual, ¿Desea quitarles el tipo y marcarlos para "
                         "reprocesado?")
                    .c_str(),
                others);
  if (Ask(panel, "Reprocesar documentos", text, webui::StandardButton::Yes | webui::StandardButton::No)) {
    varn_fs& fs = panel.batch->GetFS();
    // The loop does not leave out the panel's own document, so it is treated along with the others
    // counted above.
    for (int d = 0; d < fs.get_item_count(); ++d)
      if (fs.get_item(d)->get_FieldValue("shared_type_id") == current_type) TakeTypeAway(panel, fs.get_item(d));
  } else if (panel.document->get_FieldValue("shared_type_id") == current_type) {
    // When the user declines, only the document on screen loses the type, and the others keep it.
    TakeTypeAway(panel, panel.document);
  }
}

// A type that no key links any more may go, when no document uses it: those of the open
// batch are checked here, those of the other batches by DeleteType.
void OfferToDeleteOrphan(qmk_master_panel& panel, const std::string& type_id) {
  C_Varnex_Job& job = *panel.batch->GetJob();
  // The count must be taken after the link has been deleted; before that, the key being unlinked
  // would still be counted and the question would never come up.
  if (job.type_detection_type_masterkeys_count(type_id) != 0) return;
  if (!Ask(panel, "Desvincular elementos",
           panel.Loc("Este tipo de documento no está vinculado a ninguna clave maestra, ¿Desea eliminarlo?"),
           webui::StandardButton::Yes | webui::StandardButton::No))
    return;
  varn_fs& fs = panel.batch->GetFS();
  bool used = false;
  // Ids are matched with varn_compare_ids here, where a nonzero result counts as the same type,
  // and the search stops at the first document found.
  for (int d = 0; d < fs.get_item_count() && !used; ++d)
    used = varn_compare_ids(fs.get_item(d)->get_FieldValue("shared_type_id"), type_id) != 0;
  // DeleteType is not even called when the open batch uses the type. A use found here and a
  // refusal by DeleteType end in the same message.
  if (used || !C_Varnex_Shared_Type::DeleteType(panel.app().client(), job, type_id, panel.batch->GetGuid()))
    Tell(panel, "Desvincular elementos", "El tipo de documento está en uso y no se ha eliminado.");
}

// Puts the job's learning setting and its processing flag back however the run ends.
struct JobFlagsGuard {
  C_Varnex_Job& job;
  int learn;
  // The learning setting is saved before both flags are raised, because the destructor needs the
  // old value.
  explicit JobFlagsGuard(C_Varnex_Job& on_job) : job(on_job), learn(on_job.learn_new_types) {
    job.learn_new_types = 1;
    job.interactive_processing = 1;
  }
  ~JobFlagsGuard() {
    // This flag is not saved beforehand: it ends at 0 whatever it was, while learn_new_types gets
    // its earlier value back.
    job.interactive_processing = 0;
    job.learn_new_types = learn;
  }
};

}  // namespace

namespace qmk_master_actions {

void Change(qmk_master_panel& panel, const qmk_master_types::Link& link) {
  // When the type does not load, nothing has changed yet: no field is written, no row marked and
  // no signal sent.
  if (!GiveType(panel, link.type_id)) return;
  panel.document->set_FieldValue("sys_forcedtype", "4", 0);
  MarkCurrentRow(panel, link.row);
  panel.documentTypeChanged.emit();
}

// The document keeps its type when the new default does not load.
void SetDefault(qmk_master_panel& panel, const qmk_master_types::Link& link) {
  C_Varnex_Job& job = *panel.batch->GetJob();
  // The default is stored before the type is loaded, so it stays saved even if the load below
  // fails.
  varn_masterkey_params(panel.app().client(), job).set_key_value(link.key, DefaultName(job), link.type_id);
  // A document that already has this type is left alone; only the stored default changes.
  if (link.current_type != link.type_id) {
    C_Varnex_Shared_Type type(panel.app().client());
    if (type.Load(job, link.type_id)) {
      // The old type goes only after the new one has loaded, so a failed load cannot leave the
      // document without a type.
      panel.batch->RemoveDocumentType(panel.document);
      panel.batch->SetDocumentType(panel.document, &type, 1);
      panel.document->set_FieldValue("sys_forcedtype", "1", 0);
      MarkCurrentRow(panel, link.row);
    }
  }
  panel.documentTypeChanged.emit();
}

void RemoveDefault(qmk_master_panel& panel, const qmk_master_types::Link& link) {
  C_Varnex_Job& job = *panel.batch->GetJob();
  // Removing the default also takes the type away from the document on screen, not just the stored
  // entry.
  panel.batch->RemoveDocumentType(panel.document);
  varn_masterkey_params(panel.app().client(), job).delete_key_value(link.key, DefaultName(job));
  panel.documentTypeChanged.emit();
}

void Unlink(qmk_master_panel& panel, const qmk_master_types::Link& link) {
  if (!Ask(panel, "Desvincular elementos", panel.Loc("¿Desea desvincular el tipo de la clave maestra?"),
           webui::StandardButton::Yes | webui::StandardButton::Cancel))
    return;
  // The order of these steps matters. The link goes first, because the orphan check counts the
  // links that remain. The documents are released next, because any document in the batch that
  // still has the type blocks its deletion.
  panel.batch->GetJob()->type_detection_filter_delete(link.type_id, link.key);
  StampKey(panel, link.key);
  ReprocessDocumentsOfType(panel, link.current_type);
  OfferToDeleteOrphan(panel, link.type_id);
  if (panel.owner) panel.owner->UpdateThumbsStatus();
  // If the document has a different type, redrawing the panel is enough. If its own type was
  // unlinked, listeners are told through the signal instead.
  if (link.type_id != link.current_type)
    panel.Rebuild();
  else
    panel.documentTypeChanged.emit();
}

void View(qmk_master_panel& panel, const qmk_master_types::Link& link) {
  qmk_dlg_viewdoctype viewer(panel.Loc("Tipo de documento:") + " " + link.name);
  viewer.show(panel.batch->GetJob(), link.type_id);
}

void Log(qmk_master_panel& panel, const qmk_master_types::Link& link) {
  qmk_dlg_viewobj_log log(link.type_id,
                          panel.Loc("Tipo de documento:") + " " + link.name + "  -  " + panel.Loc("Log de actividad"));
  log.ShowDialog();
}

void Restore(qmk_master_panel& panel, const std::string& source_type) {
  // Works like Change, but gets only a type id and no row, so no row is marked.
  if (!GiveType(panel, source_type)) return;
  panel.document->set_FieldValue("sys_forcedtype", "4", 0);
  panel.documentTypeChanged.emit();
}

void LinkExisting(qmk_master_panel& panel, const std::string& key) {
  qmk_search_type search(panel.batch->GetJob(), panel.Loc("Seleccione tipo"));
  if (!search.ShowDialog()) return;
  // Only the link between key and type is added; the document on screen keeps the type it has, so
  // the list is rebuilt without a type-changed signal.
  panel.batch->GetJob()->type_detection_filter_add(search.selectedTypeId, key, -1);
  StampKey(panel, key);
  panel.Rebuild();
}

// Runs type detection and field reading again on this document's pages with learning switched on,
// then compares the type found with the earlier one and either keeps the result or puts the old
// fields back.
void CreateType(qmk_master_panel& panel) {
  varn_item* document = panel.document;
  const std::string previous = document->get_FieldValue("shared_type_id");
  const std::string previous_version = document->get_FieldValue("shared_type_id_version");
  const std::string previous_reason = document->get_FieldValue("sys_forcedtype");
  // Cleared after the old values are saved, so that a type found in this field afterwards comes
  // from the run and not from before.
  document->set_FieldValue("shared_type_id", "", 0);
  std::vector<varn_item*> pages;
  for (int p = 0; p < document->get_item_count(); ++p) pages.push_back(document->get_item(p));
  CBatch_processing processing(panel.app().client());
  {
    // The guard's block ends before the result is read, so the job's flags are put back by then,
    // also when processing throws.
    JobFlagsGuard flags(*panel.batch->GetJob());
    try {
      processing.process_batch(panel.batch, &pages, 0, "TYPEDETECT;FIELDREAD");
    } catch (const std::exception& error) {
      // An error is reported but does not end the method: the comparison below still runs, and an
      // empty type leads to the restore.
      panel.ReportError("qmk_master_panel::CreateType", error.what());
    }
  }
  const std::string created = document->get_FieldValue("shared_type_id");
  // With "T1" before the run, a result of "T2" is kept and signalled, while "T1" again or an empty
  // id falls through to the restore.
  if (created != previous && !previous.empty() && !created.empty()) {
    panel.documentTypeChanged.emit();
    return;
  }
  // Type, version and reason are put back together so that they still belong to one another. No
  // signal is sent on this path, since the document ends with the type it had.
  document->set_FieldValue("shared_type_id", previous, 0);
  document->set_FieldValue("shared_type_id_version", previous_version, 0);
  document->set_FieldValue("sys_forcedtype", previous_reason, 0);
  Tell(panel, "Atención",
       "No se ha podido crear un nuevo tipo, la plantilla coincide con una existente. Utilice 'Refinar tipo por "
       "texto'");
}

}  // namespace qmk_master_actions
