#include "BatchServerWorker.h"

#include "BatchServerContext.h"
#include "BatchServerPass.h"
#include "PassClient.h"
#include "PassLoop.h"
#include "varn_webclientapp.h"

#include <common/FileUtils.h>
#include <core/batch/BatchLock.h>
#include <core/batch/LeftoverTemporaries.h>
#include <core/batch/qmk_batch.h>
#include <core/log/CNFLogAv.h>
#include <platform/ServiceNotifier.h>
#include <webui/WServer.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

void Print(const std::string& text) { std::cout << text << std::flush; }

std::string DocrootFolder(const std::string& program_folder) {
  const std::string beside = program_folder + "docroot";
  return FolderExists(beside) ? beside : std::string(VARN_BUILD_DOCROOT);
}

// The status pages ask for no sign-in: they listen on this machine only unless
// VARN_STATUS_ADDRESS names another address to listen on ("0.0.0.0": every interface).
std::string StatusAddress() {
  const char* address = std::getenv("VARN_STATUS_ADDRESS");
  return address && *address ? address : "127.0.0.1";
}

}  // namespace

std::vector<std::string> BatchServerWorker::ServerArguments() const {
  return {context_.program_folder + context_.profile.build_name,
          "--http-address=" + StatusAddress(),
          "--http-port=" + std::to_string(context_.options.port),
          "--deploy-path=/",
          "--docroot=" + context_.docroot,
          "--config=" + context_.program_folder + kConfigFileName};
}

int BatchServerWorker::ServiceWorkerThread() {
  CNFLogAv log(context_.profile.build_name, "");
  std::cerr << "ServiceWorkerThread: Entry" << std::endl;
  const std::string mode = context_.options.run_as_service ? "Service" : "Executable";
  Print("Starting service " + context_.service_name + " as " + mode +
        (context_.profile.newline_after_start ? "\n" : ""));
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, context_.service_name + ":running as " + mode);
  context_.client.set_SERVICE_NAME(context_.service_name);
  context_.docroot = DocrootFolder(context_.program_folder);

  int result = 0;
  try {
    const std::vector<std::string> arguments = ServerArguments();
    for (const std::string& argument : arguments) Print(argument + "\n");
    webui::WServer server(arguments.front(), std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    server.addEntryPoint(webui::EntryPointType::Application, [this](const webui::WEnvironment& environment) {
      return std::make_unique<varn_webclientapp>(environment, context_);
    });
    result = Serve(server);
  } catch (const webui::WServer::Exception& error) {
    std::cerr << error.what() << std::endl;
    log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
               context_.service_name + ":WServer::Exception: " + error.what());
    result = 1;
  } catch (const std::exception& error) {
    std::cerr << "exception: " << error.what() << std::endl;
    log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, context_.service_name + ":std::exception: " + error.what());
    result = 1;
  }
  context_.Show("ServiceWorkerThread: Exit");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, context_.service_name + ": ServiceWorkerThread: Exit");
  return result;
}

int BatchServerWorker::Serve(webui::WServer& server) {
  if (!server.start()) return 1;
  const std::string listening = "Listening on port " + std::to_string(server.httpPort());
  Print(listening + "\n");
  if (context_.options.run_as_service) platform::ServiceNotifier::Status(listening);
  // A database that cannot be reached yet (still starting, a wrong address fixed later) is
  // tried again until it answers or the server is told to stop.
  while (!ReadyCore()) {
    if (context_.stop_event.WaitFor(kDatabaseRetry)) {
      server.stop();
      return context_.exit_code;  // stopped as asked
    }
  }
  RunLoop();
  server.stop();
  return context_.exit_code;
}

// False, with the reason on the console and in the trace, when the station's database cannot
// be reached or does not fit this program.
bool BatchServerWorker::ReadyCore() {
  varn_client& client = context_.client;
  client.set_SERVICE_NAME(context_.profile.build_name);
  client.set_PROGRAM_NAME(context_.profile.build_name);
  client.LoadConfigFile("", 1);
  if (context_.profile.kind == BatchServerKind::Processing) client.SetCurProcessName("Varn_proc_server");
  std::string error;
  std::string detail;
  if (!client.IsQMVConnected() || !client.CheckQMVDatabaseVersion(error, detail)) {
    const std::string reason = client.last_error() + client.config_error() + error;
    context_.Show(kDatabaseError);
    Print(std::string("\t") + (reason.empty() ? "(no reason given)" : reason) + "\n\tTrying again in " +
          std::to_string(kDatabaseRetry.count() / 1000) + " seconds\n");
    CNFLogAv(context_.profile.build_name, "ServiceWorkerThread")
        .syslog(__FILE__, __LINE__, CNFLogAv::kInformation, std::string(kDatabaseError) + ":" + reason);
    return false;
  }
  context_.system_user.set_system_user(client);
  ReleaseLeftovers();
  return true;
}

// A run of this program that was killed could neither check its batches in nor end its
// claims: this run gives them back (under the pass's program name, which they carry), so
// that the batches are listed and opened again.
void BatchServerWorker::ReleaseLeftovers() {
  PassClient pass(context_);
  pass.LoadConfiguration();
  if (!pass.Connect()) return;
  try {
    // Their temporary files go first: afterwards nothing tells which batches the run held.
    const int temporaries = RemoveLeftoverTemporaries(pass.client());
    if (temporaries > 0) context_.Show("Removed " + std::to_string(temporaries) + " temporary files of an earlier run");
    const int check_outs = BatchLock::ReleaseLeftovers(pass.client());
    const int claims = qmk_batch::release_leftover_claims(pass.client());
    if (check_outs + claims > 0)
      context_.Show("Released " + std::to_string(check_outs) + " check-outs and " + std::to_string(claims) +
                    " claims of an earlier run");
  } catch (const std::exception& e) {
    context_.Show(std::string("The check-outs of earlier runs stay: ") + e.what());
  }
}

void BatchServerWorker::RunLoop() {
  std::unique_ptr<BatchServerPass> pass = BatchServerPass::Create(context_);
  PassLoop loop(context_.profile.initial_pass_counter, context_.turn, context_.stop_event);
  loop.Run([&pass] { pass->RunPass(); }, Print);
}
