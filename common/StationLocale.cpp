/*
 * Keeps one optional locale name for the whole process behind a mutex and falls back to the name
 * parsed from the machine's setting file. Having no name and being set to an empty one are the
 * same state.
 */
#include "StationLocale.h"

#include <fstream>
#include <mutex>
#include <optional>

namespace {

std::mutex& Guard() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::string>& SetName() {
  static std::optional<std::string> name;
  return name;
}

// Trailing blanks and a CR go first, so that a closing quote is the last character when the two
// ends are compared. An unmatched quote stays.
std::string Unquoted(std::string value) {
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) value.pop_back();
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

void StationLocale::Set(const std::string& name) {
  std::lock_guard<std::mutex> lock(Guard());
  if (name.empty())
    SetName().reset();
  else
    SetName() = name;
}

std::string StationLocale::Name() {
  // Read at the first call and kept, so later edits of the file show only after a restart. The
  // language makes this initialisation thread-safe, so it needs no lock.
  static const std::string machine = MachineSetting(kMachineSettingFile);
  std::lock_guard<std::mutex> lock(Guard());
  return SetName() ? *SetName() : machine;
}

std::string StationLocale::MachineSetting(const std::string& path) {
  std::ifstream file(path);
  std::string line, time, lang;
  while (std::getline(file, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::size_t equals = line.find('=', start);
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(start, equals - start);
    const std::string value = Unquoted(line.substr(equals + 1));
    if (key == "LC_TIME") time = value;
    if (key == "LANG") lang = value;
  }
  // The last line of a repeated key wins, an empty LC_TIME falls back to LANG, and a file that
  // cannot be opened gives "".
  return time.empty() ? lang : time;
}

bool StationLocale::NamesALanguage(const std::string& name) {
  if (name.empty() || name == "POSIX") return false;
  // The dot matters: "C.UTF-8" is refused, while a longer name that merely begins with "C" still
  // counts.
  return !(name == "C" || name.rfind("C.", 0) == 0);
}
