#pragma once
// Turns the program's argument list into the web server's arguments: drops our own switches,
// adds the address, deploy path, port, docroot and configuration that were not given, and
// the cipher list with HTTPS.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class QmvServerArguments {
 public:
  using Sink = std::function<void(const std::string&)>;
  static constexpr const char* kCipherList = "TLSv1.2+HIGH:!SSLv2";
  // The server's argument buffers: at most 50 arguments of at most 1023 bytes each.
  static constexpr size_t kMaxArguments = 50;
  static constexpr size_t kMaxArgumentBytes = 1023;

  // Thrown when the arguments do not fit the buffers; the server must not start then.
  class TooLong : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Edits `arguments` in place and appends what is missing. `docroot` has no trailing
  // separator, `program_folder` has one.
  static void Complete(std::vector<std::string>& arguments, int http_port, bool child,
                       const std::string& program_folder, const std::string& docroot, const Sink& print);

  // The port of the last "--https-port=" (-1 without one); outside child mode a port of 0 or
  // more appends the cipher list.
  static int AddHttpsOptions(std::vector<std::string>& arguments, bool child, const Sink& print);

  // The non-empty arguments, in order; throws TooLong when they do not fit the buffers.
  static std::vector<std::string> ServerVector(const std::vector<std::string>& arguments, const Sink& print);
};
