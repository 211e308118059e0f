#pragma once
// Path text helpers: long-path forms of Windows-shaped paths, and splitting a path into
// folder, file name, title and extension. "\" and "/" both count as separators when splitting.

#include <string>

// Long-path forms: a drive path ("C:...") longer than the limit gets "\\?\", a path that
// starts with "\\" gets "\\?\UNC\" in place of those two characters; anything else, Linux
// paths included, is returned unchanged. Files: more than 259 characters; folders: more than 247.
std::string MakeLongPathFile(const std::string& path);
std::string MakeLongPathDir(const std::string& path);

// Everything before the last separator; empty when there is none.
std::string GetFolderPart(const std::string& path);
// Everything after the last separator; the whole text when there is none.
std::string GetFileNamePart(const std::string& path);
// The characters after the last "." of the whole text (the scan does not stop at separators).
std::string GetFileExtension(const std::string& text);
// The file name part without its last "." and what follows.
std::string GetFileTitlePart(const std::string& path);

// Appends the path's separator unless it already ends with one (an empty path stays empty).
// URLs (http..., ftp...) and Windows-shaped paths keep their own separator: all "\" become "/"
// in URLs and all "/" become "\" in Windows paths. Other (Linux) paths get "/".
void AddPathSeparator(std::string& path);

bool IsPathSeparator(char c);

// The element of a path at a 1-based position from the start, or for a negative position
// counted from the end (-1: the last); empty when out of range. The path is split at "\" and
// "/"; a first element holding ":" (a drive) and empty elements (a leading "/", a trailing or
// doubled separator) are no elements.
std::string PathElement(const std::string& path, int position);
