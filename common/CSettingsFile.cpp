/*
 * Keeps a registry-like tree as a flat list of sections, one for each full key path, and converts
 * it to and from INI text. Load fills the list through Parse, lookups and edits work on it in
 * memory, and Save writes it out through Serialize. Edits to a file that other processes share go
 * through Update, which puts load, change and save under one lock. The public calls bring keys
 * into one form with NormalizeKey, and FindSection expects a path already in that form.
 */
#include "CSettingsFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FileLock.h"
#include "TextUtils.h"

namespace {

// Gives key paths one form: "/Software/X/" becomes "Software\X". A path of separators alone
// becomes empty, which stands for the root.
std::string NormalizeKey(std::string_view key) {
  std::string out(key);
  std::replace(out.begin(), out.end(), '/', '\\');
  while (!out.empty() && out.back() == '\\') out.pop_back();
  while (!out.empty() && out.front() == '\\') out.erase(out.begin());
  return out;
}

struct TypeName {
  uint32_t type;
  const char* name;
};
constexpr TypeName kTypeNames[] = {{REG_SZ, "sz"}, {REG_EXPAND_SZ, "expand_sz"}, {REG_DWORD, "dword"}};

const char* NameOfType(uint32_t type) {
  for (const auto& t : kTypeNames)
    if (t.type == type) return t.name;
  return "sz";
}

std::optional<uint32_t> TypeOfName(std::string_view name) {
  for (const auto& t : kTypeNames)
    if (name == t.name) return t.type;
  return std::nullopt;
}

// Characters a line cannot hold as they are, written as "%" and two hexadecimal digits.
constexpr std::pair<char, std::string_view> kEscapes[] = {{'%', "%25"}, {'\r', "%0D"}, {'\n', "%0A"}, {'=', "%3D"},
                                                          {';', "%3B"}, {'#', "%23"},  {'[', "%5B"},  {' ', "%20"}};

std::string_view EscapeOf(char c) {
  for (const auto& [plain, code] : kEscapes)
    if (plain == c) return code;
  return {};
}

// In values and key names only "%" and line breaks need escaping.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    bool special = c == '%' || c == '\r' || c == '\n';
    out += special ? std::string(EscapeOf(c)) : std::string(1, c);
  }
  return out;
}

// A value name also cannot hold "=", begin like a comment or a section, or keep blanks at
// its ends (they are trimmed when read).
std::string EscapeName(std::string_view name) {
  // The name " a=b " becomes "%20a%3Db%20", while a blank in the middle stays as it is.
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    bool first = i == 0, edge = first || i + 1 == name.size();
    bool special = c == '%' || c == '\r' || c == '\n' || c == '=' || (first && (c == ';' || c == '#' || c == '[')) ||
                   (edge && c == ' ');
    out += special ? std::string(EscapeOf(c)) : std::string(1, c);
  }
  return out;
}

// Only the codes the writer makes are decoded, so a hand-written "%" stays as it is.
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                               [&](const auto& e) { return text.substr(i, 3) == e.second; });
    if (escape == std::end(kEscapes)) {
      out += text[i];
      continue;
    }
    out += escape->first;
    // The loop adds the third step. Decoded text is not scanned again, so "%253D" gives "%3D" and
    // not "=".
    i += 2;
  }
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string HomeConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
  return "/tmp";
}

}  // namespace

CSettingsFile::CSettingsFile(std::string path) : path_(std::move(path)) {}

bool CSettingsFile::Load() {
  sections_.clear();
  std::error_code ec;
  // exists gives false both for a missing file and for a failed check; only the error code tells
  // them apart.
  if (!std::filesystem::exists(path_, ec)) return !ec;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  return Parse(text.str());
}

// Fills sections_ line by line and stops at the first malformed line, leaving the sections read so
// far in place. The result must be checked before the contents are used or saved.
bool CSettingsFile::Parse(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  Section* current = nullptr;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return false;
      const std::string key = Unescape(std::string_view(line).substr(1, line.size() - 2));
      CreateKey(key);
      // Looked up after CreateKey, since adding sections can move the vector's storage and leave
      // an older pointer dangling. A repeated header finds the existing section and adds to it.
      current = FindSection(NormalizeKey(key));
      continue;
    }
    size_t eq = line.find('=');
    // The colon is searched for after the "=", so "a:b=sz:c:d" gives the name "a:b", the type sz
    // and the text "c:d".
    size_t colon = eq == std::string::npos ? eq : line.find(':', eq);
    if (!current || eq == std::string::npos || colon == std::string::npos) return false;
    auto type = TypeOfName(TrimBlanks(std::string_view(line).substr(eq + 1, colon - eq - 1)));
    if (!type) return false;
    // The name is trimmed before it is decoded, so blanks written as "%20" survive. The text after
    // the colon is not trimmed.
    current->entries.push_back(
        {Unescape(TrimBlanks(std::string_view(line).substr(0, eq))), {*type, Unescape(line.substr(colon + 1))}});
  }
  return true;
}

