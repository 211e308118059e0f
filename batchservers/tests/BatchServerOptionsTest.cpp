/*
 * Checks how command-line arguments and a server kind's profile become the options a batch server
 * starts with: service or console mode, the port, and a custom directory. Each case goes through
 * the same reader, which also gets a callback for the text it prints.
 */
#include "BatchServerOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(BatchServerOptions, CommandLineDecidesModeAndPort) {
  struct Case {
    const char* name;
    BatchServerKind kind;
    std::vector<std::string> argv;
    bool service;
    int port;
  };
  // An explicit port beats -webmonitor's 8999 whichever comes first. The value must hang on the
  // switch with a colon: "-port" followed by a separate "9100" gives port 0, not the processing
  // server's default 9008.
  const Case cases[] = {
      {"input, console", BatchServerKind::Input, {"p", "-runasexe"}, false, 9007},
      {"processing, console", BatchServerKind::Processing, {"p", "/runasexe"}, false, 9008},
      {"output, console", BatchServerKind::Output, {"p", "-runasexe"}, false, 9009},
      {"output, service", BatchServerKind::Output, {"p"}, true, 9009},
      {"webmonitor", BatchServerKind::Processing, {"p", "-runasexe", "-webmonitor"}, false, 8999},
      {"port wins over webmonitor",
       BatchServerKind::Processing,
       {"p", "-runasexe", "-webmonitor", "-port:9100"},
       false,
       9100},
      {"port before webmonitor still wins",
       BatchServerKind::Processing,
       {"p", "-port:9100", "-webmonitor"},
       true,
       9100},
      {"webmonitor only for the processing server", BatchServerKind::Output, {"p", "-webmonitor"}, true, 9009},
      {"a blank before the value", BatchServerKind::Processing, {"p", "-runasexe", "-port", "9100"}, false, 0},
      {"switch names in any case", BatchServerKind::Input, {"p", "-RunAsExe", "-PORT:9200"}, false, 9200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BatchServerOptions options = BatchServerOptions::Read(c.argv, ProfileOf(c.kind), [](const std::string&) {});
    EXPECT_EQ(options.run_as_service, c.service);
    EXPECT_EQ(options.port, c.port);
    EXPECT_FALSE(options.custom_dir);
  }
}

TEST(BatchServerOptions, CustomDirectoryIsAnnounced) {
  std::string printed;
  const BatchServerOptions options =
      BatchServerOptions::Read({"p", "-runasexe", "-customdir:\"/srv/station one\""},
                               ProfileOf(BatchServerKind::Output), [&](const std::string& text) { printed += text; });
  // Asserted, not just expected, because the next line dereferences the optional. The quotes
  // around the directory are gone from both the option and the printed text.
  ASSERT_TRUE(options.custom_dir);
  EXPECT_EQ(*options.custom_dir, "/srv/station one");
  EXPECT_EQ(printed, "\r\nSTARTING ON CUSTOM DIRECTORY: /srv/station one\r\n");
}

}  // namespace
