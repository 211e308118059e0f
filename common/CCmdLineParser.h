#pragma once
// Command-line switches of the programs ("-port:10000", "/runasexe", "-customdir:"/srv/x"").
// A switch is an argument that begins with "-" or "/"; a "/" argument whose name holds a
// further "/" is a Linux path, not a switch. The name runs to the first ":", the value after it.

#include <map>
#include <string>
#include <vector>

class CCmdLineParser {
 public:
  using SwitchMap = std::map<std::string, std::string>;

  // Parses the text when one is given, splitting it into arguments at blanks outside quotes.
  explicit CCmdLineParser(const char* cmdLine = nullptr, bool caseSensitive = false);
  // The program's arguments; argv[0], the program itself, is not parsed.
  CCmdLineParser(int argc, const char* const* argv, bool caseSensitive = false);
  explicit CCmdLineParser(const std::vector<std::string>& args, bool caseSensitive = false);
  virtual ~CCmdLineParser();

  void Parse(const std::vector<std::string>& args);
  void Parse(const std::string& cmdLine);

  // The name is lower-cased unless the parser is case-sensitive.
  SwitchMap::const_iterator FindKey(const std::string& name) const;
  bool HasKey(const std::string& name) const;
  // The switch's value (empty for a switch without one); null when it was not given.
  const std::string* GetValue(const std::string& name) const;

  const std::string& CmdLine() const { return cmd_line_; }
  const SwitchMap& Switches() const { return switches_; }

  // Splits a command-line text into arguments: blanks separate them; double quotes group
  // blanks into one argument, are removed, and a closing quote ends the argument.
  static std::vector<std::string> SplitArguments(const std::string& cmdLine);

 private:
  void ParseArgument(const std::string& arg);
  std::string KeyOf(std::string name) const;

  std::string cmd_line_;
  SwitchMap switches_;
  bool case_sensitive_ = false;
};
