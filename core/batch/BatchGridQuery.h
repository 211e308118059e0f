#pragma once
// One page of the batch grid: the batch rows of a set of jobs with their job's, entity's,
// editor's and owner's names, narrowed by owner, by the user's entities and by a search text
// in the batch's name or state, in a total order (the sort column, then the batch id). Each
// page is a fresh bounded query that reads on from the last row of the page before (keyset
// paging); nothing stays open between pages.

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

// Where a row stands in the grid's order: its sort column's value as stored (nullopt for
// NULL) and its batch id as stored. The next page starts after it.
struct BatchGridPosition {
  std::optional<std::string> key;
  std::string id;
};

struct BatchGridRow {
  std::string job_id, job_name, batch_id, batch_name, entity_id, entity_name, status, editor, owner;
  int documents = 0, errors = 0, toconfig = 0;
  std::optional<std::tm> created, changed;
  BatchGridPosition position;

  std::string job_key() const { return job_name + "@" + job_id; }
  std::string batch_key() const { return job_key() + "\\" + batch_name; }
};

class BatchGridQuery {
 public:
  // Up to `limit` rows after the row at `after` (from the first row without it). Throws on a
  // database failure.
  static std::vector<BatchGridRow> Page(varn_client& client, const BatchGridFilter& filter,
                                        const std::optional<BatchGridPosition>& after, int limit);
  // The statement Page runs, with ":j0".. for the jobs, ":uid" and ":uid2" (the user, for the owner and the entities),
  // ":search", ":limit" and, after a row, ":after_key1"/":after_key2" and ":after_id1".
  static std::string Sql(const DbDialect& dialect, const BatchGridFilter& filter,
                         const std::optional<BatchGridPosition>& after);
  // The ORDER BY expression of a grid column.
  static std::string SortExpression(int column);
};
