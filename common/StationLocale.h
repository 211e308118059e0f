#pragma once
// The locale of the station's dates: the "system" date pattern and the day and month names.
// It is the locale the station configuration names, else the machine's locale setting
// (Debian's /etc/default/locale), never the process environment: a service manager starts the
// programs without LANG, and the same station must read "05/12/2024" alike in every program.

#include <string>

class StationLocale {
 public:
  static constexpr const char* kMachineSettingFile = "/etc/default/locale";

  // The station's locale from now on in this process; empty goes back to the machine's setting.
  static void Set(const std::string& name);
  // The locale name in use: the one set, else the machine's setting (read once).
  static std::string Name();
  // LC_TIME, else LANG, of a locale setting file ("KEY=value" lines, the value optionally
  // quoted); empty when the file names neither.
  static std::string MachineSetting(const std::string& path);
  // Whether the name stands for a language: not empty and not the C or POSIX locale, which
  // have no date conventions of their own.
  static bool NamesALanguage(const std::string& name);
};
