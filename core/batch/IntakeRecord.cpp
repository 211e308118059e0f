/*
 * Keeps the list of imported files as text in one batch property: AddIntakeRecord appends a line,
 * ReadIntakeRecord turns the lines back into sources, and ClearIntakeRecord erases them. Each
 * source carries the size and time that Of read from the disk, which StillInPlace reads again to
 * compare. Nothing here saves the batch; that is left to the caller.
 */
#include "IntakeRecord.h"

#include "C_Varnex_Batch.h"

#include <sys/stat.h>

#include <sstream>

namespace {

constexpr const char* kProperty = "intake_files";

}  // namespace

IntakeSource IntakeSource::Of(const std::string& path) {
  IntakeSource source;
  source.path = path;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    source.size = info.st_size;
    source.mtime_ns = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  }
  return source;
}

bool IntakeSource::StillInPlace() const {
  const IntakeSource now = Of(path);
  // A file that cannot be read has size -1, which would otherwise equal a record made of a file
  // already missing.
  return now.size >= 0 && now.size == size && now.mtime_ns == mtime_ns;
}

// One line per file: size, modification time and path, separated by tabs.
void AddIntakeRecord(C_Varnex_Batch& batch, const IntakeSource& source) {
  batch.properties()[kProperty] +=
      std::to_string(source.size) + "\t" + std::to_string(source.mtime_ns) + "\t" + source.path + "\n";
}

void ClearIntakeRecord(C_Varnex_Batch& batch) {
  // The module's keys go too, since IsInputModuleIntake judges by the presence of "intake_module"
  // alone.
  for (const char* key : {kProperty, "intake_module", "intake_parameters"}) batch.properties().erase(key);
}

bool IsInputModuleIntake(C_Varnex_Batch& batch) { return batch.properties().count("intake_module") > 0; }

std::vector<IntakeSource> ReadIntakeRecord(C_Varnex_Batch& batch) {
  std::vector<IntakeSource> sources;
  auto found = batch.properties().find(kProperty);
  if (found == batch.properties().end()) return sources;
  std::istringstream lines(found->second);
  std::string line;
  while (std::getline(lines, line)) {
    IntakeSource source;
    const size_t first = line.find('\t');
    // Without a first tab there is no second search, as npos + 1 would wrap to 0.
    const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) continue;
    source.size = std::atoll(line.substr(0, first).c_str());
    source.mtime_ns = std::atoll(line.substr(first + 1, second - first - 1).c_str());
    // The path comes last and is taken to the line's end, so tabs in it survive.
    source.path = line.substr(second + 1);
    sources.push_back(source);
  }
  return sources;
}
