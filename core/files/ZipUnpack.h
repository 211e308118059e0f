#pragma once
// Unpacking a zip archive into a folder (libarchive), entry by entry in the archive's order,
// within the station's zip limits (IntakeLimits): the bytes all entries may unpack to
// (zip_max_mb, and zip_max_ratio times the archive's own size), and their number. Nothing is
// ever written outside the folder: names are checked, links are refused, and every folder on
// the way is opened without following a symbolic link that someone may have put there.

#include <functional>
#include <string>

// Writes each entry to `folder`/<entry name> (folders created), calling `on_entry` with the
// entry's name before it. An entry whose name is absolute, holds a ".." part, a backslash or
// a drive, that is a link or another kind of special file, that cannot be read whole, or that
// passes a limit stops the unpacking: false, with the reason in `error` (the entries before it
// stay unpacked, the one that stopped it does not). A file that is not a zip archive is false.
bool UnpackZip(const std::string& zip_path, const std::string& folder,
               const std::function<void(const std::string& name)>& on_entry, std::string& error);
// Nonzero when the entry name may be unpacked below a folder.
bool IsSafeZipEntryName(const std::string& name);
