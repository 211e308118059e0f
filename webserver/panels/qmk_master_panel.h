#pragma once
// The master-key panel of the workspace's side column: for the document on screen, its master
// key and what the system keeps per key — the key's reading settings, how the document got
// its type, the document types linked to the key with their actions, and the key's settings
// of the data-entry form's current field. Its widgets write straight into the job's
// master-key store, the document's properties and the key's links.

#include <webserver/verify/qmk_side_panel.h>

#include <mutex>
#include <string>

class qmk_app;
class varn_user_field_info;

namespace webui {
class WTable;
class WTableCell;
class WWidget;
}  // namespace webui

class qmk_master_panel : public qmk_side_panel {
 public:
  qmk_master_panel();
  ~qmk_master_panel() override;

  std::unique_ptr<webui::WContainerWidget> create_view() override;
  // Rebuilds the whole table for the document; 0 (the table kept) without batch or document.
  int set_current(qmk_indexview_app* owner, const std::string& field, C_Varnex_Batch* batch, varn_item* document,
                  varn_item* page) override;
  // set_current again with what the last run was given.
  void Rebuild();

  // The reason shown for a document's `sys_forcedtype` (untranslated; "" for other values).
  static std::string RecognitionReason(const std::string& forced_type);

  // ---- the cell conventions the sections share (row r, columns 0 and 1) ----
  // A label row: `label` 40% wide in cell (r, 0) ("text-right", overflow hidden); cell (r, 1)
  // 60% wide, returned for the value widget.
  webui::WTableCell* LabelRow(int row, const std::string& label);
  // A header row ("info"): `html` (fixed markup and escaped texts) in cell (r, 0), cell (r, 1)
  // 60% wide and returned.
  webui::WTableCell* HeaderRow(int row, const std::string& html);
  // Padding and margin 0 on both cells of the row.
  void TightCells(int row);
  // The translated text of the session.
  std::string Loc(const std::string& text) const;
  // A database error of a section, in the panels' common form, to the console and status.
  void ReportError(const std::string& method, const std::string& description) const;

  qmk_app& app() const { return app_; }

  std::string fieldName;
  qmk_indexview_app* owner = nullptr;
  webui::WTable* table = nullptr;

 private:
  void BuildHeader(const std::string& key);
  int BuildRecognitionRow(int row);

  qmk_app& app_;
  std::mutex mutex_;
};
