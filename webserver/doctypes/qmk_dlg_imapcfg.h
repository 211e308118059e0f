#pragma once
// The dialog in which an administrator creates or edits one IMAP account of a job (a
// qmk_imap_cfg under a name unique over all jobs) and tests the connection to the mailbox with
// the typed values. The password field always starts empty: an empty field keeps the stored
// password, both for saving and for the test; the password never reaches the browser.

#include <webui/WDialog.h>

#include <string>

class qmk_imap_cfg;
namespace webui {
class WCheckBox;
class WComboBox;
class WGridLayout;
class WLabel;
class WLineEdit;
}  // namespace webui

class qmk_dlg_imapcfg : public webui::WDialog {
 public:
  explicit qmk_dlg_imapcfg(const std::string& title);
  ~qmk_dlg_imapcfg() override;

  // An empty name makes a new account. True when the account was stored.
  bool ShowDialog(const std::string& name);
  void handle_save();
  void handle_test_connection();
  void handle_delete_toggled();

  std::string job_guid;

 private:
  void BuildRows(webui::WGridLayout& grid, const qmk_imap_cfg& cfg);
  void BuildAfterImport(webui::WGridLayout& grid, int& row, const qmk_imap_cfg& cfg);
  void BuildFooter();
  // The typed values in a fresh record; the stored password when the field is empty.
  void ReadFields(qmk_imap_cfg& cfg) const;
  bool Refused(const std::string& name) const;

  std::string name_;
  webui::WLineEdit* cfgname_ = nullptr;
  webui::WLineEdit* server_ = nullptr;
  webui::WLineEdit* port_ = nullptr;
  webui::WLineEdit* user_ = nullptr;
  webui::WLineEdit* password_ = nullptr;
  webui::WLineEdit* folder_ = nullptr;
  webui::WLineEdit* interval_ = nullptr;
  webui::WLineEdit* max_messages_ = nullptr;
  webui::WLineEdit* basename_ = nullptr;
  webui::WLineEdit* move_to_ = nullptr;
  webui::WLabel* move_to_label_ = nullptr;
  webui::WCheckBox* use_ssl_ = nullptr;
  webui::WCheckBox* use_starttls_ = nullptr;
  webui::WCheckBox* autoset_ = nullptr;
  webui::WCheckBox* active_ = nullptr;
  webui::WCheckBox* delete_after_ = nullptr;
  webui::WCheckBox* mark_as_read_ = nullptr;
  webui::WCheckBox* error_to_sender_ = nullptr;
  webui::WCheckBox* body_as_page_ = nullptr;
  webui::WCheckBox* one_doc_ = nullptr;
  webui::WCheckBox* sender_owner_ = nullptr;
  webui::WComboBox* protocol_ = nullptr;
};
