#pragma once
// The document list's statements over the job's document table and the status tables: the
// count of the matching documents and each page of them, in a total order (the view's sort,
// else creation time and position, then the document id), with the job, owner and entity
// restrictions, the default filter and the search boxes' conditions. Each page is a bounded
// query that reads on after the last row read before it (keyset paging: the engine starts at
// that row instead of counting its way there).

#include "varn_docview_field.h"
#include "varn_docview_filter.h"

#include <common/RegExpMatch.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class qmk_recordset;
class varn_client;

struct varn_docview_query_input {
  std::string job_table;  // varn_dbfs::job_table of the job name
  std::string job_id;
  std::string user_id;
  bool only_own = false;       // "view_only_own_batches" "1"
  bool only_entities = false;  // "view_only_own_entities" "1" without "view_all_entities" "1"
  varn_docview_condition def_where, search_where;
  // The statements are for SQLite (the reader sets it from its client's engine).
  bool sqlite = false;
};

struct varn_docview_statement {
  std::string sql;
  std::vector<varn_docview_value> values;
};

// Where a row stands in the list's order: the values of its sort keys as read back (nullopt
// for NULL) and its document id as stored. The next page starts after it.
struct varn_docview_position {
  std::vector<std::optional<std::string>> keys;
  std::string id;
};

// The ORDER BY list (without the keywords), the same order on both engines (NULLs first).
std::string varn_docview_order(const varn_docview_definition& definition);
// The number of matching documents, as the column `n`.
varn_docview_statement varn_docview_count(const varn_docview_definition& definition,
                                          const varn_docview_query_input& input);
// `sysiddoc`, `sysidbatch`, `sysbatch_name`, `sysbatch_ownerid`, then the displayed column k
// as `c<k>` (NULL for a column the catalogue lacks) and the sort key k as `k<k>`, every
// matching row in the total order.
varn_docview_statement varn_docview_select(const varn_docview_definition& definition,
                                           const varn_docview_query_input& input);
// The same, `rows` rows after the row at `after` (from the first row without it).
varn_docview_statement varn_docview_page(const varn_docview_definition& definition,
                                         const varn_docview_query_input& input,
                                         const std::optional<varn_docview_position>& after, int rows);
// Binds the values in marker order.
void varn_docview_bind(qmk_recordset& rs, const std::vector<varn_docview_value>& values);

// One row of the table as read: the document id without braces, its batch's name and the
// displayed columns' values (nullopt for NULL) with their stored type codes.
struct varn_docview_record {
  std::string doc_id, batch_name;
  std::vector<std::optional<std::string>> values;
};

// What one read gave: the rows that passed the batch-name expression, the position of the
// last row read (passed or not) and whether the rows ended.
struct varn_docview_read {
  std::vector<varn_docview_record> records;
  std::optional<varn_docview_position> last;
  bool at_end = false;
};

// The rows of one fill: the definition and the conditions are taken at the fill; each page
// reads on after a row, in chunks, until enough rows pass the batch-name expression (one that
// does not compile filters nothing) or the rows end.
class varn_docview_reader {
 public:
  varn_docview_reader(const varn_docview_definition& definition, varn_docview_query_input input,
                      const std::string& batch_name_filter);
  ~varn_docview_reader();

  // The input with the engine of `client`.
  varn_docview_query_input InputFor(varn_client& client) const;
  // Whether the batch-name expression compiled (an empty one counts as compiled).
  bool filter_valid() const;
  const std::string& filter_error() const;
  // The number of matching documents (also those the batch-name filter hides). Throws on a
  // database failure.
  long long Count(varn_client& client) const;
  // Up to `rows` rows after the row at `after` (from the first row without it), the same
  // rows each time for the same data. Throws on a database failure.
  varn_docview_read Read(varn_client& client, const std::optional<varn_docview_position>& after, int rows) const;
  // Up to `rows` rows on from the last row read; throws on a database failure (the rows
  // read stay read).
  std::vector<varn_docview_record> Next(varn_client& client, int rows);
  bool at_end() const { return at_end_; }

 private:
  varn_docview_definition definition_;
  varn_docview_query_input input_;
  std::unique_ptr<RegExpMatcher> batch_filter_;
  std::optional<varn_docview_position> last_;
  bool at_end_ = false;
};
