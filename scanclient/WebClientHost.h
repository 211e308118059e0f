#pragma once
// The client's frame: start-up, the local server on 127.0.0.1 (port 9003, or the port of
// "--parent-port=N" without a tray icon), the four resources, the tray icon when there is a
// desktop, the main loop until Exit (or SIGTERM/SIGINT), and the orderly end: the running
// scanner action finishes, the server stops, every scan session closes.

#include <string>
#include <vector>

class WebClientHost {
 public:
  static constexpr int kDefaultPort = 9003;

  // The program's exit code: 0 after an orderly end, 1 when the server could not start.
  int Run(int argc, char** argv);

  // The port argument of the command line: the parent port in child mode, else none.
  static int ParentPort(int argc, char** argv);
  // The program path and the server arguments, in the order they are printed.
  static std::vector<std::string> ServerArguments(const std::string& programFolder, int parentPort);
};
