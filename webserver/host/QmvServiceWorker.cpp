/*
 * Runs one server lifetime on the calling thread: it completes the shared argument list, prepares
 * the core, constructs the web server, attaches two resources and the application entry point,
 * then blocks in Run until shutdown. QmvHostState carries data between the steps, so their order
 * matters. ServerArguments sets the HTTPS port that the application factory receives, and
 * ReadCustomDirectory sets the folder that InitCore and LinkSessions read. A standard exception
 * after the core is initialised becomes exit code 1, and the same shutdown sequence follows a
 * normal run and a caught failure.
 */
#include "QmvServiceWorker.h"

#include "QmvApplicationFactory.h"
#include "QmvCommandLine.h"
#include "QmvDefaults.h"
#include "QmvRegisterScreens.h"
#include "QmvServerArguments.h"
#include "qlr_icon_service.h"

#include <common/CCmdLineParser.h>
#include <common/FileUtils.h>
#include <common/ScanPeerSettings.h>
#include <common/VarnFolders.h>
#include <core/batch/BatchLock.h>
#include <core/client/_varn_core_init.h>
#include <core/client/varn_client.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmk_sessman.h>
#include <platform/ServiceNotifier.h>
#include <webserver/capture/qlr_filereception_service.h>
#include <webserver/capture/qlr_scan_sessions.h>
#include <webserver/session/qmk_host_services.h>
#include <webui/LocalRequest.h>
#include <webui/WServer.h>

#include <iostream>
#include <memory>

namespace {

constexpr const char* kDebugPrefix = "Varnex QMV Server: ServiceWorkerThread: ";
const std::string kStars(78, '*');

std::string TraceModule() { return std::string(qmv_defaults::kTraceModule); }

}  // namespace

QmvServiceWorker::QmvServiceWorker(QmvHostState& state, Sink print) : state_(state), print_(std::move(print)) {}

// The name is appended without a separator, so program_folder must end in one: "/opt/varn/" gives
// "/opt/varn/docroot". The fallback path is fixed at compile time and is returned without a check
// that it exists.
std::string QmvServiceWorker::DocrootFolder(const std::string& program_folder) {
  const std::string beside = program_folder + "docroot";
  if (FolderExists(beside)) return beside;
  return VARN_BUILD_DOCROOT;
}

int QmvServiceWorker::ServiceWorkerThread() {
  CNFLogAv log(TraceModule(), "");
  OutputDebugString(std::string(kDebugPrefix) + "Entry");
  const std::string mode = state_.run_as_service ? "Service" : "Executable";
  print_("Starting service " + state_.service_name + " as " + mode + "\n");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, state_.service_name + ":running as " + mode);

  // The copy is taken before Complete edits the list in place. Complete blanks some switches and
  // rewrites "-customdir:X" as "--customdir:X", while ReadCustomDirectory has to parse what the
  // caller really typed.
  const std::vector<std::string> original_arguments = state_.arguments;
  state_.program_folder = GetModuleFolder(nullptr);
  QmvServerArguments::Complete(state_.arguments, state_.http_port, state_.child, state_.program_folder,
                               DocrootFolder(state_.program_folder), print_);
  _varn_core_init::initvarncore();

  int result = 0;
  // The core is declared before the server and the resources, so it is destroyed after them. The
  // pointers live outside the try block because the shutdown code below needs them after an
  // exception too.
  varn_client core;
  std::unique_ptr<webui::WServer> server;
  std::unique_ptr<qlr_icon_service> icons;
  std::unique_ptr<qlr_filereception_service> uploads;
  try {
    const std::vector<std::string> arguments = ServerArguments();
    print_("Starting WServer\r\n");
    // The first element is the program path and the rest are the server's options, so the vector
    // must not be empty here.
    server = std::make_unique<webui::WServer>(arguments.front(),
                                              std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    // The pointer is published before LinkSessions installs stop_server, which reaches the server
    // through the shared state and not through this local variable.
    state_.SetRunningServer(server.get());
    ReadCustomDirectory(original_arguments);
    InitCore(core);
    LinkSessions();
    QmvRegisterScreens();

    qlr_scan_sessions::SetUploadFolder(GetDataFolder() + "/" + std::string(qmv_defaults::kScanUploadFolder));
    // The upload limit comes from the server's own configuration, so this service can't be created
    // before the server object exists.
    uploads =
        std::make_unique<qlr_filereception_service>(ScanPeerSettings::Load(), server->configuration().maxRequestSize);
    // The server is given a raw pointer and the unique_ptr keeps the ownership. The resource
    // therefore has to stay alive until the server has stopped.
    server->addResource(uploads.get(), "/vlr_uploadsvc");
    icons = std::make_unique<qlr_icon_service>(server->docRoot() + "/qmv");
    server->addResource(icons.get(), "/vlr_geticon");
    // The entry point's lambda holds a reference to this local factory, so Run has to block inside
    // the same scope while sessions can still be created. The HTTPS port was stored by
    // ServerArguments above.
    const QmvApplicationFactory factory(state_.https_port);
    server->addEntryPoint(
        webui::EntryPointType::Application,
        [&factory](const webui::WEnvironment& environment) { return factory.createApplication(environment); }, "",
        "/qmv/icons_o/16x16/clock.png");
    if (server->start()) Run(*server);
  } catch (const QmvServerArguments::TooLong& error) {
    // ServerVector throws this before the server is constructed, so the shutdown code below finds
    // a null server and null resources.
    LogEvent(std::string("refusing to start: ") + error.what());
    std::cerr << "varn_qmv: refusing to start: " << error.what() << std::endl;
    result = 1;
  } catch (const webui::WServer::Exception& error) {
    LogEvent(std::string(":WServer::Exception: ") + error.what());
    std::cerr << error.what() << std::endl;
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, state_.service_name + ":WServer::Exception: " + error.what());
    result = 1;
  } catch (const std::exception& error) {
    LogEvent(std::string(":std::Exception: ") + error.what());
    std::cerr << "exception: " << error.what() << std::endl;
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, state_.service_name + ":std::exception: " + error.what());
    result = 1;
  }

  // The resources go first, then the server, which no reader may use any more.
  if (server && server->isRunning()) server->stop();
  uploads.reset();
  icons.reset();
  state_.SetRunningServer(nullptr);
  server.reset();
  print_("quit Now!\r\n");
  return result;
}

