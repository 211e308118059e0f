/*
 * Finds, reads and caches the translation files. Load turns a language into a path in Folder(),
 * and LoadFile returns the cached table while the file's write time is unchanged. Tables are
 * shared as const, so a reloaded file gives a new table and clients holding the old one keep it.
 */
#include "TranslationTable.h"

#include <common/FileUtils.h>
#include <common/TextUtils.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#ifndef VARN_BUILD_TRANSLATIONS_DIR
#define VARN_BUILD_TRANSLATIONS_DIR ""
#endif

namespace {

struct CachedTable {
  std::filesystem::file_time_type written;
  std::shared_ptr<const TranslationTable> table;
};

// Guards `cache`, and stays held while a file is parsed, so threads asking together parse it once.
std::mutex cache_mutex;
std::map<std::string, CachedTable> cache;

}  // namespace

std::string TranslationTable::Folder() {
  if (const char* folder = std::getenv("VARN_TRANSLATIONS_DIR"); folder && *folder) return folder;
  std::string beside = GetModuleFolder(nullptr) + "translations";
  if (FolderExists(beside)) return beside;
  return VARN_BUILD_TRANSLATIONS_DIR;
}

std::shared_ptr<const TranslationTable> TranslationTable::Load(const std::string& language, std::string& error) {
  std::string name = ToLowerAscii(language);
  // Language names come from a cookie: only plain names may become file names.
  if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_") != std::string::npos) {
    error = "invalid language name \"" + language + "\"";
    return nullptr;
  }
  return LoadFile(Folder() + "/" + name + ".json", error);
}

std::shared_ptr<const TranslationTable> TranslationTable::LoadFile(const std::string& path, std::string& error) {
  std::error_code code;
  auto written = std::filesystem::last_write_time(path, code);
  // A missing file ends here with an empty table, which is not cached, so a file added later is
  // found.
  if (code) return std::make_shared<TranslationTable>();
  std::lock_guard lock(cache_mutex);
  if (auto found = cache.find(path); found != cache.end() && found->second.written == written)
    return found->second.table;
  std::ifstream in(path, std::ios::binary);
  nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    error = "translation file " + path + " is not a JSON object of texts";
    return nullptr;
  }
  auto table = std::make_shared<TranslationTable>();
  for (const auto& [key, value] : document.items()) {
    if (!value.is_string()) {
      error = "translation file " + path + ": the entry \"" + key + "\" is not a text";
      return nullptr;
    }
    // Empty texts are left out so that Lookup falls back to the key.
    if (!value.get_ref<const std::string&>().empty()) table->texts_[key] = value.get<std::string>();
  }
  // `written` was taken before reading, so a file changed meanwhile shows a newer time and is read
  // again.
  cache[path] = {written, table};
  return table;
}

const std::string& TranslationTable::Lookup(const std::string& key) const {
  auto found = texts_.find(key);
  // Without an entry this is the caller's own `key`, so the reference lives only as long as that
  // string.
  return found == texts_.end() ? key : found->second;
}
