// The batch server that reads (OCR) and processes the created batches: a systemd service, or a console
// program with "runasexe".

#include <batchservers/BatchServerHost.h>

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
  BatchServerHost host(BatchServerKind::Processing);
  return host.Main(std::vector<std::string>(argv, argv + argc));
}
