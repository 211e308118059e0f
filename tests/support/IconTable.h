#pragma once
// The files of the docroot's icon table (webserver/host/icons.tsv: one row per file, its
// first tab-separated field; "#" starts a comment line), for tests that check an icon a
// screen names is drawn by the build. Empty when the table cannot be read.

#include <fstream>
#include <set>
#include <string>

inline std::set<std::string> IconTableFiles(const std::string& path) {
  std::ifstream table(path);
  std::set<std::string> files;
  for (std::string line; std::getline(table, line);)
    if (!line.empty() && line[0] != '#') files.insert(line.substr(0, line.find('\t')));
  return files;
}
