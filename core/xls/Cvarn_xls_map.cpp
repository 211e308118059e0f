/*
 * Joins a configuration's header texts into one string, and deletes its stored form by id through
 * XlsMapStore.
 */
#include "Cvarn_xls_map.h"

#include "XlsMapStore.h"

#include "log/CoreLog.h"

std::string Cvarn_xls_map::get_header_text() const {
  std::string joined;
  for (const std::string& header : headers) joined += (joined.empty() ? "" : ",") + header;
  return joined;
}

int Cvarn_xls_map::delete_db_header(varn_client& client) const {
  // Only the database is changed; this object keeps its headers and columns.
  return CoreGuard("Cvarn_xls_map::delete_db_header", [&] {
    XlsMapStore::Delete(client, id);
    return 1;
  });
}
