// The web server: runs as a service under systemd, or as a console program with "runasexe".

#include <webserver/host/QmvHostState.h>
#include <webserver/host/QmvServiceHost.h>

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
  const std::vector<std::string> arguments(argv, argv + argc);
  QmvServiceHost host(HostState());
  return host.Main(arguments);
}
