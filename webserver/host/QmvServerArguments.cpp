/*
 * Prepares the server's argument list in steps. Complete edits the given arguments and appends
 * defaults, AddHttpsOptions may append the cipher list, and ServerVector copies the result.
 * ServerVector has to run last, since its limits must also cover what the other two add. A dropped
 * switch is blanked in place, not erased, and ServerVector skips the blanks.
 */
#include "QmvServerArguments.h"

#include "QmvCommandLine.h"

#include <string_view>

namespace {

// Options found on the command line; Complete appends a default for those still false.
struct GivenOptions {
  bool http_port = false;
  bool config = false;
  bool docroot = false;
  bool http_address = false;
  bool deploy_path = false;
};

// The first rule whose prefix matches decides; the order is the one of the checks below.
void EditArgument(std::string& argument, GivenOptions& given) {
  const auto starts = [&](std::string_view prefix) { return argument.starts_with(prefix); };
  // "--https-port=443" does not match this prefix, because its "s" stands where the "-" is
  // expected.
  if (starts("--http-port")) {
    given.http_port = true;
  } else if (starts("--config")) {
    given.config = true;
  } else if (starts("--docroot")) {
    given.docroot = true;
  } else if (starts("--http-address")) {
    given.http_address = true;
  } else if (starts("--deploy-path")) {
    given.deploy_path = true;
  } else if (starts("-customdir")) {
    // The form a dedicated session process reads again as "--customdir:".
    argument = "-" + argument;
  } else if (argument == "-runasexe" || starts("-port")) {
    argument.clear();
  }
}

}  // namespace

void QmvServerArguments::Complete(std::vector<std::string>& arguments, int http_port, bool child,
                                  const std::string& program_folder, const std::string& docroot, const Sink& print) {
  GivenOptions given;
  for (size_t i = 0; i < arguments.size(); ++i) {
    EditArgument(arguments[i], given);
    print("ARG" + std::to_string(i) + " = " + arguments[i] + "\r\n");
  }
  if (!given.http_address) arguments.push_back("--http-address=0.0.0.0");
  if (!given.deploy_path) arguments.push_back("--deploy-path=/");
  // A child gets no default port; one given on its command line is kept.
  if (!given.http_port && !child) arguments.push_back("--http-port=" + std::to_string(http_port));
  if (!given.docroot) arguments.push_back("--docroot=" + docroot);
  if (!given.config) arguments.push_back("--config=" + program_folder + "wt_config.xml");
}

// The last port wins, and one without digits reads as 0, which still counts as HTTPS. A child gets
// the port returned but no cipher list.
int QmvServerArguments::AddHttpsOptions(std::vector<std::string>& arguments, bool child, const Sink& print) {
  constexpr std::string_view prefix = "--https-port=";
  int https_port = -1;
  for (const std::string& argument : arguments)
    if (argument.starts_with(prefix)) https_port = QmvCommandLine::DecimalValue(argument.substr(prefix.size()));
  if (!child && https_port >= 0) {
    print(std::string("SSL Cipher list = ") + kCipherList + "\r\n");
    arguments.push_back(std::string("--ssl-cipherlist=") + kCipherList);
  }
  return https_port;
}

std::vector<std::string> QmvServerArguments::ServerVector(const std::vector<std::string>& arguments,
                                                          const Sink& print) {
  std::vector<std::string> vector;
  for (const std::string& argument : arguments) {
    if (argument.empty()) continue;
    // An argument of exactly 1023 bytes passes and one of 1024 throws. The number in the message
    // is the position among the non-empty arguments, not in the input.
    if (argument.size() > kMaxArgumentBytes)
      throw TooLong("server argument " + std::to_string(vector.size()) + " is " + std::to_string(argument.size()) +
                    " bytes long, more than " + std::to_string(kMaxArgumentBytes));
    // Tested before the append, so the 50th argument still goes in and the 51st throws. Blank ones
    // do not count.
    if (vector.size() == kMaxArguments)
      throw TooLong("more than " + std::to_string(kMaxArguments) + " server arguments");
    print("starting parameter _argv[" + std::to_string(vector.size()) + "] = " + argument + "\r\n");
    vector.push_back(argument);
  }
  return vector;
}
