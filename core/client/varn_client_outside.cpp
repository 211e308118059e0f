/*
 * Builds the text that names an outside database and opens it: GetDBDSN yields
 * "engine:connection", OpenAdoDBConnection adds the credentials and passes ownership of the
 * connection to its caller, and CloseAdoDBConnection destroys it.
 */
#include "varn_client.h"

#include "../db/OutsideDb.h"
#include "../log/CNFLogAv.h"

namespace {

// User and password in the engine's own syntax, after the connection text.
std::string WithCredentials(const std::string& dsn, const std::string& user, const std::string& password) {
  if (user.empty() && password.empty()) return dsn;
  // Only a prefix counts: user "ana" turns "odbc:DSN=x" into "odbc:DSN=x;UID=ana", while any other
  // text gets " user=ana".
  const bool odbc = dsn.rfind("odbc:", 0) == 0;
  std::string text = dsn;
  if (!user.empty()) text += odbc ? ";UID=" + user : " user=" + user;
  if (!password.empty()) text += odbc ? ";PWD=" + password : " password=" + password;
  return text;
}

}  // namespace

std::string varn_client::GetDBDSN(const std::string& name) const {
  for (const OutsideDbConnection& connection : station_config_->outside_connections)
    if (connection.name == name) return connection.engine + ":" + connection.connection;
  // An unknown name gives empty text, for which OpenAdoDBConnection returns null without logging
  // an error.
  return {};
}

std::unique_ptr<OutsideDb> varn_client::OpenAdoDBConnection(const std::string& dsn, const std::string& user,
                                                            const std::string& password) {
  CNFLogAv log(program_name_, "varn_client::OpenAdoDBConnection");
  if (dsn.empty()) return nullptr;
  std::string error;
  std::unique_ptr<OutsideDb> connection = OutsideDb::Open(WithCredentials(dsn, user, password), error);
  if (!connection) log.syslog(__FILE__, __LINE__, CNFLogAv::kError, error);
  return connection;
}

void varn_client::CloseAdoDBConnection(std::unique_ptr<OutsideDb>& connection) { connection.reset(); }

std::string varn_client::sqli(const OutsideDb&, const std::string& identifier) const {
  return OutsideDb::Quote(identifier);
}
