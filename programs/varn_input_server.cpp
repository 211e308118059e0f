// The batch server that imports batches from watched folders, mailboxes and job folders: a systemd service, or a
// console program with "runasexe".

#include <batchservers/BatchServerHost.h>

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
  BatchServerHost host(BatchServerKind::Input);
  return host.Main(std::vector<std::string>(argv, argv + argc));
}
