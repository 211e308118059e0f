/*
 * Reads a file from its start and hands back copies of its newest lines.
 */
#include "LogView.h"

#include <deque>
#include <fstream>

namespace LogView {

std::vector<std::string> LastLines(const std::string& path, size_t count) {
  std::ifstream file(path, std::ios::binary);
  std::deque<std::string> ring;
  std::string line;
  while (std::getline(file, line)) {
    // The trace writes CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ring.push_back(std::move(line));
    // Trimming after each push means a count of 0 yields an empty result.
    if (ring.size() > count) ring.pop_front();
  }
  return {ring.begin(), ring.end()};
}

}  // namespace LogView
