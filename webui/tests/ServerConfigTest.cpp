/*
 * Feeds option lists and small XML files to ServerConfig::fromArguments and checks the settings
 * that come back. The first tests work from the argument list alone, with an empty second
 * argument. The fixture tests write a file and hand over its path, either as --config or as that
 * second argument. A bad value is expected to surface as a WException rather than as a default.
 */
#include <webui/WException.h>
#include <webui/web/ServerConfig.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace webui {
namespace {

// Options are given as "--name=value" and, for --http-port, as two separate arguments, so the
// parser has to consume "9000" together with the name before it.
TEST(ServerConfigTest, ReadsWtOptionsInBothForms) {
  ServerConfig config = ServerConfig::fromArguments(
      {"--http-address=127.0.0.1", "--http-port", "9000", "--https-port=443", "--ssl-certificate=c.pem",
       "--ssl-private-key=k.pem", "--ssl-cipherlist=TLSv1.2+HIGH:!SSLv2", "--docroot=/srv/docroot;/favicon.ico",
       "--deploy-path=/app", "--threads=3", "--customdir:/x", "--parent-port=7000", "--test-event-delay=300"},
      "");
  EXPECT_EQ(config.httpAddress, "127.0.0.1");
  EXPECT_EQ(config.httpPort, 9000);
  EXPECT_EQ(config.httpsPort, 443);
  EXPECT_EQ(config.sslCertificate, "c.pem");
  EXPECT_EQ(config.sslPrivateKey, "k.pem");
  EXPECT_EQ(config.sslCipherList, "TLSv1.2+HIGH:!SSLv2");
  // The docroot ends at the semicolon: "/srv/docroot;/favicon.ico" gives "/srv/docroot".
  EXPECT_EQ(config.docroot, "/srv/docroot");
  EXPECT_EQ(config.deployPrefix(), "/app/");
  EXPECT_EQ(config.threads, 3);
  EXPECT_EQ(config.parentPort, 7000);
  EXPECT_EQ(config.testEventDelay, std::chrono::milliseconds(300));
  // The exact comparison also proves that the separate "9000" was taken as a value and not left
  // over as an argument of its own.
  EXPECT_EQ(config.unrecognised, std::vector<std::string>{"--customdir:/x"});
}

TEST(ServerConfigTest, RefusesBadValuesWithTheirName) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // A number must fill the whole value, so "80x" is not read as 80, and 70000 lies above 65535,
  // the highest port. The last case ends the list right after the name.
  const Case cases[] = {
      {{"--http-port=80x"}, "Invalid value for --http-port: \"80x\""},
      {{"--https-port=70000"}, "Invalid value for --https-port: \"70000\""},
      {{"--http-port"}, "Missing value for --http-port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    try {
      ServerConfig::fromArguments(c.arguments, "");
      ADD_FAILURE() << "no exception";
    } catch (const WException& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

class ConfigFileTest : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is used. Opening truncates, which lets one test write several files in turn.
    std::ofstream(path_) << text;
    return path_;
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::filesystem::path path_ =
      std::filesystem::temp_directory_path() / ("webui_config_" + std::to_string(::getpid()) + ".xml");
};

TEST_F(ConfigFileTest, ReadsTimeoutsLimitsThreadsAndProxies) {
  write(R"(<webui>
    <session-timeout>300</session-timeout>
    <bootstrap-timeout>0.5</bootstrap-timeout>
    <read-timeout>2.5</read-timeout>
    <max-request-size>2048</max-request-size>
    <max-formdata-size>64</max-formdata-size>
    <num-threads>4</num-threads>
    <max-session-threads>32</max-session-threads>
    <max-sessions>900</max-sessions>
    <max-unconfirmed-sessions>800</max-unconfirmed-sessions>
    <max-unconfirmed-per-address>7</max-unconfirmed-per-address>
    <trusted-proxies><proxy>10.0.0.1</proxy><proxy>::ffff:10.0.0.2</proxy></trusted-proxies>
  </webui>)");
  ServerConfig config = ServerConfig::fromArguments({"--config=" + path_.string()}, "");
  EXPECT_EQ(config.sessionTimeout, std::chrono::seconds(300));
  EXPECT_EQ(config.bootstrapTimeout, std::chrono::milliseconds(500));
  EXPECT_EQ(config.readTimeout, std::chrono::milliseconds(2500));
  // The file gives sizes in units of 1024 bytes: 2048 becomes 2097152 bytes.
  EXPECT_EQ(config.maxRequestSize, 2048u * 1024);
  EXPECT_EQ(config.maxFormDataSize, 64u * 1024);
  EXPECT_EQ(config.threads, 4);
  EXPECT_EQ(config.maxSessionThreads, 32u);
  EXPECT_EQ(config.maxSessions, 900u);
  EXPECT_EQ(config.maxUnconfirmedSessions, 800u);
  EXPECT_EQ(config.maxUnconfirmedPerAddress, 7u);
  EXPECT_TRUE(config.isTrustedProxy("10.0.0.1"));
  // Plain and IPv4-mapped spellings count as the same address in both directions, whichever one
  // the file lists.
  EXPECT_TRUE(config.isTrustedProxy("10.0.0.2"));
  EXPECT_TRUE(config.isTrustedProxy("::ffff:10.0.0.1"));
  EXPECT_FALSE(config.isTrustedProxy("10.0.0.3"));
}

TEST_F(ConfigFileTest, MissingFileKeepsDefaultsAndBrokenFileIsRefused) {
  ServerConfig defaults = ServerConfig::fromArguments({"--config=/nonexistent/wt_config.xml"}, "");
  EXPECT_EQ(defaults.sessionTimeout, std::chrono::seconds(600));
  // Safe against floods without a file: unconfirmed pages go after 10 s, 50 per address.
  EXPECT_EQ(defaults.bootstrapTimeout, std::chrono::seconds(10));
  EXPECT_EQ(defaults.maxUnconfirmedPerAddress, 50u);
  EXPECT_EQ(defaults.readTimeout, std::chrono::seconds(30));
  EXPECT_TRUE(defaults.trustedProxies.empty());

  write("<webui><session-timeout>soon</session-timeout></webui>");
  EXPECT_THROW(ServerConfig::fromArguments({}, path_.string()), WException);
  // Here the XML itself is cut off, whereas the file before was well formed with a value that is
  // no number.
  write("<webui><session-timeout>");
  EXPECT_THROW(ServerConfig::fromArguments({}, path_.string()), WException);
}

}  // namespace
}  // namespace webui
