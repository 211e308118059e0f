#pragma once
// A folder packed as a zip file (minizip, deflated), for batch snapshots.

#include <filesystem>
#include <string>

// Writes every file under `folder` into the zip `zip_path` as "<prefix>/<relative path>",
// replacing the zip atomically. Throws std::runtime_error naming the file that failed.
void WriteFolderZip(const std::filesystem::path& folder, const std::filesystem::path& zip_path,
                    const std::string& prefix);
