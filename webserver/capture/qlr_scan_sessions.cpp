/*
 * Keeps the upload folder and the set of open session ids in function-local statics, created on
 * first use, and reaches both under one mutex held just for the single read or change.
 */
#include "qlr_scan_sessions.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

namespace qlr_scan_sessions {
namespace {

std::mutex& Mutex() {
  static std::mutex mutex;
  return mutex;
}

std::set<std::string>& Open() {
  static std::set<std::string> open;
  return open;
}

std::string& Folder() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string UploadFolder() {
  std::lock_guard lock(Mutex());
  return Folder();
}

void SetUploadFolder(const std::string& folder) {
  std::lock_guard lock(Mutex());
  // A missing slash is added, so "/a" becomes "/a/" and "/a/" stays; an empty text is stored
  // empty, not as "/".
  Folder() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// Takes no lock itself: the mutex is not recursive and UploadFolder() locks it.
std::string SessionFolder(const std::string& session_id) { return UploadFolder() + session_id + "/"; }

bool IsSessionId(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Dashes at 8, 13, 18 and 23 leave digit groups of 8, 4, 4, 4 and 12.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool Add(const std::string& session_id) {
  if (!IsSessionId(session_id)) return false;
  std::lock_guard lock(Mutex());
  Open().insert(session_id);
  return true;
}

void Remove(const std::string& session_id) {
  std::lock_guard lock(Mutex());
  Open().erase(session_id);
}

bool IsOpen(const std::string& session_id) {
  std::lock_guard lock(Mutex());
  return Open().count(session_id) > 0;
}

}  // namespace qlr_scan_sessions
