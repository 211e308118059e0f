#pragma once
// The records of the report file, read piece by piece on a connection of its own, so that the
// session's connection is never used off its strand and a large report never sits in memory
// whole. Made on the strand with the filter as the panels stand; each call (on an I/O thread)
// gives the CSV lines of the next piece.

#include "qmk_report_filter.h"

#include <core/db/DbSettings.h>

#include <memory>
#include <optional>
#include <string>

class DbConnection;

class qmk_report_csv_source {
 public:
  static constexpr int kPieceRows = 500;

  qmk_report_csv_source(const DbSettings& settings, qmk_report_filter filter, int sort_column, bool descending);
  ~qmk_report_csv_source();

  // Opens the connection; throws DbError when it cannot be had.
  void Open();
  // The lines of the next piece (opening the connection if needed); false after the last.
  // Throws std::runtime_error when a piece cannot be read.
  bool operator()(std::string& chunk);

 private:
  DbSettings settings_;
  qmk_report_filter filter_;
  int sort_column_;
  bool descending_;
  std::unique_ptr<DbConnection> connection_;
  std::optional<qmk_report_mark> mark_;
  bool done_ = false;
};
