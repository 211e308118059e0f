#pragma once
// Folder work confined to a root folder: the folder must lie strictly inside the root (both
// taken as canonical paths) and must not itself be a symbolic link, so that no link and no
// "..", nor a wrong setting, can make it reach anything outside. `reason` tells why a call
// failed (empty on success). Never throws.

#include <string>

// Deletes the folder with all its content (links inside it are removed, never followed).
// True when it is gone, also when it was not there.
bool DeleteFolderInside(const std::string& root, const std::string& folder, std::string& reason);

// Makes `target`, inside `root`, a mirror of the folder "SEED_USER_ENVIRONMENT" under the
// root: its files and sub-folders (empty ones too) copied, and entries the seed lacks
// removed. The seed folder itself and folders inside it are refused as targets.
bool copy_seed_user_environment(const std::string& root, const std::string& target, std::string& reason);
bool copy_seed_user_environment(const std::string& root, const std::string& target);
// DeleteFolderInside for a user's folder: the seed folder and folders inside it are refused.
bool delete_user_environment(const std::string& root, const std::string& folder, std::string& reason);
