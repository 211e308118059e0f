#pragma once
// Where the core keeps jobs, batches and scratch files. The station configuration fills it;
// until then every folder lies under the data folder.

#include <string>

struct CoreFolders {
  std::string jobs_root;        // one folder per job: <jobs_root>/<job folder>/
  std::string batches_root;     // one folder per job holding its batch folders
  std::string temp_folder;      // scratch files (zone crops)
  std::string hotfolder_tasks;  // the station's hot-folder task files (Chotfolder_task)
};

// <data folder>/jobs, <data folder>/batches, <data folder>/temp and <data folder>/hotfolders.
CoreFolders DefaultCoreFolders();
