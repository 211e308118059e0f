#pragma once
// A look into a batch without opening it for work: the batch loaded read-only from its
// folder (no check-out), its document grid beside the page canvas on a split the user can
// drag; choosing a document shows its first page. Nothing is written to the batch.

#include <webui/WDialog.h>

#include <memory>
#include <string>

class C_Varnex_Batch;
class qmk_batch_tableview;
class qmk_imagew_canvas;
class varn_item;

class qmk_dlg_batchpreview : public webui::WDialog {
 public:
  // `title` already translated.
  explicit qmk_dlg_batchpreview(const std::string& title);
  ~qmk_dlg_batchpreview() override;

  // Loads the batch and runs the dialog; true when it was accepted. False at once when the
  // job does not load, after the message "No se puede abrir el lote" when the folder does
  // not.
  bool ShowDialog(const std::string& job_key, const std::string& batch_name);
  void handle_ondocument_selected(varn_item* document);

 private:
  bool LoadBatch(const std::string& folder);
  void BuildBody();
  void BuildFooter();
  std::string Loc(const std::string& text) const;

  std::unique_ptr<C_Varnex_Batch> batch_;
  std::unique_ptr<qmk_batch_tableview> table_;
  qmk_imagew_canvas* canvas_ = nullptr;  // a widget of the body
};
