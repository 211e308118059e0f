#pragma once
// The header configurations in the database: varnsys_xls_headers (one row per configuration,
// in header_pos order within its document type) and varnsys_xls_map_cols (one row per header
// column, by position). Failures throw; the callers' guards report them.

#include "Cvarn_xls_map.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class varn_client;

class XlsMapStore {
 public:
  static std::vector<Cvarn_xls_map> Load(varn_client& client, const std::string& doctype_id);
  // Rewrites the document type's configurations in one transaction: those not in `maps` go
  // with their columns.
  static void Save(varn_client& client, const std::string& doctype_id, const std::vector<Cvarn_xls_map>& maps);
  static void Delete(varn_client& client, const std::string& header_id);
  // The first configuration of a document type other than `doctype_id` whose header texts are
  // `headers` in the same order: its id and its document type id.
  static std::optional<std::pair<std::string, std::string>> FindInOtherType(varn_client& client,
                                                                            const std::vector<std::string>& headers,
                                                                            const std::string& doctype_id);
};