// The HTTPS step comes first because it may append a cipher list, which ServerVector must then
// copy and count against its limits. With "--https-port=443" the stored port is 443, and without
// that option it is -1. TooLong passes through to ServiceWorkerThread.
std::vector<std::string> QmvServiceWorker::ServerArguments() {
  state_.https_port = QmvServerArguments::AddHttpsOptions(state_.arguments, state_.child, print_);
  return QmvServerArguments::ServerVector(state_.arguments, print_);
}

// The early return protects begin() + 1, which is not valid on an empty vector. When the option is
// absent, custom_dir keeps the value it already had.
void QmvServiceWorker::ReadCustomDirectory(const std::vector<std::string>& original_arguments) {
  if (original_arguments.empty()) return;
  const CCmdLineParser parser(std::vector<std::string>(original_arguments.begin() + 1, original_arguments.end()));
  const std::string* customdir = parser.GetValue("customdir");
  if (!customdir) return;
  print_("\r\nSTARTING ON CUSTOM DIRECTORY: " + *customdir + "\r\n");
  state_.custom_dir = *customdir;
  // The server still starts; the station configuration then reports what is missing.
  if (!FolderExists(*customdir)) LogEvent("customdir is not valid: " + *customdir);
}

// A configuration that fails to load is reported and the start goes on, so the translation table
// and the database check still get their turn. The custom directory must be in the state by now,
// since the configuration is looked up with it.
void QmvServiceWorker::InitCore(varn_client& core) {
  core.set_SERVICE_NAME(state_.service_name);
  core.set_PROGRAM_NAME(TraceModule());
  if (!core.LoadConfigFile(state_.custom_dir, 0)) std::cerr << "varn_qmv: " << core.config_error() << std::endl;
  core.LoadTranslationTable("QMV", "spanish");
  CheckDatabase(core);
}

// The schema and the first start once, before any session: the first administrator's
// generated password reaches the console at start-up, not on a first page view.
void QmvServiceWorker::CheckDatabase(varn_client& core) {
  // Both failures return before ReleaseLeftCheckOuts, so its changes are made on a connected
  // database that has passed the version check. Neither failure stops the server from starting.
  if (!core.IsQMVConnected()) {
    std::cerr << "varn_qmv: " << core.last_error() << std::endl;
    return;
  }
  std::string error;
  std::string detail;
  if (!core.CheckQMVDatabaseVersion(error, detail, 0, nullptr)) {
    std::cerr << "varn_qmv: " << error << std::endl;
    return;
  }
  ReleaseLeftCheckOuts(core);
}

