#pragma once
// The activity-log table in one of three modes, chosen by the fill called last: the activity
// of one user or about one object, newest first, optionally narrowed by a text in the
// activity or the description, read 40 rows at a time as the user scrolls (each page one
// bounded query that goes on after the last row shown, so nothing stays open between
// requests); a job's document counts by status; a job's document counts by batch and status.
// Owns its model.

#include <webui/WObject.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace webui {
class WScrollEvent;
class WStandardItemModel;
class WTableView;
}  // namespace webui

class varn_client;

class varn_UsrActivity_Table : public webui::WObject {
 public:
  enum class Mode { None, Activity, JobCounters, BatchCounters };
  static constexpr int kPageRows = 40;

  // The icon of an entry by its `code` (1 information … 6 document event; any other code the
  // information icon).
  static const char* KindIcon(int code);

  varn_UsrActivity_Table();
  ~varn_UsrActivity_Table() override;

  // The table's view, returned for the caller to place; the table keeps a pointer to it.
  std::unique_ptr<webui::WTableView> CreateView();
  // Activity mode: with an empty user id the rows about `object_id`, else that user's rows;
  // the first page. Nonzero.
  int Populate(const std::string& user_id, const std::string& object_id, const std::string& filter);
  // The job's documents by status ("Estado", "Elementos"); nonzero.
  int PopulateJobStatusCounters(const std::string& job_id);
  // The job's documents by batch and status ("Lote", "Estado", "Elementos"); nonzero.
  int PopulateJobBatchStatusCounters(const std::string& job_id);
  // Appends the next page of the activity; true while more rows follow (and always in the
  // counters modes), false at the end or with no activity fill.
  bool AddOnePage();
  // Adds a page when fewer than two screens of rows remain below the first visible one.
  void table_scrolled(const webui::WScrollEvent& event);

  Mode mode() const { return mode_; }
  // The client whose database the table reads; by default the session's.
  void set_client(varn_client* client) { client_ = client; }

  std::shared_ptr<webui::WStandardItemModel> model;
  webui::WTableView* view = nullptr;

 private:
  // Where the activity pages stand: the selection and the last row read.
  struct Paging {
    std::string column;  // "id_usr" or "to_obj_id"
    std::string id;
    std::string filter;
    std::optional<std::tm> last_date;
    long long last_id = 0;
    bool more = false;
  };

  void ResetModel(const char* const* headers, int count);
  void ReadCounters(const std::string& sql, const std::string& job_id, const char* const* fields, int count);
  int FillCounters(Mode mode, const std::string& job_id);
  // Appends one page; throws on a database error.
  void ReadPage();

  varn_client* Client() const;

  varn_client* client_ = nullptr;
  Mode mode_ = Mode::None;
  Paging paging_;
};
