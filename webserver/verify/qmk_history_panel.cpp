/*
 * Lists log rows of the signed-in user and turns a chosen one into a filter on the batch's
 * document tree. The SQL condition selects by user alone, and Keep then thins the rows in memory
 * using the batch GUID. The opener must set batch before ShowDialog, because without it Keep
 * rejects every row.
 */
#include "qmk_history_panel.h"

#include "varn_document_filter.h"

#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/db/qmk_recordset.h>
#include <core/users/qmv_user.h>
#include <webui/ItemValue.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>

#include <algorithm>

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool StartsWith(const std::string& text, const std::string& prefix, std::string& rest) {
  if (text.rfind(prefix, 0) != 0) return false;
  rest = text.substr(prefix.size());
  return true;
}

}  // namespace

qmk_history_panel::qmk_history_panel(const std::string& title) : qmk_history_dialog(title) {}

std::string qmk_history_panel::Condition(qmk_recordset& query) const {
  qmk_app* app = qmk_app::instance();
  query.add_param_id("id_usr", app && app->has_user() ? app->user().id() : std::string());
  return "id_usr = :id_usr";
}

// An "OpenDocument" row needs the batch GUID in its description and is dropped when it was logged
// on a batch. Other batch rows need the GUID in their object id.
bool qmk_history_panel::KeepForBatch(const Entry& entry, const std::string& batch_guid) {
  const bool opening = entry.activity == "OpenDocument";
  if (opening && !Contains(entry.description, batch_guid)) return false;
  if (entry.obj_type != "batch" && entry.obj_type != "document" && entry.obj_type != "document_type") return false;
  if (opening && entry.obj_type == "batch") return false;
  return !(entry.obj_type == "batch" && !Contains(entry.obj_id, batch_guid));
}

bool qmk_history_panel::Keep(const Entry& entry) const { return batch && KeepForBatch(entry, batch->GetGuid()); }

// The slash is part of each prefix, so "document_type/42" cannot pass as a "document/" key.
// Documents are then compared by their own GUID or by their shared type id.
bool qmk_history_panel::ApplyRowKey(varn_fs& tree, const std::string& key) {
  std::string id;
  const bool by_document = StartsWith(key, "document/", id);
  if (!by_document && !StartsWith(key, "document_type/", id)) return false;
  varn_show_documents(tree, [&](const varn_item& document) {
    return (by_document ? document.get_guid() : document.get_FieldValue("shared_type_id", "")) == id;
  });
  return true;
}

void qmk_history_panel::handle_ok() {
  if (!view || !model) return;
  std::vector<webui::WModelIndex> selected = view->selectedIndexes();
  if (selected.empty()) return;
  std::sort(selected.begin(), selected.end());
  // With several rows selected only the first index after sorting counts, and the key is read from
  // column 0 whichever column that index is in.
  const std::string key =
      webui::asString(model->data(model->index(selected.front().row(), 0), webui::ItemDataRole::User));
  // The key of a batch entry leaves the tree as it is, yet the dialog still ends accepted.
  if (batch) ApplyRowKey(batch->GetFS(), key);
  accept();
}
