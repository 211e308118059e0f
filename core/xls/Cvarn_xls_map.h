#pragma once
// One header configuration of a document type: the header texts that identify a spreadsheet
// layout, in column order, and one column record per distinct header text.

#include "Cvarn_xls_map_col.h"

#include <map>
#include <string>
#include <vector>

class varn_client;

class Cvarn_xls_map {
 public:
  Cvarn_xls_map() = default;
  Cvarn_xls_map(std::string id, std::vector<std::string> headers) : id(std::move(id)), headers(std::move(headers)) {}

  // The record of a header text; a text without one gets an empty record.
  Cvarn_xls_map_col& get_col(const std::string& header) { return columns[header]; }
  // The header texts joined with ",".
  std::string get_header_text() const;
  // Removes this configuration's header row and its column records from the database (in one
  // transaction); nonzero on success.
  int delete_db_header(varn_client& client) const;

  bool operator==(const Cvarn_xls_map& other) const = default;

  std::string id;  // an upper-case GUID text
  std::vector<std::string> headers;
  std::map<std::string, Cvarn_xls_map_col> columns;  // by header text; equal texts share one
};
