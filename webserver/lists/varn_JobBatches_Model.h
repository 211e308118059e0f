#pragma once
// The rows of the batch grid: one compact record per batch, eleven columns. data() gives
// the texts, the state and error icons, the state tool tip and, on column 0, the batch key
// (role 32) and the batch id (role 33); nothing is kept per cell. Read from the database, the
// rows come a page at a time and only the pages last shown are held (varn_RowWindow): a row
// whose page was dropped is read again when it is asked for.

#include "varn_WindowTableModel.h"

#include <core/batch/BatchGridQuery.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class varn_client;

struct varn_JobBatches_Record {
  std::string job_name, job_id, batch_id, batch_name, entity, status, owner, editor;
  int documents = 0, errors = 0, toconfig = 0;
  std::time_t created = 0, changed = 0;  // 0: no date

  static varn_JobBatches_Record FromRow(const BatchGridRow& row);
  std::string batch_key() const { return job_name + "@" + job_id + "\\" + batch_name; }
};

class varn_JobBatches_Model : public varn_WindowTableModel<varn_JobBatches_Record, BatchGridPosition> {
 public:
  static constexpr int kColumns = 11;
  static constexpr int kKeyRole = 32;
  static constexpr int kIdRole = 33;

  // `translate` gives the headers and the tool tip's text in the session's language.
  explicit varn_JobBatches_Model(std::function<std::string(const std::string&)> translate);

  int columnCount(const webui::WModelIndex& parent = webui::WModelIndex()) const override;
  std::any data(const webui::WModelIndex& index, int role = webui::ItemDataRole::Display) const override;
  std::any headerData(int section, webui::Orientation orientation = webui::Orientation::Horizontal,
                      int role = webui::ItemDataRole::Display) const override;

  // Empties the grid; rows come from `filter`'s query on `client` from now on, a page per
  // ReadNext. The client outlives the model's reads.
  using varn_WindowTableModel::ReadFrom;
  void ReadFrom(varn_client& client, BatchGridFilter filter);
  // Empties the grid for rows added whole (the disk synchronisation's).
  void Clear();
  // Orders the records added whole by a column's display text.
  void SortRecords(int column, bool descending);
  // A row's record, its page read again when it was dropped. Throws std::out_of_range past
  // the rows read, and on a database failure.
  const varn_JobBatches_Record& Record(int row) const { return RowAt(row); }
  // The row of a batch key among the rows held, or -1.
  int RowOf(const std::string& batch_key) const;

  // The icon of a batch state ("qmv/icons_o/24x24/…"), by its error count for other states.
  static std::string StatusIcon(const std::string& state, int errors);
  // A date as "%Y/%m/%d %H:%M:%S"; empty for none.
  static std::string DateText(std::time_t when);
  std::string DisplayText(const varn_JobBatches_Record& record, int column) const;

 private:
  std::any Decoration(const varn_JobBatches_Record& record, int column) const;

  std::function<std::string(const std::string&)> translate_;
};
