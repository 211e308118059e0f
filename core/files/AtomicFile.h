#pragma once
// File writes that never leave a half-written file behind: the content goes to a temporary
// file beside the target, is flushed to disk, and is renamed over the target; the folder is
// flushed after the rename so the new name survives a power cut.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Throws std::runtime_error naming the file when any step fails; the target is then unchanged.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view content);
// The same for a writer that needs a path (a zip library): `write` fills the temporary file,
// which then replaces the target; when `write` throws, the target is unchanged.
void WriteFileAtomicallyWith(const std::filesystem::path& target,
                             const std::function<void(const std::filesystem::path& temporary)>& write);
void CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target);

// A file written and flushed now under a temporary name beside `near` (named as an atomic
// write's temporary, so that a killed run's leftovers go with theirs), and renamed to its
// place later by CommitTo, on the same file system: the intake writes a page's file on a
// worker thread before the page has its place in the batch. Removed unless committed.
class PendingFile {
 public:
  PendingFile(const std::filesystem::path& near, std::string_view content);
  PendingFile(PendingFile&&) noexcept;
  PendingFile& operator=(PendingFile&&) noexcept;
  ~PendingFile();
  // The rename, with the target's folder flushed so the new name survives a power cut.
  void CommitTo(const std::filesystem::path& target);

 private:
  struct Temporary;
  std::unique_ptr<Temporary> temporary_;
};
std::string ReadWholeFile(const std::filesystem::path& path);

// Saves call SaveStep between their steps; tests install a hook there to stop a save half way.
using SaveStepHook = std::function<void(const std::string& step)>;
void SetSaveStepHook(SaveStepHook hook);
void SaveStep(const std::string& step);
