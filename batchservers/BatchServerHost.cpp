#include "BatchServerHost.h"

#include "BatchServerWorker.h"

#include <common/CFileVersionInfo.h>
#include <common/FileUtils.h>
#include <common/VarnFolders.h>
#include <core/log/CNFLogAv.h>
#include <core/log/TraceLog.h>
#include <platform/InstanceLock.h>
#include <platform/StopSignalWatcher.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

namespace {

// Debug strings go to standard error.
void Debug(const std::string& text) { std::cerr << text << std::endl; }

void Print(const std::string& text) { std::cout << text << std::flush; }

}  // namespace

BatchServerHost::BatchServerHost(BatchServerKind kind)
    : context_(ProfileOf(kind)), control_(context_.stop_event, Debug) {}

// Read once here and passed down with the context.
void BatchServerHost::ReadSettings() {
  if (const char* turn = std::getenv("VARN_BATCH_TURN_MS"))
    context_.turn = std::chrono::milliseconds(std::max(0, LeadingNumber(turn)));
  CFileVersionInfo version;
  if (version.CreateForModule()) context_.file_version = version.GetFileVersion();
  context_.program_folder = GetModuleFolder(nullptr);
  context_.service_name = context_.profile.build_name;
  TraceLog::Instance().SetDailyFolders(true);
  TraceLog::Instance().SetProgram(context_.profile.build_name);
}

int BatchServerHost::Main(const std::vector<std::string>& argv) {
  // Before any thread starts, so that only the service's watcher takes these signals.
  platform::StopSignalWatcher::BlockStopSignals();
  Debug("Main: Entry");
  ReadSettings();
  context_.options = BatchServerOptions::Read(argv, context_.profile, Print);
  CNFLogAv log(context_.profile.build_name, "");
  const std::string command_line = BatchServerOptions::CommandLine(argv);
  const std::string mode = context_.options.run_as_service ? "Starting as service: " : "Starting as exe: ";
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, mode + command_line);
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, "Service version: " + context_.file_version);

  // One copy per station: a second one would take the same batches and leftovers.
  std::string error;
  const std::string lock_path = GetDataFolder() + "/run/" + context_.profile.build_name + ".lock";
  std::optional<platform::InstanceLock> lock = platform::InstanceLock::Acquire(lock_path, error);
  if (!lock) {
    std::cerr << context_.profile.build_name << ": " << error << std::endl;
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "Main: " + error);
    return 1;
  }
  const int result = ServiceMain(argv);
  Debug("Main: Exit");
  return result;
}

int BatchServerHost::ServiceMain(const std::vector<std::string>& argv) {
  CNFLogAv log(context_.profile.build_name, "");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
             "ServiceMain:" + context_.service_name + ":" + BatchServerOptions::CommandLine(argv));
  Debug("ServiceMain: Entry");
  context_.options = BatchServerOptions::Read(argv, context_.profile, Print);
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, "ServiceMain:port:" + std::to_string(context_.options.port));
  if (context_.options.custom_dir)
    log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, "ServiceMain:customdir:" + *context_.options.custom_dir);
  // systemd passes a service no start arguments: the service keeps the program's name.
  context_.stop_event.Reset();

  // SIGTERM and SIGINT (Ctrl+C) are the stop control in both modes: the worker ends after its
  // current pass, as a service and as a console program alike.
  const bool service = context_.options.run_as_service;
  auto watcher = std::make_unique<platform::StopSignalWatcher>([this, service](int) {
    if (service) {
      control_.ServiceCtrlHandler(platform::ServiceControl::kControlStop);
    } else {
      Debug("ServiceMain: stop requested, ending after the current pass");
      context_.stop_event.Set();
    }
  });
  if (service) {
    control_.ReportStatus(platform::ServiceControl::kStartPending);
    Debug("ServiceMain: Performing Service Start Operations");
    control_.ReportStatus(platform::ServiceControl::kRunning);
  }

  BatchServerWorker worker(context_);
  int result = 0;
  std::thread thread([&] { result = worker.ServiceWorkerThread(); });
  Debug("ServiceMain: Waiting for Worker Thread to complete");
  thread.join();
  Debug("ServiceMain: Worker Thread Stop Event signaled");
  Debug("ServiceMain: Performing Cleanup Operations");
  if (context_.options.run_as_service) {
    if (control_.current_state() != platform::ServiceControl::kStopPending)
      control_.ReportStatus(platform::ServiceControl::kStopPending);
    control_.ReportStatus(platform::ServiceControl::kStopped);
  }
  watcher.reset();
  Debug("ServiceMain: Exit");
  // The input server gives a running import's last trace lines time to reach the disk.
  if (context_.profile.kind == BatchServerKind::Input) TraceLog::Instance().Flush();
  return result;
}
