#pragma once
// A station of a core benchmark in a temporary folder: its SQLite database, its jobs,
// batches and scratch folders, and the job "Bench".

#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>

#include <cstdio>
#include <filesystem>
#include <string>

// Connects the client to the station in `folder` and makes the job "Bench"; false (the
// reason printed) when the database cannot be readied.
inline bool OpenBenchStation(varn_client& client, const std::filesystem::path& folder) {
  client.setup_options().data_folder = folder.string();
  client.setup_options().admin_password = "bench-admin-password";
  client.folders() = {(folder / "jobs").string(), (folder / "batches").string(), (folder / "temp").string(),
                      (folder / "hotfolders").string()};
  DbSettings settings;
  settings.sqlite_path = (folder / "varn.db").string();
  std::string error, detail;
  if (!client.ConnectQMVDatabase(settings) || !client.CheckQMVDatabaseVersion(error, detail)) {
    std::printf("no database: %s%s\n", client.last_error().c_str(), error.c_str());
    return false;
  }
  C_Varnex_Job job(client, 0);
  job.basedir = "Bench";
  job.Save(0);
  return true;
}
