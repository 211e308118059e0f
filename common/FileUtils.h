#pragma once
// File and folder operations on local paths, with the results as plain values (nonzero,
// true, 0 or the input unchanged) that never throw. Module paths and the computer name.

#include <cstdint>
#include <string>

// Size of an existing file (low 32 bits); 0 when it cannot be opened or is a folder. Opening
// never waits (a named pipe gives its size, 0, at once).
uint32_t GetFileLength(const std::string& path);
bool FileExists(const std::string& path);
// Removes an empty folder.
bool RemoveFolder(const std::string& path);
bool FolderExists(const std::string& path);
// Linux has no 8.3 short names: the path itself.
std::string GetShortPath(const std::string& path);
// Read-only means no write bits: setting it clears them all, clearing it gives the owner write.
bool SetReadOnlyAttribute(const std::string& path, int readOnly);
// Full path of a loaded module: null is the program, otherwise a handle from dlopen.
std::string GetModuleFilePath(void* module);
// The module's folder with a trailing separator.
std::string GetModuleFolder(void* module);
// Creates the folder and every missing parent; true when the folder exists afterwards.
bool CreateFolderTree(const std::string& path);
// Deletes a file; an empty path counts as success.
bool RemoveFile(const std::string& path);
// The short host name; false (and the text unchanged) when it cannot be read.
bool GetComputerNameString(std::string& name);
