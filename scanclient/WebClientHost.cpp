#include "WebClientHost.h"

#include "ClientDesktop.h"
#include "ClientState.h"
#include "SaneLibrary.h"
#include "qlr_read_image.h"
#include "qlr_scanner.h"
#include "qlr_session.h"
#include "qlr_welcome.h"
#include "varn_webclientapp.h"

#include <common/FileUtils.h>
#include <webui/WServer.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

namespace {

constexpr auto kLoopStep = std::chrono::milliseconds(50);
constexpr auto kIdleStep = std::chrono::milliseconds(100);
// Long enough for a scanner that warms its lamp up before it stops.
constexpr auto kScannerEndWait = std::chrono::seconds(30);
// The exit code when the program ends without its running scanner action.
constexpr int kEndedWithoutScanner = 2;
// Unloading the drivers takes a moment; one that never returns must not keep the program.
constexpr auto kLibraryEndWait = std::chrono::seconds(5);

// SIGTERM and SIGINT, blocked in every thread from the start, so that no handler a scanner
// backend installs takes them: the main loop alone waits for them.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

// Waits for the exit flag, set by the tray's Exit or by the first SIGTERM or SIGINT; with a
// desktop the main loop runs meanwhile (tray menu, dialogs).
void RunUntilExit(ClientState& state, ClientDesktop* desktop) {
  const sigset_t signals = StopSignals();
  const timespec step{0, std::chrono::nanoseconds(kLoopStep).count()};
  while (!state.exitFlag) {
    if (desktop) desktop->Pump();
    if (sigtimedwait(&signals, nullptr, &step) > 0) state.exitFlag = true;
  }
}

bool StopSignalPending() {
  const sigset_t signals = StopSignals();
  const timespec now{0, 0};
  return sigtimedwait(&signals, nullptr, &now) > 0;
}

// Lets the running scan or settings dialog finish (it stops at the exit flag); the dialogs
// need the main loop meanwhile. False when it has not finished within the time, or a second
// SIGTERM or SIGINT came: a scanner driver that never returns must not keep the program.
bool WaitForScannerIdle(ClientState& state, ClientDesktop* desktop) {
  const auto until = std::chrono::steady_clock::now() + kScannerEndWait;
  while (!state.idle.WaitIdle(kIdleStep)) {
    if (desktop) desktop->Pump();
    if (StopSignalPending() || std::chrono::steady_clock::now() > until) return false;
  }
  return true;
}

// The exit code the library's end leaves with when it does not return.
volatile sig_atomic_t gExitCode = 0;

void EndWithoutLibrary(int) {
  static const char kMessage[] = "the scanner driver did not unload; the program ends without it\n";
  (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(gExitCode);
}

// Ends the scanner library, or the program after a time without it. A driver that cancels
// its reader thread asynchronously can leave the dynamic loader's lock taken, and then
// unloading it never returns; neither would creating a thread or exit()'s handlers, so the
// timer is an alarm whose handler only writes and ends. Everything is saved by then.
void EndScannerLibrary(int exitCode) {
  gExitCode = exitCode;
  std::signal(SIGALRM, EndWithoutLibrary);
  alarm(static_cast<unsigned>(kLibraryEndWait.count()));
  SaneLibrary::Shutdown();
  alarm(0);
}

}  // namespace

int WebClientHost::ParentPort(int argc, char** argv) {
  const std::string prefix = "--parent-port=";
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.rfind(prefix, 0) == 0) return std::atoi(argument.c_str() + prefix.size());
  }
  return 0;
}

std::vector<std::string> WebClientHost::ServerArguments(const std::string& programFolder, int parentPort) {
  std::vector<std::string> arguments = {programFolder + "Varn_webclient", "--http-address=127.0.0.1"};
  if (parentPort > 0) {
    // The kit only records the parent port; it listens on the HTTP port.
    arguments.push_back("--parent-port=" + std::to_string(parentPort));
    arguments.push_back("--http-port=" + std::to_string(parentPort));
  } else {
    arguments.push_back("--http-port=" + std::to_string(kDefaultPort));
  }
  arguments.push_back("--deploy-path=/");
  // A folder that holds nothing: the endpoint serves no files.
  arguments.push_back("--docroot=" + programFolder + "webclient_docroot");
  return arguments;
}

int WebClientHost::Run(int argc, char** argv) {
  // Before any thread starts, so that every thread inherits the blocked signals.
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::unique_ptr<ClientDesktop> desktop = ClientDesktop::Open(argc, argv);
  HeadlessScannerDialog headless;
  ClientState state;
  state.config = ClientConfig::Load();
  state.dialog = desktop ? static_cast<ScannerDialog*>(desktop.get()) : &headless;
  if (!desktop) std::cout << "No desktop: running without a tray icon" << std::endl;

  const int parentPort = ParentPort(argc, argv);
  std::vector<std::string> arguments = ServerArguments(GetModuleFolder(nullptr), parentPort);
  for (const std::string& argument : arguments) std::cout << argument << "\n";
  std::cout << std::flush;

  int exitCode = 0;
  qlr_read_image image;
  qlr_welcome welcome;
  qlr_session sessions(state);
  qlr_scanner scanner(sessions);
  try {
    webui::WServer server(arguments.front(), std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    server.addResource(&image, "/imgread");
    server.addResource(&welcome, "/qlr_version");
    server.addResource(&sessions, "/qlr_session");
    server.addResource(&scanner, "/qlr_scanner");
    std::cerr << "\n\n -- Starting local varn web client'\n\n" << std::flush;
    server.addEntryPoint(webui::EntryPointType::Application, [](const webui::WEnvironment& environment) {
      return std::make_unique<varn_webclientapp>(environment);
    });
    if (server.start()) {
      if (desktop && parentPort <= 0) desktop->ShowTrayIcon(state.exitFlag);
      RunUntilExit(state, desktop.get());
      if (!WaitForScannerIdle(state, desktop.get())) {
        // Nothing can be stopped in order while that action runs; the queued page files stay.
        state.Log("a scanner action did not end; the program ends without it", true);
        std::_Exit(kEndedWithoutScanner);
      }
      std::cout << "\r\nClosing child process\r\n" << std::flush;
      server.stop();
      if (desktop) desktop->RemoveTrayIcon();
    }
  } catch (const webui::WServer::Exception& error) {
    std::cerr << error.what() << std::endl;
    exitCode = 1;
  } catch (const std::exception& error) {
    std::cerr << "exception: " << error.what() << std::endl;
    exitCode = 1;
  }
  sessions.CloseAll();
  std::cout << std::flush;
  EndScannerLibrary(exitCode);
  return exitCode;
}
