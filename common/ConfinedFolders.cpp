/*
 * Deletes folders, or mirrors a seed folder into them, after checking that they lie below a given
 * root. ConfinedPath turns the caller's two texts into a resolved path or a reason for refusal,
 * and file work starts only from a path it returned. OutsideSeed then keeps the seed folder from
 * being a target; it relies on ConfinedPath having resolved the same root before.
 */
#include "ConfinedFolders.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSeedFolder = "SEED_USER_ENVIRONMENT";

// Compares whole path components, so "/data/users2" is not inside "/data/users". The root itself
// is not inside either, because nothing of the folder is left over.
bool IsInside(const fs::path& folder, const fs::path& root) {
  auto [end, at] = std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
  return end == root.end() && at != folder.end();
}

// The folder's path with its parent resolved; none (with the reason) unless it lies
// strictly inside the root and is no symbolic link.
std::optional<fs::path> ConfinedPath(const std::string& root_text, const std::string& folder_text,
                                     std::string& reason) {
  std::error_code error;
  if (root_text.empty() || folder_text.empty()) {
    reason = "no folder given";
    return std::nullopt;
  }
  const fs::path root = fs::canonical(root_text, error);
  if (error) {
    reason = "the root folder " + root_text + " cannot be read: " + error.message();
    return std::nullopt;
  }
  // Takes "." and ".." out of the text first. A path that ends in a slash has no file name and is
  // refused.
  const fs::path lexical = fs::absolute(folder_text, error).lexically_normal();
  if (error || !lexical.has_filename()) {
    reason = "the folder " + folder_text + " is not a folder path";
    return std::nullopt;
  }
  // Only the parent is resolved, and it need not exist yet. Resolving the last part too would hide
  // a symbolic link there from the check below.
  const fs::path parent = fs::weakly_canonical(lexical.parent_path(), error);
  if (error) {
    reason = "the folder " + folder_text + " cannot be read: " + error.message();
    return std::nullopt;
  }
  const fs::path folder = parent / lexical.filename();
  if (!IsInside(folder, root)) {
    reason = "the folder " + folder_text + " is not inside " + root_text;
    return std::nullopt;
  }
  // A folder that does not exist passes here: a missing target is still to be created, and a
  // missing folder has nothing to delete.
  if (fs::is_symlink(fs::symlink_status(folder, error))) {
    reason = "the folder " + folder_text + " is a symbolic link";
    return std::nullopt;
  }
  return folder;
}

// False (with the reason) when the folder is the root's seed folder or inside it.
bool OutsideSeed(const std::string& root, const fs::path& folder, const std::string& text, std::string& reason) {
  std::error_code error;
  const fs::path seed = fs::canonical(root, error) / kSeedFolder;
  if (folder != seed && !IsInside(folder, seed)) return true;
  reason = "the folder " + text + " is the seed folder or inside it";
  return false;
}

bool Fail(std::string& reason, const std::string& what, const fs::path& path, const std::error_code& error) {
  reason = what + " " + path.string() + ": " + error.message();
  return false;
}

// Copies the seed's folders and files into the target (overwriting files).
bool CopyEntries(const fs::path& seed, const fs::path& target, std::string& reason) {
  std::error_code error;
  fs::create_directories(target, error);
  if (error) return Fail(reason, "cannot create", target, error);
  for (auto it = fs::recursive_directory_iterator(seed, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const fs::path destination = target / fs::relative(it->path(), seed);
    // The entry's own status is read, so symbolic links in the seed are neither folders nor files
    // here and are skipped.
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    if (fs::is_directory(status)) {
      fs::create_directories(destination, error);
      if (error) return Fail(reason, "cannot create", destination, error);
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(it->path(), destination, fs::copy_options::overwrite_existing, error);
      if (error) return Fail(reason, "cannot copy", it->path(), error);
    }
  }
  // A failed step of the iterator ends the loop without an entry, so the error is looked at here.
  if (error) return Fail(reason, "cannot read", seed, error);
  return true;
}

// Removes what the target holds and the seed does not.
bool RemoveExtras(const fs::path& seed, const fs::path& target, std::string& reason) {
  std::error_code error;
  // Collected first and removed afterwards, since removing entries would disturb the running
  // iteration.
  std::vector<fs::path> extras;
  for (auto it = fs::recursive_directory_iterator(target, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const fs::path source = seed / fs::relative(it->path(), target);
    if (fs::exists(fs::symlink_status(source))) continue;
    extras.push_back(it->path());
    // The folder goes as a whole, so its contents need not be listed: for an extra "old/b.txt" in
    // an extra "old", only "old" is noted.
    it.disable_recursion_pending();
  }
  if (error) return Fail(reason, "cannot read", target, error);
  for (const fs::path& extra : extras) {
    fs::remove_all(extra, error);
    if (error) return Fail(reason, "cannot remove", extra, error);
  }
  return true;
}

}  // namespace

bool DeleteFolderInside(const std::string& root, const std::string& folder, std::string& reason) {
  reason.clear();
  const auto path = ConfinedPath(root, folder, reason);
  if (!path) return false;
  std::error_code error;
  fs::remove_all(*path, error);
  if (error) return Fail(reason, "cannot remove", *path, error);
  return true;
}

bool copy_seed_user_environment(const std::string& root, const std::string& target, std::string& reason) {
  reason.clear();
  const auto path = ConfinedPath(root, target, reason);
  if (!path) return false;
  if (!OutsideSeed(root, *path, target, reason)) return false;
  std::error_code error;
  const fs::path seed = fs::canonical(root, error) / kSeedFolder;
  if (!fs::is_directory(fs::symlink_status(seed, error))) {
    reason = "the seed folder " + seed.string() + " does not exist";
    return false;
  }
  // Copying comes first, so a failed copy leaves the target's extra entries in place.
  return CopyEntries(seed, *path, reason) && RemoveExtras(seed, *path, reason);
}

bool copy_seed_user_environment(const std::string& root, const std::string& target) {
  std::string reason;
  return copy_seed_user_environment(root, target, reason);
}

bool delete_user_environment(const std::string& root, const std::string& folder, std::string& reason) {
  reason.clear();
  const auto path = ConfinedPath(root, folder, reason);
  // The seed lies directly under the root and the root itself is refused, so no accepted folder
  // can contain the seed.
  if (!path || !OutsideSeed(root, *path, folder, reason)) return false;
  return DeleteFolderInside(root, folder, reason);
}
