/*
 * Opens, hands out and checks the client's one database connection. A null connection_ means "not
 * connected", and IsQMVConnected and db() both go by it. Connecting and the version check turn a
 * DbError into a 0 result with its text kept, while db() lets it reach the caller.
 */
#include "varn_client.h"

#include "CoreFirstStart.h"
#include "db/DbConnection.h"
#include "db/DbError.h"

#include <iostream>

varn_client::varn_client() = default;
// Defined here because unique_ptr needs the complete DbConnection to destroy it, and the header
// only declares that class.
varn_client::~varn_client() = default;

int varn_client::ConnectQMVDatabase(const DbSettings& settings) {
  try {
    connection_ = std::make_unique<DbConnection>(settings);
    last_error_.clear();
    return 1;
  } catch (const DbError& e) {
    // When construction throws, connection_ still holds any earlier connection; without the reset
    // IsQMVConnected would go on answering 1 after a failed connect.
    connection_.reset();
    last_error_ = e.what();
    std::cerr << "varn_client: " << last_error_ << "\n";
    return 0;
  }
}

int varn_client::IsQMVConnected() const { return connection_ ? 1 : 0; }

DbConnection& varn_client::db() {
  if (!connection_) throw DbError("The database is not connected" + (last_error_.empty() ? "" : ": " + last_error_));
  return *connection_;
}

int varn_client::CheckQMVDatabaseVersion(std::string& error, std::string& detail, int /*flags*/,
                                         DbConnection* connection) {
  error.clear();
  detail.clear();
  try {
    // db() is called inside the try, so a missing connection also ends as `error` and 0.
    CoreFirstStart::Prepare(connection ? *connection : db(), setup_options_);
    return 1;
  } catch (const DbError& e) {
    error = e.what();
    std::cerr << "varn_client::CheckQMVDatabaseVersion: " << error << "\n";
    return 0;
  }
}
