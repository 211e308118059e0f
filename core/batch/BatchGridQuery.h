#pragma once
// One page of the batch grid: the batch rows of a set of jobs with their job's, entity's,
// editor's and owner's names, narrowed by owner, by the user's entities and by a search text
// in the batch's name or state, in a total order (the sort column, then the batch id). Each
// page is a fresh bounded query; nothing stays open between pages.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

class DbDialect;
class varn_client;

// The grid's sort: a column (0..10, as the grid's columns) and its direction, stored "%d;%d"
// (column; 0 ascending, 1 descending).
struct BatchGridSort {
  static constexpr int kColumns = 11;
  static constexpr int kErrorsColumn = 4;
  int column = kErrorsColumn;
  bool descending = true;

  // A stored value; anything but two integers of a column and 0 or 1 gives errors, descending.
  static BatchGridSort Parse(const std::string& text);
  std::string Format() const;
};

struct BatchGridFilter {
  std::vector<std::string> job_ids;  // the jobs the user works with; none lists nothing
  std::string user_id;
  bool only_own = false;           // "view_only_own_batches": the user's own batches
  bool only_own_entities = false;  // "view_only_own_entities" without "view_all_entities"
  std::string search;              // in the batch's name or state, without regard to case
  BatchGridSort sort;
};

struct BatchGridRow {
  std::string job_id, job_name, batch_id, batch_name, entity_id, entity_name, status, editor, owner;
  int documents = 0, errors = 0, toconfig = 0;
  std::optional<std::tm> created, changed;

  std::string job_key() const { return job_name + "@" + job_id; }
  std::string batch_key() const { return job_key() + "\\" + batch_name; }
};

class BatchGridQuery {
 public:
  // Up to `limit` rows from row `offset` on. Throws on a database failure.
  static std::vector<BatchGridRow> Page(varn_client& client, const BatchGridFilter& filter, int offset, int limit);
  // The statement Page runs, with ":j0".. for the jobs, ":uid", ":search" and ":limit"/":offset".
  static std::string Sql(const DbDialect& dialect, const BatchGridFilter& filter);
  // The ORDER BY expression of a grid column.
  static std::string SortExpression(int column);
};
