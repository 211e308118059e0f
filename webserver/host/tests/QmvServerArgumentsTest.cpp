/*
 * Fixes the behaviour of the three steps that turn the program's arguments into the web server's
 * own. Complete edits the list in place, AddHttpsOptions reports the HTTPS port and may append a
 * cipher list, and ServerVector drops empty strings and enforces the size limits. Results are
 * compared as whole vectors, so the order of the options and the empty placeholders are part of
 * what must not change.
 */
#include "QmvServerArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

// Serves the tests that do not look at the printed lines.
const auto kIgnore = [](const std::string&) {};

struct CompleteCase {
  const char* name;
  Arguments arguments;
  int http_port;
  bool child;
  Arguments expected;
};

// Dropped switches become empty strings and keep their place; ServerVector removes them later. The
// port option is built from the http_port parameter, not from the list: with "-port" and "8080" as
// separate arguments and a parameter of 10000, "8080" stays and "--http-port=10000" is added. The
// "-runasexetoo" argument shows that a longer word beginning like a switch is left alone.
TEST(QmvServerArguments, CompletesWhatWasNotGiven) {
  const std::vector<CompleteCase> cases = {
      {"no arguments",
       {"/opt/varn/varn_qmv"},
       10000,
       false,
       {"/opt/varn/varn_qmv", "--http-address=0.0.0.0", "--deploy-path=/", "--http-port=10000",
        "--docroot=/opt/varn/docroot", "--config=/opt/varn/wt_config.xml"}},
      {"runasexe and port are dropped",
       {"varn_qmv", "-runasexe", "-port:8080"},
       8080,
       false,
       {"varn_qmv", "", "", "--http-address=0.0.0.0", "--deploy-path=/", "--http-port=8080",
        "--docroot=/opt/varn/docroot", "--config=/opt/varn/wt_config.xml"}},
      {"a port value of its own stays",
       {"varn_qmv", "-port", "8080"},
       10000,
       false,
       {"varn_qmv", "", "8080", "--http-address=0.0.0.0", "--deploy-path=/", "--http-port=10000",
        "--docroot=/opt/varn/docroot", "--config=/opt/varn/wt_config.xml"}},
      {"given options are kept and not added",
       {"varn_qmv", "--http-port=9000", "--http-address=127.0.0.1", "--deploy-path=/x", "--docroot=/d",
        "--config=/c.xml"},
       10000,
       false,
       {"varn_qmv", "--http-port=9000", "--http-address=127.0.0.1", "--deploy-path=/x", "--docroot=/d",
        "--config=/c.xml"}},
      {"child mode gets no port",
       {"varn_qmv", "--parent-port=5000"},
       10000,
       true,
       {"varn_qmv", "--parent-port=5000", "--http-address=0.0.0.0", "--deploy-path=/", "--docroot=/opt/varn/docroot",
        "--config=/opt/varn/wt_config.xml"}},
      {"customdir becomes the child's form",
       {"varn_qmv", "-customdir:X", "-runasexetoo"},
       10000,
       false,
       {"varn_qmv", "--customdir:X", "-runasexetoo", "--http-address=0.0.0.0", "--deploy-path=/", "--http-port=10000",
        "--docroot=/opt/varn/docroot", "--config=/opt/varn/wt_config.xml"}},
  };
  for (const CompleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Complete changes its argument, and the cases are const, so it works on a copy.
    Arguments arguments = c.arguments;
    // The program folder ends in a slash and the docroot does not. The configuration path is the
    // folder plus the file name, "/opt/varn/wt_config.xml".
    QmvServerArguments::Complete(arguments, c.http_port, c.child, "/opt/varn/", "/opt/varn/docroot", kIgnore);
    EXPECT_EQ(arguments, c.expected);
  }
}

// An https_port of -1 means that no such option was given. Port 0 counts as given, so it still
// brings the cipher list.
struct HttpsCase {
  const char* name;
  Arguments arguments;
  bool child;
  int https_port;
  bool cipher_list_added;
};

