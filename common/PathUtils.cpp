#include "PathUtils.h"

#include <algorithm>
#include <cctype>

#include "TextUtils.h"

namespace {

bool IsDrivePath(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool IsUncPath(const std::string& path) { return path.rfind("\\\\", 0) == 0; }

bool IsWindowsPath(const std::string& path) { return IsDrivePath(path) || IsUncPath(path); }

std::string MakeLongPath(const std::string& path, size_t limit) {
  if (path.size() <= limit || path.rfind("\\\\?", 0) == 0) return path;
  if (IsDrivePath(path)) return "\\\\?\\" + path;
  if (IsUncPath(path)) return "\\\\?\\UNC\\" + path.substr(2);
  return path;
}

size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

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
