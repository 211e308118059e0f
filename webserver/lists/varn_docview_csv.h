#pragma once
// The document list's CSV file: the header "id_batch", "id_doc" and the labels of the displayed
// columns, then one line per matching document (the batch name expression and the user's
// restrictions applied as in the table), ";" between the fields, every field quoted, line
// feeds as line ends, text in an 8-bit code page. A text value loses its line feeds and shows
// a carriage return as "<CR>"; numbers are written as read; NULL is an empty field.
//
// The source is made on the session's strand with the view and the conditions as they stand,
// then read on the HTTP thread over a connection of its own, a piece of rows per call, so the
// rows never sit in memory whole.

#include "varn_docview_field.h"
#include "varn_docview_query.h"

#include <core/db/DbSettings.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DbConnection;
class RegExpMatcher;
class qmk_recordset;

// A value as the file shows it, before quoting: by the column's stored type code.
std::string varn_docview_csv_value(const std::optional<std::string>& value, int db_type);
// The header's fields: "id_batch", "id_doc", then the label of each displayed column that the
// catalogue has.
std::vector<std::string> varn_docview_csv_header(const varn_docview_definition& definition);

class varn_docview_csv_source {
 public:
  static constexpr int kPieceRows = 500;

  varn_docview_csv_source(const DbSettings& settings, const varn_docview_definition& definition,
                          varn_docview_query_input input, const std::string& batch_name_filter, std::string code_page);
  ~varn_docview_csv_source();

  // Opens the connection and runs the statement; throws when either fails.
  void Open();
  // The next piece of the file (the header first); false after the last. A database failure
  // ends the file where it stands.
  bool operator()(std::string& chunk);
  // Characters the code page could not hold, written as "?".
  std::size_t replaced() const { return replaced_; }

 private:
  std::string Encoded(const std::vector<std::string>& fields);
  void Finish();

  DbSettings settings_;
  varn_docview_definition definition_;
  varn_docview_query_input input_;
  std::string code_page_;
  std::unique_ptr<RegExpMatcher> batch_filter_;
  std::vector<size_t> columns_;  // result fields c<k> that the file shows
  std::vector<int> types_;
  std::unique_ptr<DbConnection> connection_;
  std::unique_ptr<qmk_recordset> rows_;
  bool header_written_ = false;
  bool done_ = false;
  std::size_t replaced_ = 0;
};
