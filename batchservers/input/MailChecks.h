#pragma once
// The mail-check table of the input server: when each active mail-import configuration of a
// job was last started, by job id and configuration name, so that one is checked again only
// when its interval has run out (0: on every pass). Lives as long as the process; only the
// worker thread touches it.

#include <chrono>
#include <map>
#include <set>
#include <string>

struct BatchServerContext;
class PassClient;

class MailChecks {
 public:
  // Runs every due active configuration of the job (MailImport).
  void CheckJob(BatchServerContext& context, PassClient& pass, const std::string& job_id, const std::string& job_name);

  // The seconds left before the configuration is due, or 0 when it is due now; a due
  // configuration's start is stored at once, so the interval runs from start to start.
  long long Due(const std::string& key, int interval, std::chrono::system_clock::time_point now);

 private:
  std::map<std::string, std::chrono::system_clock::time_point> started_;
  std::set<std::string> recovered_;  // jobs whose interrupted mail batches were closed
};
