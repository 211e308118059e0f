#pragma once
// The option text of an intake call (C_Varnex_Batch::AddElementToJob): "name=value" items
// joined by ";", the mark "**MODEDROPFILES**" (a dropped file: ask before taking some pages
// of a multipage file) and the page choice "PagesToExtact=*(<pages>)*". Values that come from
// outside (a client's file name, a content type, a path) are written with ImportSpec::Item,
// which quotes them when they hold ";", "=", "*" or a quote, so that they cannot add options.

#include <map>
#include <string>

class ImportSpec {
 public:
  static constexpr const char* kModeDropFiles = "**MODEDROPFILES**";

  // "name=value;" with the value quoted ("…", inner quotes doubled) when it needs it.
  static std::string Item(const std::string& name, const std::string& value);
  // The page choice ";PagesToExtact=*(<pages>)*;"; pages are digits, "-" and "," only
  // (anything else is dropped).
  static std::string PagesItem(const std::string& pages);

  // Reads an option text; what does not parse is ignored.
  explicit ImportSpec(const std::string& text);

  bool drop_files() const { return drop_files_; }
  bool has_pages() const { return has_pages_; }
  const std::string& pages() const { return pages_; }
  // The value of an option, "" when absent.
  std::string Value(const std::string& name) const;
  bool IsTrue(const std::string& name) const { return Value(name) == "true"; }

 private:
  void ReadItem(const std::string& item);

  std::map<std::string, std::string> values_;
  bool drop_files_ = false;
  bool has_pages_ = false;
  std::string pages_;
};

// The pages (1-based) that a page choice such as "1-3,5,8-" keeps of a file of `count`
// pages; "" or "1-" keeps all. A choice that names no page of the file keeps none.
bool PageChoiceHolds(const std::string& choice, int page, int count);
