#pragma once
// The core library's client context, one per browser session or server loop: it holds the
// system database connection and the values the core keeps per client. Hosts derive from it.

#include "CoreSetupOptions.h"
#include "db/DbSettings.h"

#include <memory>
#include <string>

class DbConnection;

class varn_client {
 public:
  varn_client();
  virtual ~varn_client();
  varn_client(const varn_client&) = delete;
  varn_client& operator=(const varn_client&) = delete;

  // Opens the system database; nonzero on success, else the reason is in last_error().
  int ConnectQMVDatabase(const DbSettings& settings);
  int IsQMVConnected() const;
  // Nonzero when the database fits this program: an empty or older schema is brought up to
  // date (and an empty database gets its first administrator); a newer one is refused with
  // the reason in `error`, and nothing is written. `connection` may name another connection.
  int CheckQMVDatabaseVersion(std::string& error, std::string& detail, int flags = 0,
                              DbConnection* connection = nullptr);

  // The open connection; throws DbError when there is none.
  DbConnection& db();

  const std::string& last_error() const { return last_error_; }
  const std::string& cloud_directory() const { return cloud_directory_; }
  void set_cloud_directory(const std::string& folder) { cloud_directory_ = folder; }
  const std::string& current_user_id() const { return current_user_id_; }
  void set_current_user_id(const std::string& id) { current_user_id_ = id; }
  CoreSetupOptions& setup_options() { return setup_options_; }

 private:
  std::unique_ptr<DbConnection> connection_;
  std::string last_error_;
  std::string cloud_directory_;
  std::string current_user_id_;
  CoreSetupOptions setup_options_;
};
