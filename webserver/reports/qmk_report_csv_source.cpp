/*
 * Reads the report in pieces, each call running a fresh statement that resumes after the last
 * record written, kept in mark_. The connection opens on first use and is dropped once a piece
 * comes back short, after which further calls return false at once.
 */
#include "qmk_report_csv_source.h"

#include <common/CsvText.h>
#include <core/db/DbConnection.h>
#include <core/db/qmk_recordset.h>

#include <stdexcept>
#include <utility>

qmk_report_csv_source::qmk_report_csv_source(const DbSettings& settings, qmk_report_filter filter, int sort_column,
                                             bool descending)
    : settings_(settings), filter_(std::move(filter)), sort_column_(sort_column), descending_(descending) {}

qmk_report_csv_source::~qmk_report_csv_source() = default;

void qmk_report_csv_source::Open() {
  if (!connection_) connection_ = std::make_unique<DbConnection>(settings_);
}

bool qmk_report_csv_source::operator()(std::string& chunk) {
  if (done_) return false;
  Open();
  const qmk_report_statement piece = qmk_report_select_after(filter_, connection_->dialect(), sort_column_, descending_,
                                                             kPieceRows, mark_ ? &*mark_ : nullptr);
  qmk_recordset query(*connection_);
  qmk_report_bind(query, piece);
  if (!query.do_select(piece.sql)) throw std::runtime_error(query.last_error());
  chunk.clear();
  int rows = 0;
  for (; !query.is_eof(); query.move_next(), ++rows) {
    chunk += CsvLine(qmk_report_row_texts(query));
    mark_ = qmk_report_mark{query.get_val_string("name"), query.get_val_date("logdate").value_or(std::tm{}),
                            query.get_val_int("id")};
  }
  query.close();
  // A full piece may still be the last: 1000 records give 500, 500 and then an empty third call,
  // which returns false.
  done_ = rows < kPieceRows;
  if (done_) connection_.reset();
  return rows > 0;
}
