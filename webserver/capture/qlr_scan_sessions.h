#pragma once
// What the page-upload resource and the scanning controllers share in the process: the upload
// folder, set once at start-up, and the set of open scanning sessions, guarded by one mutex.
// A scanning session id names a folder under the upload folder, so only a GUID text (36
// characters of hexadecimal digits and dashes, as the desktop client makes them) is taken.

#include <string>

namespace qlr_scan_sessions {

// The folder the pages are spooled in, with a trailing "/".
std::string UploadFolder();
void SetUploadFolder(const std::string& folder);
// The spool folder of one scanning session, with a trailing "/".
std::string SessionFolder(const std::string& session_id);

bool IsSessionId(const std::string& text);
// False (nothing added) for a text that is no session id.
bool Add(const std::string& session_id);
void Remove(const std::string& session_id);
bool IsOpen(const std::string& session_id);

}  // namespace qlr_scan_sessions
