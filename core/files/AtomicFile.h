#pragma once
// File writes that never leave a half-written file behind: the content goes to a temporary
// file beside the target, is flushed to disk, and is renamed over the target; the folder is
// flushed after the rename so the new name survives a power cut.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Throws std::runtime_error naming the file when any step fails; the target is then unchanged.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view content);
// The same for a writer that needs a path (a zip library): `write` fills the temporary file,
// which then replaces the target; when `write` throws, the target is unchanged.
void WriteFileAtomicallyWith(const std::filesystem::path& target,
                             const std::function<void(const std::filesystem::path& temporary)>& write);
void CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target);
std::string ReadWholeFile(const std::filesystem::path& path);

// Saves call SaveStep between their steps; tests install a hook there to stop a save half way.
using SaveStepHook = std::function<void(const std::string& step)>;
void SetSaveStepHook(SaveStepHook hook);
void SaveStep(const std::string& step);
