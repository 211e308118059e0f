#pragma once
// The statistics of one batch, modal and read-only: a pie of its documents by state
// ("Estado") and a table of the operations the activity log holds for it, with counts and
// minutes and the totals of user and system operations ("Operaciones").

#include <webui/WDialog.h>

#include <string>

namespace webui {
class WPushButton;
class WTable;
}  // namespace webui

class qmk_dlg_batchstats : public webui::WDialog {
 public:
  // `title` already translated.
  explicit qmk_dlg_batchstats(const std::string& title);
  ~qmk_dlg_batchstats() override;

  // Opens on the document states; true when the dialog was accepted.
  bool ShowDialog(const std::string& batch_id);
  // Each replaces the body with its view, reading the database again; 1.
  int viewDocStatus();
  int viewBatchOpers();

  // Whether an activity is a user's (its name begins with "user", in any case).
  static bool IsUserActivity(const std::string& activity);

 private:
  webui::WPushButton* AddFooterButton(const std::string& text, const std::string& icon, const std::string& name);
  void AddTotalRow(webui::WTable* table, const std::string& label, int items, double minutes, const std::string& style);
  std::string Loc(const std::string& text) const;

  std::string batch_id_;
};
