#pragma once
// The check-out of a batch between sessions and servers: one row in qmv_batch_locks per
// batch, keyed "job folder\batch folder", naming the owner (a client's lock id), the user,
// the server and the time. Taking it is one conditional INSERT, so of two clients asking at
// once exactly one gets it.

#include <optional>
#include <string>
#include <vector>

class varn_client;

class BatchLock {
 public:
  struct Holder {
    std::string owner, user_id, server, locked_at;
  };

  static std::string Key(const std::string& job_folder, const std::string& batch_folder);
  // True when the client now holds the lock (also when it held it already).
  static bool Take(varn_client& client, const std::string& key, const std::string& batch_id,
                   const std::string& server = "");
  static void Release(varn_client& client, const std::string& key);
  // Renews the time of the client's own lock and records the batch's id in it; false when
  // the client no longer holds it.
  static bool Touch(varn_client& client, const std::string& key, const std::string& batch_id);
  static std::optional<Holder> Find(varn_client& client, const std::string& key);

  // Who takes check-outs in this process: the host's name, the client's program name and
  // this run ("process id:start time", which tells a live process from a gone one).
  struct Run {
    std::string host, program, run_id;
  };
  static Run ThisRun(const varn_client& client);
  // The run identity of the process `pid` on this host; empty when there is none.
  static std::string RunOf(int pid);
  // True while the run of `run_id` is a process on this host.
  static bool IsLive(const std::string& run_id);
  // Where a table records runs: its host, program and run columns (the code's own names).
  struct RunColumns {
    const char* table;
    const char* host;
    const char* program;
    const char* run;
  };
  // The earlier runs of this host and program recorded in the table whose process is gone.
  static std::vector<std::string> GoneRuns(varn_client& client, const Run& run, const RunColumns& columns);
  // At the start of a program: releases the check-outs that its earlier runs on this host
  // left (a killed server), never those of another host, another program or a live run.
  // Returns how many were released.
  static int ReleaseLeftovers(varn_client& client);
};