// A run of this program that was killed could not check its batches in nor remove its
// sessions' rows: this run does it, so that the operators can open the batches again and
// nobody is shown, or asked for a batch by, a session that is gone.
void QmvServiceWorker::ReleaseLeftCheckOuts(varn_client& core) {
  // The two clean-ups have separate try blocks, so a failure to release the check-outs still lets
  // the session rows be removed. Catching here also keeps such a failure from reaching
  // ServiceWorkerThread, where it would end the start with code 1.
  try {
    const int released = BatchLock::ReleaseLeftovers(core);
    if (released > 0) LogEvent("released " + std::to_string(released) + " check-outs of an earlier run");
  } catch (const std::exception& e) {
    std::cerr << "varn_qmv: the check-outs of earlier runs stay: " << e.what() << std::endl;
  }
  try {
    const int removed = qmk_sessman(core).delete_sessions_of_gone_runs();
    if (removed > 0) LogEvent("removed " + std::to_string(removed) + " session rows of an earlier run");
  } catch (const std::exception& e) {
    std::cerr << "varn_qmv: the session rows of earlier runs stay: " << e.what() << std::endl;
  }
}

// What the sessions need of the host: the custom directory, the settings from the environment
// (read here, once), the local-request test and the server stop that "/closeserver" and the
// self-test use.
void QmvServiceWorker::LinkSessions() {
  qmk_host_services& services = qmk_host();
  services.custom_dir = state_.custom_dir;
  services.settings = qmk_server_settings::FromEnvironment();
  services.is_local_request = [](const webui::WEnvironment& environment) {
    return webui::LocalRequest::IsLocalMachine(environment);
  };
  // From one of the server's own threads stop() returns at once.
  services.stop_server = [this] { state_.WithRunningServer([](webui::WServer& server) { server.stop(); }); };
  // This callback and stop_server capture the worker by pointer, so the worker must outlive any
  // session that can still call them. Setting the flag stops nothing by itself: ServiceLoop sees
  // it at its next turn and then stops the server.
  services.request_quit = [this] { state_.quit = true; };
}

void QmvServiceWorker::Run(webui::WServer& server) {
  // A negative HTTP port means there is no HTTP listener, and the HTTPS port is reported instead.
  // With an HTTP port of -1 and an HTTPS port of 443 the line names scheme https and port 443.
  const int port = server.httpPort() >= 0 ? server.httpPort() : server.httpsPort();
  const std::string scheme = server.httpPort() >= 0 ? "http" : "https";
  print_("Listening on port " + std::to_string(port) + ": " + scheme + "://localhost:" + std::to_string(port) + "/\n");
  if (state_.run_as_service) platform::ServiceNotifier::Status("Listening on port " + std::to_string(port));
  // The child test comes first, so a child waits for the shutdown below even if the service flag
  // were set as well.
  if (state_.child) {
    print_("WServer::bRunAsChildSv is true\r\n");
    print_("WServer::bRunAsService is false\r\n");
  } else if (!state_.run_as_service) {
    print_("WServer::bRunAsService is false\r\n");
  } else {
    print_("WServer::bRunAsChildSv is false\r\n");
    print_("WServer::bRunAsService is true\r\n");
    ServiceLoop(server);
    return;
  }
  // This path leaves the stop to ServiceWorkerThread, which calls stop() if the server is still
  // running. ServiceLoop makes that call itself before it returns.
  webui::WServer::waitForShutdown();
  print_("WServer::waitForShutdown finish\r\n");
}

void QmvServiceWorker::ServiceLoop(webui::WServer& server) {
  // The stop event is looked at every 10 ms, the quit flag as often.
  while (!state_.quit && !state_.stop_event.WaitFor(std::chrono::milliseconds(10))) {
  }
  print_(kStars + "\r\n");
  print_("server.stop()\r\n");
  print_(kStars + "\r\n");
  // A session may already have stopped the server through stop_server, so the state is asked
  // first.
  if (server.isRunning()) server.stop();
}

// A client of its own is made for each event, so logging does not depend on the core of
// ServiceWorkerThread. ReadCustomDirectory needs this, because it can log before InitCore has run.
void QmvServiceWorker::LogEvent(const std::string& text) {
  varn_client client;
  client.set_SERVICE_NAME(state_.service_name);
  client.log_to_windows_event(1, text);
}
