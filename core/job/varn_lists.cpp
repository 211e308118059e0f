/*
 * Reads a job's value lists from text files and filters them for suggestions. The first request
 * for a name loads its file into lists_ and later requests are answered from there, so a changed
 * file shows only after load_from_file is called again. lists_ is keyed by the list name without
 * the job, so one object must stay with one job.
 */
#include "varn_lists.h"

#include "C_Varnex_Job.h"

#include <common/TextUtils.h>

#include <fstream>

std::string varn_lists::ListFile(const C_Varnex_Job& job, const std::string& name) {
  // The name must be a single path component, so that the file lies directly in the lists folder;
  // "../x" gives "".
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
      name.find('\0') != std::string::npos)
    return "";
  return job.GetJobConfigDir() + "/lists/" + name + ".txt";
}

int varn_lists::load_from_file(const std::string& name, C_Varnex_Job* job, varn_item* /*item*/) {
  if (!job) return 0;
  const std::string path = ListFile(*job, name);
  if (path.empty()) return 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) return 0;
  std::vector<Pair> pairs;
  std::string line;
  while (std::getline(file, line)) {
    // Binary mode leaves the "\r" of a CRLF line in place; without this it would end up in the
    // alias or value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (TrimBlanks(line).empty()) continue;
    // Only the first bar splits: "10|Ten|X" gives the value "10" and the alias "Ten|X". Blanks
    // around either part are kept.
    const size_t bar = line.find('|');
    if (bar == std::string::npos)
      pairs.emplace_back(line, "");
    else
      pairs.emplace_back(line.substr(0, bar), line.substr(bar + 1));
  }
  // Replaced only after reading, so a file that cannot be opened leaves the earlier list in place.
  lists_[name] = std::move(pairs);
  return 1;
}

std::vector<varn_lists::Pair> varn_lists::get_list_values(C_Varnex_Job* job, const std::string& name,
                                                          const std::string& filter, int max_count, std::string& shown,
                                                          int& more, int /*flag*/) {
  shown.clear();
  more = 0;
  std::vector<Pair> result;
  if (lists_.find(name) == lists_.end() && !load_from_file(name, job, nullptr)) return result;
  const std::string wanted = ToLowerAscii(filter);
  for (const Pair& pair : lists_[name]) {
    if (!wanted.empty() && ToLowerAscii(pair.first).find(wanted) == std::string::npos &&
        ToLowerAscii(pair.second).find(wanted) == std::string::npos)
      continue;
    // The loop goes on past the limit to count: with a limit of 2 and 5 matches, 2 pairs are
    // returned and "more" is 3.
    if (max_count > 0 && static_cast<int>(result.size()) >= max_count) {
      ++more;
      continue;
    }
    shown += (shown.empty() ? "" : "|") + pair.first;
    result.push_back(pair);
  }
  return result;
}
