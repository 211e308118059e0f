#pragma once
// What the two history dialogs share: a filter box applied 1000 ms after the last key, and
// a four-column list of activity-log rows read newest first through bound parameters.

#include <webui/WDialog.h>

#include <ctime>
#include <memory>
#include <string>

class qmk_recordset;

namespace webui {
class WLineEdit;
class WStandardItemModel;
class WTableView;
class WTimer;
}  // namespace webui

class qmk_history_dialog : public webui::WDialog {
 public:
  ~qmk_history_dialog() override;

  int ShowDialog();
  virtual void handle_ok() = 0;
  void handle_Populate_user_actions();
  void handle_filter_key();
  void handle_filter_timer();

  // One activity-log row as the list reads it.
  struct Entry {
    std::string date;  // "%Y-%m-%d %H:%M:%S"
    std::string activity;
    std::string description;
    std::string obj_type;
    std::string obj_id;  // without braces
  };
  // True when the lower-cased filter occurs in the row's line (empty filter: always).
  static bool MatchesFilter(const Entry& entry, const std::string& filter_text);
  // The row key kept in column 0: "type/id".
  static std::string RowKey(const Entry& entry) { return entry.obj_type + "/" + entry.obj_id; }

  std::unique_ptr<webui::WTimer> filter_timer;
  std::shared_ptr<webui::WStandardItemModel> model;
  webui::WTableView* view = nullptr;
  webui::WLineEdit* filter_edit = nullptr;
  std::string filter_text;

 protected:
  explicit qmk_history_dialog(const std::string& title);
  // The query's WHERE condition with its bound parameters.
  virtual std::string Condition(qmk_recordset& query) const = 0;
  // A dialog's own limits on the rows it lists.
  virtual bool Keep(const Entry&) const { return true; }
  virtual bool HasFilterButton() const = 0;
  virtual const char* MethodName() const = 0;

 private:
  void AppendRow(const Entry& entry);
  void ReadRows();
};
