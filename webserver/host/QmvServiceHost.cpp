/*
 * Runs the process from its command line to its exit code. Main reads the arguments into the
 * shared state, then ServiceMain runs the worker on its own thread, waits for it and returns its
 * result. In service mode a watcher turns stop signals into a stop control for control_, which was
 * given the state's stop event; in console mode the signals are unblocked instead.
 */
#include "QmvServiceHost.h"

#include "QmvCommandLine.h"
#include "QmvServiceWorker.h"

#include <core/log/CNFLogAv.h>
#include <platform/StopSignalWatcher.h>

#include <iostream>
#include <memory>
#include <thread>

namespace {

void Debug(const std::string& part, const std::string& text) { OutputDebugString("Varnex QMV Server: " + part + text); }

void Print(const std::string& text) { std::cout << text << std::flush; }

}  // namespace

QmvServiceHost::QmvServiceHost(QmvHostState& state)
    : state_(state), control_(state.stop_event, [](const std::string& text) { Debug("", text); }) {}

int QmvServiceHost::Main(const std::vector<std::string>& argv) {
  // Before any thread starts, so only the service's watcher (or, in console mode, the
  // threads started after Main unblocks them) ever takes these signals.
  platform::StopSignalWatcher::BlockStopSignals();
  Debug("Main: ", "Entry");
  CNFLogAv log(std::string(qmv_defaults::kTraceModule), "");
  // Borrows log, so it must not be used after Main returns.
  const auto trace = [&log](const std::string& text) { log.syslog("varn_qmv", 0, CNFLogAv::kInformation, text); };
  QmvCommandLine::Read(argv, state_, trace, Print);

  const std::string command_line = QmvCommandLine::Joined(argv);
  if (state_.run_as_service) {
    trace("Starting as service: " + command_line);
  } else {
    trace("Starting as exe: " + command_line);
    // Possible only after Read has settled the mode, and needed before ServiceMain starts the
    // worker, because a new thread inherits the signal mask.
    platform::StopSignalWatcher::UnblockStopSignals();
  }
  const int result = ServiceMain();
  Debug("Main: ", "Exit");
  return result;
}

int QmvServiceHost::ServiceMain() {
  Debug("ServiceMain: ", "Entry");
  // Reset before the watcher exists, so that a stop signal arriving during start-up is not wiped
  // out.
  state_.stop_event.Reset();
  std::unique_ptr<platform::StopSignalWatcher> control;
  if (state_.run_as_service) {
    // The signal number is ignored: whichever one the watcher reports becomes the same stop
    // control.
    control = std::make_unique<platform::StopSignalWatcher>(
        [this](int) { ServiceCtrlHandler(platform::ServiceControl::kControlStop); });
    control_.ReportStatus(platform::ServiceControl::kStartPending);
    Debug("ServiceMain: ", "Performing Service Start Operations");
    control_.ReportStatus(platform::ServiceControl::kRunning);
  }

  QmvServiceWorker worker(state_, Print);
  int result = 0;
  // The thread writes result by reference. It is read only after join, so it needs no lock, and
  // worker outlives the thread.
  std::thread thread([&] { result = worker.ServiceWorkerThread(); });
  Debug("ServiceMain: ", "Waiting for Worker Thread to complete");
  thread.join();
  Debug("ServiceMain: ", "Worker Thread Stop Event signaled");
  Debug("ServiceMain: ", "Performing Cleanup Operations");

  if (state_.run_as_service) {
    // The watcher is destroyed before the final status is reported, the reverse of the start
    // order.
    control.reset();
    control_.ReportStatus(platform::ServiceControl::kStopped);
  }
  Debug("ServiceMain: ", "Exit");
  return result;
}

void QmvServiceHost::ServiceCtrlHandler(int control) { control_.ServiceCtrlHandler(control); }
