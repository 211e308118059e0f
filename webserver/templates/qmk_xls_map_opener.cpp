/*
 * Locates a document's spreadsheet attachment and runs the mapping dialog on it. The dialog gets
 * plain pointers to the batch and the document, which must stay alive until ShowDialog returns.
 */
#include "qmk_xls_map_opener.h"

#include "qmk_xls_mapping.h"

#include <webserver/dialogs/qmk_loc_current.h>

#include <common/HtmlEscape.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <webui/WMessageBox.h>

#include <cstdio>
#include <filesystem>

std::string qmk_xls_attachment_file(const varn_item& document, const std::string& extension) {
  char id[16];
  // Folder id 42 becomes 0000000042, so the file is named 0000000042.att.xlsx.
  std::snprintf(id, sizeof id, "%010d", document.get_DirectoryId());
  return document.get_Directory() + "/" + id + ".att." + extension;
}

std::string qmk_xls_attachment_path(const varn_item& document) {
  std::error_code error;
  for (const char* extension : {"xlsx", "xls"}) {
    const std::string path = qmk_xls_attachment_file(document, extension);
    // The error_code form does not throw on a failed lookup; such a path counts as absent and the
    // next extension is tried.
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return "";
}

bool qmk_edit_xls_map(C_Varnex_Batch& batch, varn_item& document, const std::string& attachment_path) {
  qmk_xls_mapping dialog(qmk_loc_current("Edición mapa XLS"));
  if (document.get_FieldValue("shared_type_id", "").empty()) {
    webui::WMessageBox::show(qmk_loc_current("Atención"),
                             HtmlEscaped(qmk_loc_current("Documento no tiene tipo, no se puede editar el mapa XLS.")),
                             webui::StandardButton::Ok);
    return false;
  }
  // All four must be set before ShowDialog, which returns false without a job or an item.
  dialog.batch = &batch;
  dialog.job = batch.GetJob();
  dialog.item = &document;
  dialog.spreadsheet_path = attachment_path;
  return dialog.ShowDialog();
}
