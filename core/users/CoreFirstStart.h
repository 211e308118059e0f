#pragma once
// Readies the system database for this program: migrates the schema and, on an empty
// database, creates the first administrator "admin", and gives the system parameters that
// sign-in and the input server need when they are not set. The administrator's password comes from the options or
// VARN_ADMIN_PASSWORD; without either a random one is printed once on standard output (never to a log).

#include "../client/CoreSetupOptions.h"

#include <string>

class DbConnection;

class CoreFirstStart {
 public:
  static constexpr const char* kAdminName = "admin";
  static constexpr const char* kCloudDirectoryParam = "qmv_cloud_directory";
  // The input server's root of watched folders: "input" in the data folder until an
  // administrator moves it.
  static constexpr const char* kInputRootParam = "qmv_input_root";
  static constexpr const char* kInputFolder = "input";
  // The instance's name in the login panel's title; the product's name until an
  // administrator names the instance.
  static constexpr const char* kInstanceTitleParam = "qmv_instance_title";
  static constexpr const char* kProductName = "Varnex Enterprise";

  // Throws DbError when the schema is newer than this program or the database fails.
  static void Prepare(DbConnection& connection, const CoreSetupOptions& options);

 private:
  static void CreateFirstAdministrator(DbConnection& connection, const CoreSetupOptions& options);
  static void SetDefaultParameters(DbConnection& connection, const CoreSetupOptions& options);
  static void SetParameterIfAbsent(DbConnection& connection, std::string property, std::string value);
};
