#pragma once
// Where the core keeps jobs, batches and scratch files. The station configuration fills it;
// until then every folder lies under the data folder.

#include <string>

struct CoreFolders {
  std::string jobs_root;     // one folder per job: <jobs_root>/<job folder>/
  std::string batches_root;  // one folder per job holding its batch folders
  std::string temp_folder;   // scratch files (zone crops)
};

// <data folder>/jobs, <data folder>/batches and <data folder>/temp.
CoreFolders DefaultCoreFolders();
