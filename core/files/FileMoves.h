#pragma once
// File moves and names of the intake: a move that also works across file systems, a new
// unique temporary file, and a file's or folder's last write time.

#include <ctime>
#include <string>

// Moves `source` to `destination` (which must not exist): a rename, else (another file
// system) a copy written beside the destination and renamed into place, then the source
// removed. 1 on success; 0 leaves the source where it was.
int MoveFileSafe(const std::string& source, const std::string& destination);
// Creates a new empty file "<folder>/<prefix>XXXXXX<extension>" that no other call can get;
// its path, or "" when the folder cannot be written.
std::string MakeTempFileName(const std::string& folder, const std::string& prefix, const std::string& extension);
// The last write time of a file or folder, in local time. 1 on success, 0 when the path
// cannot be read.
int GetLastWriteTime(const std::string& path, std::tm& when);
