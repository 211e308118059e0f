/*
 * Lists or deletes folder entries by a wildcard pattern. MatchingEntries reads one folder into a
 * sorted list and closes it, and the public functions work from that list, so deleting does not
 * disturb the reading and deep trees do not hold folders open. Recursion appends the same name
 * part to each sub-folder's path. A link to a folder is not a directory here: listing skips it,
 * and deleting removes the link and leaves its target alone.
 */
#include "FileListing.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "FileUtils.h"
#include "PathUtils.h"
#include "RegExpMatch.h"

namespace {

struct Entry {
  std::string name;
  std::string path;  // folder prefix + "/" + name
  // This flag and the two below stay false when lstat fails, for instance because the entry has
  // just vanished.
  bool directory = false;
  bool linkToFolder = false;  // neither listed as a file nor followed
  bool readOnly = false;
};

// A pattern split into the folder to read, the prefix of the paths built from it and the name.
struct Pattern {
  std::string listFolder;
  std::string prefix;
  std::string name;
};

Pattern SplitPattern(const std::string& pattern) {
  size_t pos = pattern.find_last_of("\\/");
  if (pos == std::string::npos) return {".", "", pattern};
  std::string folder = pattern.substr(0, pos);
  return {folder.empty() ? "/" : folder, folder + "/", pattern.substr(pos + 1)};
}

// Windows wildcards know only "*" and "?": a "[" stands for itself.
std::string WildcardToFnmatch(const std::string& pattern) {
  std::string out;
  // "a[1].pdf" becomes "a[[]1].pdf", a set holding only the bracket.
  for (char c : pattern) out += c == '[' ? std::string("[[]") : std::string(1, c);
  return out;
}

// "*.*" matches every name, as it does on Windows, names without a dot included.
bool NameMatches(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*") return true;
  // FNM_NOESCAPE makes a backslash an ordinary character. As FNM_PERIOD is not given, "*" also
  // matches names that begin with a dot.
  return ::fnmatch(WildcardToFnmatch(pattern).c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

bool LessNoCase(const Entry& a, const Entry& b) {
  return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
  });
}

struct DirClose {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The entries of the pattern's folder that match its name, "." and ".." left out.
std::vector<Entry> MatchingEntries(const Pattern& pattern) {
  std::vector<Entry> entries;
  std::unique_ptr<DIR, DirClose> dir(::opendir(pattern.listFolder.c_str()));
  if (!dir) return entries;
  while (const dirent* item = ::readdir(dir.get())) {
    std::string name = item->d_name;
    if (name == "." || name == ".." || !NameMatches(pattern.name, name)) continue;
    Entry entry{name, pattern.prefix + name};
    struct stat info {};
    // lstat describes the link itself, so a linked folder is not taken for a directory and
    // followed.
    if (::lstat(entry.path.c_str(), &info) == 0) {
      entry.directory = S_ISDIR(info.st_mode);
      struct stat target {};
      // The second stat follows the link. It fails for a link whose target is gone, which then
      // counts as a file.
      entry.linkToFolder = S_ISLNK(info.st_mode) && ::stat(entry.path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
      entry.readOnly = S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR);
    }
    entries.push_back(std::move(entry));
  }
  // Names that differ only in case compare equal here and stay in the order the folder gave them.
  std::stable_sort(entries.begin(), entries.end(), LessNoCase);
  return entries;
}

// A maximum of 0 or less means no limit. Entries that were in the array before the call count too.
bool Full(const std::vector<std::string>& files, int maximum) {
  return maximum > 0 && files.size() >= static_cast<size_t>(maximum);
}

bool Accepted(const Entry& entry, const std::string& patternTitle, const std::string& include,
              const std::string& exclude) {
  if (entry.directory || entry.linkToFolder) return false;
  // The name has already matched, so this only drops titles longer or shorter than the pattern's.
  if (patternTitle.find('*') == std::string::npos && GetFileTitlePart(entry.name).size() != patternTitle.size())
    return false;
  if (!include.empty() && !RegExpMatch(include, entry.path)) return false;
  // Tested after the include expression, so a path that matches both is left out.
  if (!exclude.empty() && RegExpMatch(exclude, entry.path)) return false;
  return true;
}

// Appends the accepted files below the pattern; true when the maximum stopped the listing.
bool CollectFiles(const std::string& pattern, std::vector<std::string>& files, bool recursive, int maximum,
                  const std::string& include, const std::string& exclude) {
  if (Full(files, maximum)) return true;
  Pattern split = SplitPattern(pattern);
  std::string title = GetFileTitlePart(split.name);
  for (const Entry& entry : MatchingEntries(split)) {
    if (!Accepted(entry, title, include, exclude)) continue;
    files.push_back(entry.path);
    if (Full(files, maximum)) return true;
  }
  if (!recursive) return false;
  // Sub-folders are taken by "*.*", not by the file pattern, so "*.pdf" also searches folders
  // whose names do not end in ".pdf".
  for (const Entry& sub : MatchingEntries({split.listFolder, split.prefix, "*.*"})) {
    if (!sub.directory) continue;
    if (CollectFiles(sub.path + "/" + split.name, files, true, maximum, include, exclude)) return true;
  }
  return false;
}

}  // namespace

void ListSubFolders(const std::string& pattern, std::vector<std::string>& names) {
  Pattern split = SplitPattern(pattern);
  if (split.name.empty()) split.name = "*.*";
  for (const Entry& entry : MatchingEntries(split))
    if (entry.directory) names.push_back(entry.name);
}

bool ListFiles(const std::string& pattern, std::vector<std::string>& files, bool recursive, int maximum,
               const std::string& include, const std::string& exclude) {
  // The array may arrive with entries in it, so only growth counts as a find.
  size_t before = files.size();
  if (CollectFiles(pattern, files, recursive, maximum, include, exclude)) return true;
  return files.size() > before;
}

bool DeleteFolderTree(const std::string& pattern) {
  Pattern split = SplitPattern(pattern);
  std::vector<Entry> entries = MatchingEntries(split);
  // On Windows a pattern that matches "." matches in every folder, so an empty folder is
  // still removed below.
  bool matchesDot = NameMatches(split.name, ".") && FolderExists(split.listFolder);
  // Nothing matched and the pattern does not cover the folder itself, so the folder is kept and
  // the call succeeds.
  if (entries.empty() && !matchesDot) return true;
  for (const Entry& entry : entries) {
    if (entry.readOnly) SetReadOnlyAttribute(entry.path, 0);
    // Only sub-folders whose own names match are entered: "*.*" clears the whole tree, while
    // "*.tmp" leaves a folder "old" untouched.
    if (entry.directory) DeleteFolderTree(entry.path + "/" + split.name);
  }
  for (const Entry& entry : entries) {
    if (entry.directory) continue;
    if (entry.readOnly) SetReadOnlyAttribute(entry.path, 0);
    if (!RemoveFile(entry.path)) return false;
  }
  // The system refuses to remove a folder that still holds entries, such as files outside the
  // pattern. That is expected and does not change the result.
  RemoveFolder(GetFolderPart(pattern));
  return true;
}
