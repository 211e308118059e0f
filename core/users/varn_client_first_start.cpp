// The client's check of the database it connected to: an empty database is prepared (its
// schema and first administrator) before anything else may use it. The host interface fixes
// the check on the client; it lives with the users' first start that it runs.
#include "client/varn_client.h"
#include "db/DbError.h"
#include "db/DbPool.h"
#include "users/CoreFirstStart.h"

#include <iostream>

int varn_client::CheckQMVDatabaseVersion(std::string& error, std::string& detail, int /*flags*/,
                                         DbConnection* connection) {
  error.clear();
  detail.clear();
  try {
    DbLease lease = connection ? DbLease::Of(*connection) : db();
    CoreFirstStart::Prepare(*lease, setup_options_);
    return 1;
  } catch (const DbError& e) {
    error = e.what();
    std::cerr << "varn_client::CheckQMVDatabaseVersion: " << error << "\n";
    return 0;
  }
}
