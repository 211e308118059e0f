/*
 * Works on path text alone, without asking the file system. The shape of the text (drive, UNC or
 * other) decides which long-path prefix or separator applies. The splitting functions cut at a
 * separator or dot and answer a missing one with an empty or unchanged text.
 */
#include "PathUtils.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "TextUtils.h"

namespace {

bool IsDrivePath(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool IsUncPath(const std::string& path) { return path.rfind("\\\\", 0) == 0; }

bool IsWindowsPath(const std::string& path) { return IsDrivePath(path) || IsUncPath(path); }

// An already prefixed path must be caught first, since its leading "\\" would also match the UNC
// branch and gain a second prefix. Over the limit, "\\srv\share" becomes "\\?\UNC\srv\share".
std::string MakeLongPath(const std::string& path, size_t limit) {
  if (path.size() <= limit || path.rfind("\\\\?", 0) == 0) return path;
  if (IsDrivePath(path)) return "\\\\?\\" + path;
  if (IsUncPath(path)) return "\\\\?\\UNC\\" + path.substr(2);
  return path;
}

size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

// The path must not be empty, since back() is read; AddPathSeparator returns early in that case.
void UseSeparator(std::string& path, char from, char to) {
  std::replace(path.begin(), path.end(), from, to);
  if (path.back() != to) path += to;
}

}  // namespace

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::string MakeLongPathFile(const std::string& path) { return MakeLongPath(path, 259); }

std::string MakeLongPathDir(const std::string& path) { return MakeLongPath(path, 247); }

std::string GetFolderPart(const std::string& path) {
  size_t pos = LastSeparator(path);
  return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

std::string GetFileNamePart(const std::string& path) {
  size_t pos = LastSeparator(path);
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string GetFileExtension(const std::string& text) {
  size_t pos = text.rfind('.');
  return pos == std::string::npos ? std::string() : text.substr(pos + 1);
}

std::string GetFileTitlePart(const std::string& path) {
  // The folder is cut off first, so a dot in a folder name is not taken for the extension's:
  // "a.b/c" gives "c".
  std::string name = GetFileNamePart(path);
  size_t pos = name.rfind('.');
  return pos == std::string::npos ? name : name.substr(0, pos);
}

void AddPathSeparator(std::string& path) {
  if (path.empty()) return;
  std::string lower = ToLowerAscii(path);
  if (lower.rfind("http", 0) == 0 || lower.rfind("ftp", 0) == 0) {
    UseSeparator(path, '\\', '/');
  } else if (IsWindowsPath(path)) {
    UseSeparator(path, '/', '\\');
  } else if (path.back() != '/') {
    path += '/';
  }
}

std::string PathElement(const std::string& path, int position) {
  std::vector<std::string> elements;
  std::string element;
  // Runs one step past the end, so that the last element is closed like those before a separator.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsPathSeparator(path[i])) {
      element += path[i];
      continue;
    }
    // A ":" marks a drive only while no element is stored. "C:\a\b.txt" thus holds two elements: 1
    // gives "a", -1 gives elements[2 - 1], "b.txt", and 3 gives "".
    const bool drive = elements.empty() && element.find(':') != std::string::npos;
    if (!element.empty() && !drive) elements.push_back(element);
    element.clear();
  }
  const int count = static_cast<int>(elements.size());
  if (position > 0 && position <= count) return elements[position - 1];
  if (position < 0 && -position <= count) return elements[count + position];
  return "";
}
