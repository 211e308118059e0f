#pragma once
// The mail rules of a job (qmv_mail_rules): an editable table of the rules by sender
// expression, a form under it that adds a rule and a button that deletes the selected one.
// Every change is stored at once; "Aceptar" only closes the dialog. An edited cell rewrites its
// whole row under the sender the row had when it was loaded or last stored.

#include <webui/WDialog.h>

struct qmv_mail_rule;

#include <map>
#include <memory>
#include <string>

namespace webui {
class WLineEdit;
class WPushButton;
class WStandardItem;
class WStandardItemModel;
class WTableView;
class WTemplate;
}  // namespace webui

class qmk_dlg_mailrules : public webui::WDialog {
 public:
  explicit qmk_dlg_mailrules(const std::string& title);
  ~qmk_dlg_mailrules() override;

  // True when "Aceptar" closed it.
  bool ShowDialog();
  void Populate();
  void handle_selection_changed();
  void handle_item_changed(webui::WStandardItem* item);
  void handle_add_row();
  void handle_delete_row();
  // Says in a box why the rule cannot be stored (a sender another rule of the job has, an
  // expression that does not compile); false then. `old_sender` is the edited rule's own.
  bool RuleAccepted(const qmv_mail_rule& rule, const std::string& old_sender) const;
  bool do_insert(const std::string& sender, const std::string& import_only, const std::string& ignore,
                 const std::string& split, const std::string& join);
  bool do_update(const std::string& sender, const std::string& import_only, const std::string& ignore,
                 const std::string& split, const std::string& join, const std::string& old_sender);
  bool do_delete(const std::string& sender);

  std::string job_guid;

 private:
  void BuildForm(webui::WTemplate& form);
  void LayOutView();
  void ShowStatementError(const std::string& error) const;

  std::shared_ptr<webui::WStandardItemModel> model_;
  webui::WTableView* view_ = nullptr;
  std::map<int, std::string> row_senders_;
  std::string last_insert_error_;  // the database's reason when the last insert failed
  webui::WPushButton* delete_button_ = nullptr;
  webui::WLineEdit* edits_[5] = {};
  bool populated_ = true;
};
