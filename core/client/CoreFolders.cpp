/*
 * Derives the four default core paths from one data folder.
 */
#include "CoreFolders.h"

#include <common/VarnFolders.h>

CoreFolders DefaultCoreFolders() {
  const std::string data = GetDataFolder();
  return {data + "/jobs", data + "/batches", data + "/temp", data + "/hotfolders"};
}
