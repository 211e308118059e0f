// The batch server that reads (OCR) and processes the created batches: a systemd service, or a console
// program with "runasexe".

#include <batchservers/BatchServerHost.h>
#include <platform/ProcessEnvironment.h>

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
  // Tesseract's OpenMP reads its thread limit when it loads: one OpenMP thread per reader, so
  // that a reader per active core keeps every core busy without oversubscribing them.
  platform::RestartWithEnvironment("OMP_THREAD_LIMIT", "1", argv);
  BatchServerHost host(BatchServerKind::Processing);
  return host.Main(std::vector<std::string>(argv, argv + argc));
}
