#pragma once
// The core client of a test program: loads the station configuration and checks the
// database; on failure the reason goes to standard error under the program's name.

#include <core/client/varn_client.h>

#include <iostream>
#include <string>

inline bool ConnectTestClient(varn_client& client, const char* program) {
  std::string error;
  std::string detail;
  if (client.LoadConfigFile("", 0) && client.IsQMVConnected() && client.CheckQMVDatabaseVersion(error, detail))
    return true;
  std::cerr << program << ": database: " << client.last_error() << error << std::endl;
  return false;
}
