/*
 * Extracts version data from an ELF section: the raw block is decoded into a map of query paths to
 * bytes, from which the fixed info and the texts of one translation are copied into the public
 * members. Create reads the section and passes it to CreateFromBlock, which does the decoding. The
 * translation is picked by the user's locale, with fallbacks, and its two numbers form the path
 * prefix under which the texts are looked up.
 */
#include "CFileVersionInfo.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "ElfSection.h"
#include "FileUtils.h"

namespace {

using VersionValues = std::map<std::string, std::string>;  // query path → value bytes

constexpr char kBlockMagic[] = "VARNVER1";

struct Translation {
  uint16_t language;
  uint16_t codePage;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Two digits make one byte, high digit first: "5C" gives 5 * 16 + 12 = 92, a backslash. An odd
// length or a character that is not a hex digit rejects the whole text; an empty text gives an
// empty value.
std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]);
    int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// The block is the magic followed by ";" hex(query path) ":" hex(value) records, up to a NUL.
std::optional<VersionValues> ParseBlock(const std::string& block) {
  // Going through c_str() ends the view at the first NUL, so section padding after the records is
  // not parsed.
  std::string_view text(block.c_str());
  if (text.rfind(kBlockMagic, 0) != 0) return std::nullopt;
  text.remove_prefix(std::strlen(kBlockMagic));
  VersionValues values;
  while (!text.empty()) {
    if (text.front() != ';') return std::nullopt;
    size_t colon = text.find(':');
    // The search starts at 1 to skip this record's own ";". In ";5C:41;..." the colon is at 3 and
    // the end at 6, giving the path "\" and the value "A". The last record has no further ";", so
    // end is npos and the value takes the rest.
    size_t end = text.find(';', 1);
    if (colon == std::string_view::npos || colon > end) return std::nullopt;
    std::optional<std::string> path = FromHex(text.substr(1, colon - 1));
    std::optional<std::string> value = FromHex(text.substr(colon + 1, end == text.npos ? end : end - colon - 1));
    if (!path || !value) return std::nullopt;
    // With a repeated path the first record is kept.
    values.emplace(*path, *value);
    text.remove_prefix(end == text.npos ? text.size() : end);
  }
  return values;
}

std::vector<Translation> Translations(const VersionValues& values) {
  std::vector<Translation> list;
  auto it = values.find("\\VarFileInfo\\Translation");
  if (it == values.end()) return list;
  const std::string& bytes = it->second;
  // Words are stored low byte first: the bytes 09 04 B0 04 give language 0x0409 and code page
  // 0x04B0.
  auto word = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  // A tail shorter than four bytes is ignored.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) list.push_back({word(i), word(i + 2)});
  return list;
}

// The first entry of exactly this language, else the first of its primary language.
const Translation* FindLanguage(const std::vector<Translation>& list, uint16_t language) {
  for (const Translation& t : list)
    if (t.language == language) return &t;
  for (const Translation& t : list)
    if ((t.language & 0xFF) == (language & 0xFF)) return &t;
  return nullptr;
}

std::optional<Translation> ChooseTranslation(const std::vector<Translation>& list) {
  if (list.empty()) return std::nullopt;
  uint16_t user = GetUserDefaultLangID();
  // Tries the user's language, then neutral (0), then English (9), each by exact id before primary
  // language. A list with only 0x0809 thus serves a user of 0x0409 in the first round.
  for (uint16_t language : {user, uint16_t{0}, uint16_t{9}})
    if (const Translation* t = FindLanguage(list, language)) return *t;
  return list.front();
}

std::string TextValue(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

struct LanguageId {
  const char* prefix;  // language, or language_territory
  uint16_t id;
};
// The first match wins, so "pt_BR" must stay ahead of "pt", which would also accept a locale such
// as "pt_BR.UTF-8".
constexpr LanguageId kLanguageIds[] = {
    {"pt_BR", 0x0416}, {"en", 0x0409}, {"es", 0x0C0A}, {"fr", 0x040C},
    {"de", 0x0407},    {"it", 0x0410}, {"pt", 0x0816}, {"ca", 0x0403},
};

// A variable that is set but empty counts as unset, and the next one is tried.
std::string UserLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return "";
}

}  // namespace

// During construction this virtual call runs this class's Reset, even for a derived object.
CFileVersionInfo::CFileVersionInfo() { Reset(); }

void CFileVersionInfo::Reset() {
  file_info = {};
  for (std::string* text :
       {&company_name, &file_description, &file_version, &internal_name, &legal_notice, &orig_file_name, &product_name,
        &product_version, &comments, &legal_trademarks, &private_build, &special_build})
    text->clear();
}

bool CFileVersionInfo::Create(const std::string& path) {
  // Needed here as well as in CreateFromBlock, which is not reached when the section can't be
  // read.
  Reset();
  std::optional<std::string> block = ReadElfSection(path, ".varn_version");
  return block && CreateFromBlock(*block);
}

bool CFileVersionInfo::CreateForModule() { return Create(GetModuleFilePath(nullptr)); }

bool CFileVersionInfo::CreateFromBlock(const std::string& block) {
  Reset();
  std::optional<VersionValues> values = ParseBlock(block);
  if (!values) return false;
  // The bytes are copied as they stand, so the size must match the struct exactly; otherwise
  // file_info stays zeroed.
  if (auto fixed = values->find("\\"); fixed != values->end() && fixed->second.size() == 52)
    std::memcpy(&file_info, fixed->second.data(), sizeof file_info);
  std::optional<Translation> translation = ChooseTranslation(Translations(*values));
  // A block without translations still counts as read; only the texts stay empty.
  if (!translation) return true;
  char prefix[64];
  // Four upper-case hex digits each, as in "\StringFileInfo\040904B0\"; the map lookup is
  // case-sensitive, so the block's paths must be spelled the same way.
  std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04X%04X\\", translation->language, translation->codePage);
  const std::pair<const char*, std::string*> names[] = {
      {"CompanyName", &company_name},    {"FileDescription", &file_description},
      {"FileVersion", &file_version},    {"InternalName", &internal_name},
      {"LegalCopyright", &legal_notice}, {"OriginalFileName", &orig_file_name},
      {"ProductName", &product_name},    {"ProductVersion", &product_version},
      {"Comments", &comments},           {"LegalTrademarks", &legal_trademarks},
      {"PrivateBuild", &private_build},  {"SpecialBuild", &special_build}};
  for (const auto& [name, member] : names)
    if (auto it = values->find(prefix + std::string(name)); it != values->end()) *member = TextValue(it->second);
  return true;
}

uint16_t GetUserDefaultLangID() {
  std::string locale = UserLocaleName();
  for (const LanguageId& entry : kLanguageIds) {
    size_t length = std::strlen(entry.prefix);
    // A locale shorter than the prefix also compares unequal, so locale[length] below is within
    // the text.
    if (locale.compare(0, length, entry.prefix) != 0) continue;
    // "es" must not take "est" or similar: the language ends at "_", "." or "@".
    if (locale.size() == length || std::strchr("_.@", locale[length])) return entry.id;
  }
  return 0x0409;
}