// The list is appended even when the caller has passed one, and it then stands after the caller's.
// Child mode still reports the port but leaves the arguments as they were.
TEST(QmvServerArguments, AddsTheCipherListWithHttps) {
  const std::vector<HttpsCase> cases = {
      {"no https", {"varn_qmv"}, false, -1, false},
      {"https port", {"varn_qmv", "--https-port=443"}, false, 443, true},
      {"https port 0", {"varn_qmv", "--https-port=0"}, false, 0, true},
      {"the last https port wins", {"varn_qmv", "--https-port=443", "--https-port=8443"}, false, 8443, true},
      {"a cipher list of the caller's own",
       {"varn_qmv", "--https-port=443", "--ssl-cipherlist=HIGH"},
       false,
       443,
       true},
      {"child mode", {"varn_qmv", "--https-port=443"}, true, 443, false},
  };
  for (const HttpsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Arguments arguments = c.arguments;
    EXPECT_EQ(QmvServerArguments::AddHttpsOptions(arguments, c.child, kIgnore), c.https_port);
    // The expected list is built from the input, which also proves that nothing else was changed
    // and that the addition comes last.
    Arguments expected = c.arguments;
    if (c.cipher_list_added) expected.push_back("--ssl-cipherlist=TLSv1.2+HIGH:!SSLv2");
    EXPECT_EQ(arguments, expected);
  }
}

// Numbers follow the position in the result, not in the input: "--http-port=1" is element 2 of the
// input but is printed as _argv[1], because the empty string before it is skipped.
TEST(QmvServerArguments, ServerVectorSkipsEmptyArgumentsAndNumbersThem) {
  std::vector<std::string> lines;
  const Arguments vector = QmvServerArguments::ServerVector(
      {"varn_qmv", "", "--http-port=1"}, [&lines](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(vector, (Arguments{"varn_qmv", "--http-port=1"}));
  EXPECT_EQ(lines, (std::vector<std::string>{"starting parameter _argv[0] = varn_qmv\r\n",
                                             "starting parameter _argv[1] = --http-port=1\r\n"}));
}

struct OverflowCase {
  const char* name;
  Arguments arguments;
  std::string error;  // empty: the vector fits
};

// The limits are 50 arguments, counting the first element, and 1023 bytes in one argument. The
// cases sit on both sides of each limit.
TEST(QmvServerArguments, RefusesArgumentsThatOverflowTheBuffers) {
  Arguments fifty(50, "--x");
  Arguments fifty_one(51, "--x");
  Arguments fifty_with_empties = fifty;
  // Five empty strings after the first element make 55 in all, of which 50 count, so this vector
  // must still fit.
  fifty_with_empties.insert(fifty_with_empties.begin() + 1, 5, "");
  const std::vector<OverflowCase> cases = {
      {"50 arguments fit", fifty, ""},
      {"empty ones do not count", fifty_with_empties, ""},
      {"51 arguments", fifty_one, "more than 50 server arguments"},
      {"1023 bytes fit", {"varn_qmv", std::string(1023, 'a')}, ""},
      {"1024 bytes", {"varn_qmv", std::string(1024, 'a')}, "server argument 1 is 1024 bytes long, more than 1023"},
  };
  for (const OverflowCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.error.empty()) {
      EXPECT_NO_THROW(QmvServerArguments::ServerVector(c.arguments, kIgnore));
      continue;
    }
    try {
      QmvServerArguments::ServerVector(c.arguments, kIgnore);
      // Reached when nothing was thrown; without it a missing refusal would pass unnoticed.
      ADD_FAILURE() << "no refusal";
    } catch (const QmvServerArguments::TooLong& error) {
      // The message gives the position of the long argument with the program path as 0, and its
      // exact length.
      EXPECT_EQ(error.what(), c.error);
    }
  }
}

}  // namespace
