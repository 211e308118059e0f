/*
 * Turns a command line, given as one text or as separate arguments, into a map from switch name to
 * value. A text is first split into arguments; both forms then pass through the same vector Parse,
 * which empties the previous result and hands each argument to ParseArgument. Lookups fold the
 * name with the same KeyOf used for storing, so both sides agree on case.
 */
#include "CCmdLineParser.h"

#include <utility>

#include "TextUtils.h"

CCmdLineParser::CCmdLineParser(const char* cmdLine, bool caseSensitive) : case_sensitive_(caseSensitive) {
  if (cmdLine) Parse(std::string(cmdLine));
}

CCmdLineParser::CCmdLineParser(int argc, const char* const* argv, bool caseSensitive) : case_sensitive_(caseSensitive) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  Parse(args);
}

CCmdLineParser::CCmdLineParser(const std::vector<std::string>& args, bool caseSensitive)
    : case_sensitive_(caseSensitive) {
  Parse(args);
}

CCmdLineParser::~CCmdLineParser() {
  switches_.clear();
  cmd_line_.clear();
}

void CCmdLineParser::Parse(const std::string& cmdLine) {
  Parse(SplitArguments(cmdLine));
  // Set after the vector Parse, which rebuilds cmd_line_ from the split arguments and so would
  // lose the quotes and the original spacing.
  cmd_line_ = cmdLine;
}

void CCmdLineParser::Parse(const std::vector<std::string>& args) {
  cmd_line_.clear();
  switches_.clear();
  for (const std::string& arg : args) {
    if (!cmd_line_.empty()) cmd_line_ += ' ';
    cmd_line_ += arg;
    ParseArgument(arg);
  }
}

void CCmdLineParser::ParseArgument(const std::string& arg) {
  if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) return;
  size_t colon = arg.find(':');
  // For "-port:10000" the colon is at 5, so the name is the 4 characters "port"; without a colon
  // it is the rest of the argument.
  std::string name = arg.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
  if (name.empty()) return;
  // "/srv/varn" is a path given as a value, not the switch "srv/varn".
  if (arg[0] == '/' && name.find('/') != std::string::npos) return;
  std::string value = colon == std::string::npos ? std::string() : arg.substr(colon + 1);
  // Quotes survive only in arguments that did not come from SplitArguments. Without a closing
  // quote the value runs to the end.
  if (!value.empty() && value.front() == '"') value = value.substr(1, value.find('"', 1) - 1);
  switches_.emplace(KeyOf(std::move(name)), std::move(value));  // the first occurrence wins
}

std::string CCmdLineParser::KeyOf(std::string name) const {
  return case_sensitive_ ? name : ToLowerAscii(std::move(name));
}

CCmdLineParser::SwitchMap::const_iterator CCmdLineParser::FindKey(const std::string& name) const {
  return switches_.find(KeyOf(name));
}

bool CCmdLineParser::HasKey(const std::string& name) const { return FindKey(name) != switches_.end(); }

// The pointer refers into switches_, so the next Parse invalidates it.
const std::string* CCmdLineParser::GetValue(const std::string& name) const {
  auto it = FindKey(name);
  return it == switches_.end() ? nullptr : &it->second;
}

std::vector<std::string> CCmdLineParser::SplitArguments(const std::string& cmdLine) {
  std::vector<std::string> args;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  auto finish = [&] {
    if (inArgument) args.push_back(std::move(current));
    current.clear();
    inArgument = false;
  };
  for (char c : cmdLine) {
    if (quoted) {
      if (c != '"') {
        current += c;
        continue;
      }
      quoted = false;
      finish();
    } else if (c == '"') {
      quoted = true;
      // Set at the opening quote so that "" still yields an empty argument.
      inArgument = true;
    } else if (c == ' ' || c == '\t') {
      finish();
    } else {
      current += c;
      inArgument = true;
    }
  }
  finish();
  return args;
}