std::string CSettingsFile::Serialize() const {
  std::string out;
  for (const auto& section : sections_) {
    // A key may hold any character: a line break in it would end the section's line.
    out += "[" + Escape(section.key) + "]\n";
    for (const auto& e : section.entries)
      out += EscapeName(e.name) + "=" + NameOfType(e.value.type) + ":" + Escape(e.value.data) + "\n";
    out += "\n";
  }
  return out;
}

bool CSettingsFile::Save() const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path_);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // Beside the target, so that the rename stays within one file system; the process id keeps two
  // processes from writing the same temporary file.
  std::string temp = path_ + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << Serialize();
    out.flush();
    if (!out) {
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

bool CSettingsFile::Update(const std::function<void(CSettingsFile&)>& change) {
  std::error_code ec;
  std::filesystem::path target(path_);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  // A separate file is locked because Save replaces the target by a rename, which would leave a
  // lock on the target itself tied to the old file.
  FileLock lock(path_ + ".lock");
  // A file that cannot be parsed ends the update here, so it is not overwritten with the part that
  // was read.
  if (!lock.Locked() || !Load()) return false;
  change(*this);
  return Save();
}

CSettingsFile::Section* CSettingsFile::FindSection(std::string_view key) {
  auto it = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) { return EqualNoCase(s.key, key); });
  return it == sections_.end() ? nullptr : &*it;
}

const CSettingsFile::Section* CSettingsFile::FindSection(std::string_view key) const {
  return const_cast<CSettingsFile*>(this)->FindSection(key);
}

bool CSettingsFile::HasKey(std::string_view key) const { return FindSection(NormalizeKey(key)) != nullptr; }

std::vector<std::string> CSettingsFile::SubKeys(std::string_view key) const {
  std::string parent = NormalizeKey(key);
  std::vector<std::string> names;
  for (const auto& s : sections_) {
    if (s.key.size() <= parent.size() + 1) continue;
    // The separator test keeps "Software2\X" from counting as a sub-key of "Software".
    if (!parent.empty() &&
        (!EqualNoCase(std::string_view(s.key).substr(0, parent.size()), parent) || s.key[parent.size()] != '\\'))
      continue;
    std::string rest = s.key.substr(parent.empty() ? 0 : parent.size() + 1);
    // Only direct children pass: for the parent "A", "A\B" gives "B", while "A\B\C" leaves "B\C"
    // and is dropped.
    if (rest.find('\\') == std::string::npos) names.push_back(rest);
  }
  // The registry lists sub-keys in alphabetical order.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return ToLowerAscii(a) < ToLowerAscii(b); });
  return names;
}

std::optional<SettingsValue> CSettingsFile::GetValue(std::string_view key, std::string_view name) const {
  const Section* s = FindSection(NormalizeKey(key));
  if (!s) return std::nullopt;
  // A name that a hand-written file repeats resolves to its first entry.
  for (const auto& e : s->entries)
    if (EqualNoCase(e.name, name)) return e.value;
  return std::nullopt;
}

void CSettingsFile::CreateKey(std::string_view key) {
  std::string full = NormalizeKey(key);
  // For "A\B\C" the loop tries "A", then "A\B", then the whole path, where find returns npos and
  // substr takes everything. A key that exists in another case keeps its spelling.
  size_t pos = 0;
  while (pos != std::string::npos && !full.empty()) {
    pos = full.find('\\', pos + 1);
    std::string part = full.substr(0, pos);
    if (!FindSection(part)) sections_.push_back({part, {}});
  }
}

void CSettingsFile::SetValue(std::string_view key, std::string_view name, SettingsValue value) {
  CreateKey(key);
  Section* s = FindSection(NormalizeKey(key));
  // A value that exists keeps its place and the spelling of its name; only type and text change.
  for (auto& e : s->entries) {
    if (EqualNoCase(e.name, name)) {
      e.value = std::move(value);
      return;
    }
  }
  s->entries.push_back({std::string(name), std::move(value)});
}

bool CSettingsFile::RemoveValue(std::string_view key, std::string_view name) {
  Section* s = FindSection(NormalizeKey(key));
  if (!s) return false;
  auto it =
      std::find_if(s->entries.begin(), s->entries.end(), [&](const Entry& e) { return EqualNoCase(e.name, name); });
  if (it == s->entries.end()) return false;
  s->entries.erase(it);
  return true;
}

bool CSettingsFile::RemoveKey(std::string_view key) {
  std::string full = NormalizeKey(key);
  if (full.empty() || !FindSection(full)) return false;
  std::erase_if(sections_, [&](const Section& s) {
    // The character after the prefix must be a separator, so removing "A\B" leaves "A\BC" alone.
    return EqualNoCase(s.key, full) || (s.key.size() > full.size() && s.key[full.size()] == '\\' &&
                                        EqualNoCase(std::string_view(s.key).substr(0, full.size()), full));
  });
  return true;
}

std::string MachineSettingsPath() {
  if (const char* path = std::getenv("VARN_MACHINE_SETTINGS"); path && *path) return path;
  return "/etc/varn/registry.ini";
}

std::string UserSettingsPath() {
  if (const char* path = std::getenv("VARN_USER_SETTINGS"); path && *path) return path;
  return HomeConfigFolder() + "/varn/registry.ini";
}
