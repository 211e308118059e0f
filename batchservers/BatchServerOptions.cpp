/*
 * Turns the argument list into options by starting from the profile's defaults and applying the
 * switches in sequence, so a later port setting replaces an earlier one.
 */
#include "BatchServerOptions.h"

#include <common/CCmdLineParser.h>

#include <cstdlib>

namespace {

constexpr int kWebMonitorPort = 8999;

}  // namespace

// strtol stops at the first character that is not a digit, so "9100x" gives 9100.
int LeadingNumber(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

BatchServerOptions BatchServerOptions::Read(const std::vector<std::string>& argv, const BatchServerProfile& profile,
                                            const Sink& print) {
  BatchServerOptions options;
  options.port = profile.default_port;
  // An empty list is passed on as it is, because begin() + 1 would then lie past its end.
  const CCmdLineParser parser(argv.empty() ? argv : std::vector<std::string>(argv.begin() + 1, argv.end()));
  if (parser.HasKey("runasexe")) options.run_as_service = false;
  if (profile.kind == BatchServerKind::Processing && parser.HasKey("webmonitor")) options.port = kWebMonitorPort;
  // Read after webmonitor, so an explicit port wins over 8999.
  if (const std::string* port = parser.GetValue("port")) options.port = LeadingNumber(*port);
  if (const std::string* custom = parser.GetValue("customdir")) {
    options.custom_dir = *custom;
    print("\r\nSTARTING ON CUSTOM DIRECTORY: " + *custom + "\r\n");
  }
  return options;
}

std::string BatchServerOptions::CommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (size_t i = 1; i < argv.size(); ++i) line += (i > 1 ? " " : "") + argv[i];
  return line;
}
