/*
 * Brings the database to a usable state in a fixed order: schema, then default parameters, then
 * the first administrator if no account exists. Later steps work on tables, so the schema update
 * has to come first. The administrator's password is chosen and hashed before the transaction
 * opens, and the account count is taken again under the setup lock, so programs starting together
 * create one account.
 */
#include "CoreFirstStart.h"

#include "../db/UserAccounts.h"
#include "CoreSecrets.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/SchemaUpdater.h"

#include <common/VarnFolders.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

// The flag travels with the text because only a generated password is printed; one the operator
// supplied is already known to them.
struct ChosenPassword {
  std::string text;
  bool generated = false;
};

ChosenPassword ChooseAdminPassword(const CoreSetupOptions& options) {
  // The option wins over the environment, and an empty value in either counts as not given, so the
  // account never gets an empty password.
  if (options.admin_password && !options.admin_password->empty()) return {*options.admin_password, false};
  const char* from_environment = std::getenv("VARN_ADMIN_PASSWORD");
  if (from_environment && *from_environment) return {from_environment, false};
  return {CoreSecrets::RandomPassword(), true};
}

std::string DataFolder(const CoreSetupOptions& options) {
  return options.data_folder.empty() ? GetDataFolder() : options.data_folder;
}

}  // namespace

void CoreFirstStart::Prepare(DbConnection& connection, const CoreSetupOptions& options) {
  try {
    SchemaUpdater(connection).Update();
    SetDefaultParameters(connection, options);
    if (UserAccounts::Count(connection) == 0) CreateFirstAdministrator(connection, options);
  } catch (const soci::soci_error& e) {
    // Callers then have one error type to catch, whichever step met the database error.
    throw DbError(e.get_error_message());
  }
}

void CoreFirstStart::SetDefaultParameters(DbConnection& connection, const CoreSetupOptions& options) {
  std::string cloud = DataFolder(options) + "/cloud";
  std::string input = DataFolder(options) + "/" + kInputFolder;
  // A folder that cannot be created does not stop the start; its path is still stored as the
  // parameter.
  std::error_code ignored;
  std::filesystem::create_directories(cloud, ignored);
  std::filesystem::create_directories(input, ignored);
  // Kept when set: an administrator may have moved the folders or named the instance.
  SetParameterIfAbsent(connection, kCloudDirectoryParam, cloud);
  SetParameterIfAbsent(connection, kInputRootParam, input);
  SetParameterIfAbsent(connection, kInstanceTitleParam, kProductName);
}

void CoreFirstStart::SetParameterIfAbsent(DbConnection& connection, std::string property, std::string value) {
  connection.sql() << connection.dialect().InsertIfAbsent("qmv_params", {"property"}, {"value"}),
      soci::use(property, "property"), soci::use(value, "value");
}

void CoreFirstStart::CreateFirstAdministrator(DbConnection& connection, const CoreSetupOptions& options) {
  ChosenPassword password = ChooseAdminPassword(options);
  // Hashing is slow by design, so it is finished before the lock is taken and other starting
  // programs do not wait for it.
  auto hash = CoreSecrets::HashPassword(password.text);
  if (!hash) throw DbError("The first administrator's password could not be hashed");
  DbTransaction transaction(connection);
  connection.LockForSetup();
  // Another program may have created it while this one hashed.
  if (UserAccounts::Count(connection) != 0) return;
  UserAccounts::Insert(connection, UserAccount{"", kAdminName, "", "Administrator", "admin", true, *hash});
  transaction.Commit();
  // Printed only after the commit, so a password shown always belongs to a stored account.
  if (password.generated)
    std::cout << "First administrator created: user \"" << kAdminName << "\", password \"" << password.text
              << "\". Change it after signing in; it is not shown again.\n"
              << std::flush;
}
