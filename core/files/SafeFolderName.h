#pragma once
// Job and batch keys become folder names, and field names file names: only a single path component is accepted, so a
// key from a URL or a mail can never reach outside the jobs and batches folders.

#include <string>

// Nonzero for a non-empty name without "/", "\", NUL or control characters, not "." or ".."
// and at most 255 bytes.
bool IsSafeFolderName(const std::string& name);

// A name as one file name: "/", "\\", "%", NUL and control characters become "%XX" (hex),
// and "." and ".." become "%2E" and "%2E%2E"; any other name is kept as it is.
std::string SafeFileName(const std::string& name);
