#pragma once
// The user-interface texts of one language: the Spanish text is the key, a missing entry
// gives the key back. Each language is a JSON object in "<folder>/<language>.json", read once
// per process (again when the file changes) and shared by every client.

#include <memory>
#include <string>
#include <unordered_map>

class TranslationTable {
 public:
  // VARN_TRANSLATIONS_DIR, else "translations" beside the program, else the build tree's copy.
  static std::string Folder();
  // The table of `language` from Folder(). A language without a file gives an empty table;
  // an unreadable or malformed file gives nullptr and the reason in `error`.
  static std::shared_ptr<const TranslationTable> Load(const std::string& language, std::string& error);
  static std::shared_ptr<const TranslationTable> LoadFile(const std::string& path, std::string& error);

  // The translation, or the key when the table has none (or an empty one).
  const std::string& Lookup(const std::string& key) const;
  size_t size() const { return texts_.size(); }

 private:
  std::unordered_map<std::string, std::string> texts_;
};
