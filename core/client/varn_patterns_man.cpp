#include "varn_patterns_man.h"

#include "../db/DbConnection.h"
#include "../log/CoreLog.h"
#include "varn_client.h"

#include <soci/soci.h>

varn_patterns_man::varn_patterns_man(varn_client& client) : client_(client) {}

int varn_patterns_man::CheckConnection(int /*flag*/) {
  last_error_.clear();
  if (client_.IsQMVConnected()) return 1;
  last_error_ = "no database connection";
  return 0;
}

DbConnection& varn_patterns_man::connection() { return client_.db(); }

int varn_patterns_man::entities_getList(std::vector<std::string>& ids, std::vector<std::string>& names) {
  ids.clear();
  names.clear();
  return CoreGuard("varn_patterns_man::entities_getList", last_error_, [&] {
    soci::rowset<soci::row> rows = connection().sql().prepare
                                   << "SELECT id, name FROM varnsys_entities ORDER BY COALESCE(name, ''), id";
    for (const soci::row& row : rows) {
      ids.push_back(row.get<std::string>(0));
      names.push_back(row.get<std::string>(1, std::string()));
    }
    return 1;
  });
}

int varn_patterns_man::entities_AreThereEntities() {
  return CoreGuard("varn_patterns_man::entities_AreThereEntities", last_error_, [&] {
    long long count = 0;
    connection().sql() << "SELECT COUNT(*) FROM varnsys_entities", soci::into(count);
    return count > 0 ? 1 : 0;
  });
}
