#pragma once
// Who takes rows of the shared tables in this process (check-outs, claims, live sessions):
// the host's name, the client's program name and this run ("process id:start time", which
// tells a live process from a gone one that had the same id); and the earlier runs of the
// same host and program that a table records whose process is gone.

#include <string>
#include <vector>

class varn_client;

struct ProgramRun {
  std::string host, program, run_id;

  static ProgramRun This(const varn_client& client);
  // The run identity of the process `pid` on this host; empty when there is none.
  static std::string Of(int pid);
  // True while the run of `run_id` is a process on this host.
  static bool IsLive(const std::string& run_id);
  // Where a table records runs: its host, program and run columns (the code's own names).
  struct Columns {
    const char* table;
    const char* host;
    const char* program;
    const char* run;
  };
  // The earlier runs of `run`'s host and program recorded in the table whose process is gone.
  static std::vector<std::string> GoneRuns(varn_client& client, const ProgramRun& run, const Columns& columns);
};
