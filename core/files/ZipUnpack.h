#pragma once
// Unpacking a zip archive into a folder (minizip), entry by entry in the archive's order.

#include <functional>
#include <string>

// Writes each entry to `folder`/<entry name> (folders created), calling `on_entry` with the
// entry's name before it. An entry whose name is absolute, holds a ".." part, a backslash or
// a drive, or that cannot be read whole stops the unpacking: false, with the reason in
// `error` (the entries before it stay unpacked). A file that is not a zip archive is false.
bool UnpackZip(const std::string& zip_path, const std::string& folder,
               const std::function<void(const std::string& name)>& on_entry, std::string& error);
// Nonzero when the entry name may be unpacked below a folder.
bool IsSafeZipEntryName(const std::string& name);
