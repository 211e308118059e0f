// The batch server that exports and archives the processed batches: a systemd service, or a console
// program with "runasexe".

#include <batchservers/BatchServerHost.h>

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
  BatchServerHost host(BatchServerKind::Output);
  return host.Main(std::vector<std::string>(argv, argv + argc));
}
