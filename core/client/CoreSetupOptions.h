#pragma once
// What the first start of an empty database needs: the first administrator's password
// (else VARN_ADMIN_PASSWORD, else a random one printed once) and the data folder.

#include <optional>
#include <string>

struct CoreSetupOptions {
  std::optional<std::string> admin_password;
  // Empty: GetDataFolder().
  std::string data_folder;
};
