#pragma once
// The document-type panel of template configuration: the type of the document on screen with
// its lock for editing (check-out), its configuration status, the reset of its zones, its
// automatic offset detection, its notes and the start of a subtype by text. The core decides
// who may edit; the panel shows what it reports.

#include <webserver/verify/qmk_side_panel.h>

#include <string>

class qmk_app;

namespace webui {
class WCheckBox;
class WPushButton;
class WText;
}  // namespace webui

// What the lock state of a type means for the current user and session.
enum class varn_doctype_lock { free, mine, mine_elsewhere, other };

class varn_doctype_props : public qmk_side_panel {
 public:
  explicit varn_doctype_props(C_Varnex_Batch* batch = nullptr);
  ~varn_doctype_props() override;

  std::unique_ptr<webui::WContainerWidget> create_view() override;
  // Stores the type (may be null) and the document, then Activation.
  void SetDocumentType(C_Varnex_Shared_Type* type, varn_item* document) override;
  void Activation() override;
  void Clear() {}
  int ConfiguredCount() const override { return configuredCount; }
  void RunToConfigure() override { handle_set_status("toconfigure"); }

  // The lock state of a type's row: "checkout" (editstatus set) by `user_id` and, for `mine`,
  // in the session `identity`.
  static varn_doctype_lock LockState(int editstatus, const std::string& holder_id, const std::string& holder_identity,
                                     const std::string& user_id, const std::string& identity);
  // The status line's text key and colour for a status ("" for an unknown one).
  static std::string StatusLabel(const std::string& status);

  void handle_lock();
  void handle_set_status(const std::string& status);
  void handle_reset_zones();
  void handle_offset_detection();
  void handle_notes();
  void handle_refine_by_text();

  C_Varnex_Shared_Type* docType = nullptr;
  varn_item* currentItem = nullptr;
  webui::WCheckBox* chkOffsetDetection = nullptr;
  webui::WPushButton* btnLock = nullptr;
  webui::WPushButton* btnSave = nullptr;
  webui::WPushButton* btnDelete = nullptr;
  webui::WPushButton* btnResetZones = nullptr;
  webui::WPushButton* btnRefineByText = nullptr;
  webui::WPushButton* btnNotes = nullptr;
  webui::WText* txtTypeStatus = nullptr;
  webui::WPushButton* btnSetToConfigure = nullptr;
  webui::WPushButton* btnSetConfigured = nullptr;
  webui::WPushButton* btnSetToReview = nullptr;
  int configuredCount = 0;

 private:
  bool Ready() const;
  void ShowMissing();
  void ShowStatus();
  void ShowLock();
  void ShowNotes();
  void LogTypeChange(const std::string& description);
  void SetEditable(bool editable);

  qmk_app& app_;
};
