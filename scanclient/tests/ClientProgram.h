#pragma once
// Varn_webclient as a program for the tests: headless (DISPLAY and WAYLAND_DISPLAY removed
// from its environment), with SANE's test backend, settings, temporary, data and log folders
// of the test's own, on the port given (a free one, as "--parent-port=", unless told
// otherwise).

#include "SaneTestScanner.h"
#include "TestHttpClient.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <tests/support/ChildProcess.h>
#include <tests/support/TempFolder.h>

// A port no one listens on just now.
inline int FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

class ClientProgram {
 public:
  // port 0: a free port through "--parent-port="; -1: no port argument (the default 9003).
  // saneConfig: a SANE configuration folder of the test's own (SaneTestScanner::WriteConfigDir).
  ClientProgram(const TempFolder& folder, const SaneTestScanner& scanner, int port = 0,
                const std::string& outputName = "client.txt", const std::string& saneConfig = "")
      : port_(port == 0 ? FreeLoopbackPort() : port),
        program_(
            VARN_WEBCLIENT_PROGRAM,
            port_ > 0 ? std::vector<std::string>{"--parent-port=" + std::to_string(port_)} : std::vector<std::string>{},
            {"DISPLAY", "WAYLAND_DISPLAY",
             "SANE_CONFIG_DIR=" + (saneConfig.empty() ? SaneTestScanner::ConfigDir() : saneConfig),
             "VARN_USER_SETTINGS=" + scanner.SettingsPath(), "VARN_MACHINE_SETTINGS=" + folder.Path() + "/machine.ini",
             "TMPDIR=" + folder.Path(), "VARN_LOG_DIR=" + folder.Path() + "/log",
             "VARN_DATA_DIR=" + folder.Path() + "/data", "VARN_UPLOAD_RETRY_MS=20"},
            folder.Path() + "/" + outputName) {
    if (port_ < 0) port_ = 9003;
  }

  // True once the endpoint answers.
  bool WaitUntilServing() {
    if (program_.WaitForOutput("Starting local varn web client").empty()) return false;
    for (int i = 0; i < 500; ++i) {
      if (webui::test::get(Url("/qlr_version")).status == 200) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Where the client keeps the pages the web server did not store.
  static std::string UnsentFolder(const TempFolder& folder) { return folder.Path() + "/data/varn_webclient/unsent"; }
  std::string Url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
  }
  int Port() const { return port_; }
  ChildProgram& program() { return program_; }

 private:
  int port_;
  ChildProgram program_;
};
