#pragma once
// Listing and deleting the entries of a folder that match a name pattern such as
// "/jobs/*.pdf" ("*" and "?", compared without regard to case; "*.*" matches every name).
// Entries come in name order; symbolic links are never followed into other folders.

#include <string>
#include <vector>

// Appends the names of the sub-folders matching the pattern (an empty name part means "*.*").
void ListSubFolders(const std::string& pattern, std::vector<std::string>& names);

// Appends the full paths of the matching files, those of a folder before those of its
// sub-folders. A pattern title without "*" only matches titles of its own length. The include
// and exclude expressions (RegExpMatch, empty for none) test the full path. A maximum above 0
// stops the listing once the array holds that many entries. True when the array grew or the
// maximum stopped the listing.
bool ListFiles(const std::string& pattern, std::vector<std::string>& files, bool recursive, int maximum,
               const std::string& include, const std::string& exclude);

// Deletes the matching files (read-only ones too) and, with the same name pattern, the
// matching sub-folders' contents, then tries to remove the pattern's folder. False when a file
// could not be deleted.
bool DeleteFolderTree(const std::string& pattern);
