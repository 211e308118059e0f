/*
 * Fills the start-up state from two readings of the same arguments. CCmdLineParser supplies the
 * run mode, port and custom directory switches; a scan of the raw arguments then records each one
 * and picks out the two prefixed forms. The scan's custom directory wins, because the parser's
 * value only fills an empty one.
 */
#include "QmvCommandLine.h"

#include <common/CCmdLineParser.h>

#include <cctype>

namespace {

constexpr std::string_view kParentPortPrefix = "--parent-port=";
constexpr std::string_view kCustomDirPrefix = "--customdir:";

// The empty case is needed because begin() + 1 would run past the end.
std::vector<std::string> WithoutProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return {};
  return {argv.begin() + 1, argv.end()};
}

// The run script passes the word without a switch prefix.
bool HasBareRunAsExe(const std::vector<std::string>& argv) {
  // Starts at 1 so that the program path is not compared.
  for (size_t i = 1; i < argv.size(); ++i)
    if (argv[i] == "runasexe") return true;
  return false;
}

// A parent port makes this process a child and switches service mode off, whatever the other
// switches say. When "--customdir:" is repeated, the last one stays.
void ReadArgument(const std::string& argument, QmvHostState& state) {
  state.arguments.push_back(argument);
  if (argument.starts_with(kParentPortPrefix)) {
    state.child = true;
    state.run_as_service = false;
    state.parent_port = QmvCommandLine::DecimalValue(argument.substr(kParentPortPrefix.size()));
    return;
  }
  if (argument.starts_with(kCustomDirPrefix)) state.custom_dir = argument.substr(kCustomDirPrefix.size());
}

void TraceChildMode(const QmvHostState& state, const QmvCommandLine::Sink& trace) {
  trace("Starting as CHILD server");
  if (state.custom_dir.empty())
    trace("CHILD server starting on DEFAULT directory");
  else
    trace("CHILD server customdir:" + state.custom_dir);
}

}  // namespace

void QmvCommandLine::Read(const std::vector<std::string>& argv, QmvHostState& state, const Sink& trace,
                          const Sink& print) {
  const CCmdLineParser parser(WithoutProgram(argv));
  if (parser.HasKey("runasexe") || HasBareRunAsExe(argv)) state.run_as_service = false;
  if (const std::string* port = parser.GetValue("port")) state.http_port = DecimalValue(*port);

  for (size_t i = 0; i < argv.size(); ++i) {
    // Counted from 1, so "arg1" is the program path.
    trace("arg" + std::to_string(i + 1) + "=" + argv[i]);
    ReadArgument(argv[i], state);
  }
  if (state.child) TraceChildMode(state, trace);

  const std::string* customdir = parser.GetValue("customdir");
  if (customdir || !state.custom_dir.empty()) {
    if (state.custom_dir.empty() && customdir) state.custom_dir = *customdir;
    print("\r\nSTARTING ON CUSTOM DIRECTORY: " + state.custom_dir + "\r\n");
  }
}

std::string QmvCommandLine::Joined(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& argument : argv) {
    if (!text.empty()) text += ' ';
    text += argument;
  }
  return text;
}

// Skips leading white space, takes one sign, then reads digits up to the first other character: "
// 8080x" gives 8080, "-5" gives -5 and "abc" gives 0.
int QmvCommandLine::DecimalValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  // The limit is tested before each digit, so the value stays below 10,000,000 and cannot
  // overflow: "12345678" stops at 1234567.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 1'000'000; ++i)
    value = value * 10 + (text[i] - '0');
  return static_cast<int>(negative ? -value : value);
}
