// Varn_webclient as a program, over HTTP: the protocol's replies byte for byte with its edge
// cases, scans from SANE's test backend uploaded into a receiver of the test's own, a close
// during a scan, and the orderly end on SIGTERM. Headless throughout.

#include "ClientProgram.h"
#include "PageReceiver.h"

#include <common/CURLEncode.h>
#include <common/ScanPeerSettings.h>
#include <common/StringCipher.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <regex>

namespace {

using webui::test::TestResponse;

constexpr char kHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vlr version=\"1.2\" method=\"";
constexpr char kCda[] = "http://127.0.0.1:10000";

std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  size_t start = text.find(open);
  if (start == std::string::npos) return {};
  start += open.size();
  return text.substr(start, text.find(close, start) - start);
}

// The reply starts with the declaration and the root up to its method, and the rest matches.
bool MatchesAfterHead(const std::string& body, const std::string& rest) {
  return body.starts_with(kHead) && std::regex_match(body.substr(std::string(kHead).size()), std::regex(rest));
}

std::string Proof(const std::string& token, const ScanPeerSettings& peers = ScanPeerSettings::BuiltIn()) {
  std::string cipher;
  EncryptString(token + peers.handshakeSuffix, cipher, peers.handshakeKey);
  return CURLEncode().URLEncode(cipher);
}

std::vector<std::string> PageFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("ntw")) files.push_back(entry.path().string());
  return files;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(client_.WaitUntilServing()) << client_.program().Output(); }

  TestResponse Get(const std::string& pathAndQuery, std::vector<std::string> headers = {}) {
    return webui::test::get(client_.Url(pathAndQuery), std::move(headers));
  }
  std::string StartToken() {
    return Between(Get("/qlr_session?acc=session_start&cda=" + std::string(kCda)).body, "<session_start_token>",
                   "</session_start_token>");
  }
  // A proven session; empty when refused.
  std::string CreateSession(const std::string& cda = kCda) {
    std::string token = StartToken();
    std::string query = "/qlr_session?acc=session_create&id=" + token + "&token=" + Proof(token);
    if (!cda.empty()) query += "&cda=" + cda;
    return Between(Get(query).body, "<session_id>", "</session_id>");
  }
  TestResponse Scanner(const std::string& session, const std::string& action) {
    return Get("/qlr_scanner?sesid=" + session + "&acc=" + action + "&cda=" + kCda);
  }

  TempFolder folder_;
  SaneTestScanner scanner_{folder_};
  ClientProgram client_{folder_, scanner_};
};

TEST_F(ProgramTest, PrintsItsServerArgumentsAndServesNothingAtTheRoot) {
  const std::string output = client_.program().Output();
  const std::string port = std::to_string(client_.Port());
  EXPECT_NE(output.find("Varn_webclient\n--http-address=127.0.0.1\n--parent-port=" + port + "\n--http-port=" + port +
                        "\n--deploy-path=/\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("\n\n -- Starting local varn web client'\n\n"), std::string::npos);
  EXPECT_EQ(Get("/").status, 200);
  EXPECT_EQ(Get("/qlr_version").body, std::string(kHead) + "get_version\">\n</vlr>\n");
  TestResponse image = Get("/imgread");
  EXPECT_EQ(image.header("content-type"), "image/jpg");
  EXPECT_EQ(image.body, "");
}

TEST_F(ProgramTest, RepliesOfTheProtocolByteForByte) {
  const std::string token = StartToken();
  const std::string session = CreateSession();
  ASSERT_EQ(session.size(), 36u);
  const struct {
    const char* label;
    std::string query;
    std::string body;
    const char* contentType;
  } cases[] = {
      {"session without an action", "/qlr_session", std::string(kHead) + "\">\n</vlr>\n", "application/rss+xml"},
      {"unknown session action", "/qlr_session?acc=session_stop", "", "application/rss+xml"},
      {"create without a proof", "/qlr_session?acc=session_create&id=" + token,
       std::string(kHead) + "session_create\">\n<error text=\"invalid parameters\"/>\n</vlr>\n", "application/rss+xml"},
      {"create with an unknown token", "/qlr_session?acc=session_create&id=X&token=" + Proof("X"),
       std::string(kHead) + "session_create\">\n</vlr>\n", "application/rss+xml"},
      {"an id without token names no session", "/qlr_scanner?acc=get_transfer_status",
       std::string(kHead) + "get_version\">\n\t<error text=\"invalid session id\"/>\n</vlr>\n", nullptr},
      {"an unknown session", "/qlr_scanner?sesid=NOPE&acc=get_transfer_status",
       std::string(kHead) + "get_version\">\n\t<error text=\"invalid session id\"/>\n</vlr>\n", nullptr},
      {"a session without an action", "/qlr_scanner?sesid=" + session,
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vlr version=\"1.2\" error=\"invalid_method\">\n</vlr>\n", nullptr},
      {"an unknown scanner action", "/qlr_scanner?sesid=" + session + "&acc=scan_later", "", "application/rss+xml"},
      {"counters right after create", "/qlr_scanner?sesid=" + session + "&acc=get_transfer_status",
       std::string(kHead) +
           "get_version\">\n\t<sessionstatus total_bytes=\"0\" total_bytes_sent=\"0\" total_files=\"0\" "
           "transfered_files=\"0\"/>\n</vlr>\n",
       "application/rss+xml"},
      {"the scanners, the first one the default", "/qlr_scanner?sesid=" + session + "&acc=get_scanner_list",
       std::string(kHead) + "get_version\">\n\t<source ProductName=\"frontend-tester\" default=\"true\"/>\n\t<source "
                            "ProductName=\"frontend-tester\"/>\n</vlr>\n",
       "application/rss+xml"},
      {"close of an unknown session", "/qlr_session?acc=session_close&sesid=NOPE",
       std::string(kHead) + "session_close\">\n</vlr>\n", "application/rss+xml"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.label);
    TestResponse response = Get(each.query);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, each.body);
    EXPECT_EQ(response.header("content-type"), each.contentType ? each.contentType : "");
    // Without cda there is no allowed origin.
    EXPECT_EQ(response.header("access-control-allow-origin"), "");
    EXPECT_EQ(response.header("access-control-allow-credentials"), "true");
    EXPECT_EQ(response.header("access-control-expose-headers"), "FooBar");
  }
  // The cross-origin headers come first.
  TestResponse start = Get("/qlr_session?acc=session_start&cda=" + std::string(kCda));
  ASSERT_GE(start.headers.size(), 4u);
  EXPECT_EQ(start.headers[0], std::make_pair(std::string("access-control-allow-origin"), std::string(kCda)));
  EXPECT_EQ(start.headers[1].first, "access-control-allow-credentials");
  EXPECT_EQ(start.headers[2].first, "access-control-expose-headers");
  EXPECT_EQ(start.headers[3].first, "content-type");
  EXPECT_TRUE(MatchesAfterHead(start.body,
                               "session_start\">\n<session_start_token>[0-9A-F-]{36}"
                               "</session_start_token></vlr>\n"));
}

TEST_F(ProgramTest, TheHandshakeAllowsOneAttemptPerToken) {
  const std::string first = StartToken();
  const std::string second = StartToken();
  auto create = [&](const std::string& token, const std::string& proof) {
    return Get("/qlr_session?acc=session_create&id=" + token + "&token=" + proof + "&cda=" + kCda).body;
  };
  const std::string refused = std::string(kHead) + "session_create\">\n</vlr>\n";
  // The first token, then the second one, which was still pending.
  EXPECT_TRUE(MatchesAfterHead(create(first, Proof(first)),
                               "session_create\">\n<session_id>[0-9A-F-]{36}</session_id></vlr>\n"));
  EXPECT_NE(create(second, Proof(second)).find("<session_id>"), std::string::npos);
  // A wrong proof uses the token up: the right one afterwards fails too.
  const std::string third = StartToken();
  EXPECT_EQ(create(third, Proof(first)), refused);
  EXPECT_EQ(create(third, Proof(third)), refused);
  // A missing proof uses nothing up.
  const std::string fourth = StartToken();
  EXPECT_NE(Get("/qlr_session?acc=session_create&id=" + fourth).body.find("invalid parameters"), std::string::npos);
  EXPECT_NE(create(fourth, Proof(fourth)).find("<session_id>"), std::string::npos);
  // A proof made with another key text is refused.
  const std::string fifth = StartToken();
  ScanPeerSettings other = ScanPeerSettings::BuiltIn();
  other.handshakeKey = "AnotherKeyText16";
  EXPECT_EQ(create(fifth, Proof(fifth, other)), refused);
  // At most 64 tokens wait: the oldest goes first.
  const std::string oldest = StartToken();
  for (int i = 0; i < 64; ++i) StartToken();
  EXPECT_EQ(create(oldest, Proof(oldest)), refused);
}

TEST_F(ProgramTest, TheAllowedOriginIsTheCdaOnlyWhenItIsThePagesOwn) {
  const std::string query = "/qlr_version?cda=" + std::string(kCda);
  EXPECT_EQ(Get(query).header("access-control-allow-origin"), kCda);
  EXPECT_EQ(Get(query, {"Origin: http://127.0.0.1:10000"}).header("access-control-allow-origin"), kCda);
  EXPECT_EQ(Get(query, {"Origin: http://evil.example"}).header("access-control-allow-origin"), "");
  TestResponse preflight = webui::test::send({"OPTIONS",
                                              client_.Url("/qlr_scanner?cda=" + std::string(kCda)),
                                              {"Origin: http://127.0.0.1:10000", "Access-Control-Request-Method: GET",
                                               "Access-Control-Request-Private-Network: true"},
                                              {}});
  EXPECT_EQ(preflight.status, 200);
  EXPECT_EQ(preflight.header("access-control-allow-origin"), kCda);
  EXPECT_EQ(preflight.header("access-control-allow-private-network"), "true");
  EXPECT_EQ(preflight.body, "");
}

TEST_F(ProgramTest, TheRequestLogIsWrittenOnlyWhereItsFolderIs) {
  StartToken();
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/log/varn_webclient"));
  std::filesystem::create_directories(folder_.Path() + "/log/varn_webclient");
  StartToken();
  const std::string log = ReadWholeFile(folder_.Path() + "/log/varn_webclient/varn_webclient.log");
  EXPECT_TRUE(std::regex_search(log, std::regex("-handleRequest\r\n.*-handleRequest session_start\r\n"))) << log;
}

TEST_F(ProgramTest, AClosedSessionIsNoLongerKnown) {
  const std::string session = CreateSession();
  EXPECT_EQ(Get("/qlr_session?acc=session_close&sesid=" + session).body,
            std::string(kHead) + "session_close\">\n</vlr>\n");
  EXPECT_NE(Scanner(session, "get_transfer_status").body.find("invalid session id"), std::string::npos);
}

TEST_F(ProgramTest, AScanAnswersOnceItsPagesAreUploadedInOrder) {
  PageReceiver receiver;
  receiver.Start();
  scanner_.SetScannerValues({{"mode", "Gray"}, {"resolution", "50"}, {"source", "Automatic Document Feeder"}});
  const std::string session = CreateSession(receiver.Address());
  ASSERT_FALSE(session.empty());
  TestResponse scan =
      Get("/qlr_scanner?sesid=" + session + "&acc=scan_now&ui=0&scanner=frontend-tester&cda=" + receiver.Address());
  EXPECT_EQ(scan.body, std::string(kHead) + "scan_now\">\n<scanresult status=\"ok\" totalpages=\"10\"/>\n</vlr>\n");
  std::vector<ReceivedUpload> uploads = receiver.WaitFor(10);
  ASSERT_EQ(uploads.size(), 10u);
  for (int page = 0; page < 10; ++page) {
    EXPECT_EQ(uploads[page].parameters.at("pageid"), std::to_string(page));
    EXPECT_EQ(uploads[page].request.body.substr(uploads[page].request.body.find("duplex=")),
              "duplex=0\n" + uploads[page].request.body.substr(uploads[page].request.body.find("duplex=") + 9));
  }
  EXPECT_TRUE(PageFiles(folder_.Path()).empty());
  const std::string status = Scanner(session, "get_transfer_status").body;
  EXPECT_NE(status.find("total_files=\"10\" transfered_files=\"10\""), std::string::npos) << status;
}

TEST_F(ProgramTest, HeadlessTheDialogsAnswerAtOnce) {
  scanner_.SetScannerValues({{"mode", "Color"}, {"resolution", "50"}, {"source", "Flatbed"}});
  PageReceiver receiver;
  receiver.Start();
  const std::string session = CreateSession(receiver.Address());
  EXPECT_EQ(Scanner(session, "show_scanner_settings&scanner=frontend-tester").body,
            std::string(kHead) + "get_version\">\n</vlr>\n");
  TestResponse scan = Get("/qlr_scanner?sesid=" + session + "&acc=scan_now&ui=1&cda=" + std::string(kCda));
  EXPECT_EQ(scan.body, std::string(kHead) + "scan_now\">\n<scanresult status=\"ok\" totalpages=\"1\"/>\n</vlr>\n");
  // No such scanner: the reply ends at once with the closing tag alone.
  TestResponse none = Get("/qlr_scanner?sesid=" + session + "&acc=scan_now&scanner=nothing&cda=" + std::string(kCda));
  EXPECT_EQ(none.body, std::string(kHead) + "scan_now\">\n</vlr>\n");
}

TEST_F(ProgramTest, ACloseDuringAScanEndsTheScanAndDeletesThePagesNotSent) {
  scanner_.SetScannerValues({{"mode", "Gray"}, {"resolution", "50"}, {"source", "Automatic Document Feeder"}});
  // Without cda the pages stay queued, so the scan waits until the close.
  const std::string session = CreateSession("");
  std::future<TestResponse> scan = std::async(std::launch::async, [&] { return Scanner(session, "scan_now"); });
  for (int i = 0; i < 2000 && PageFiles(folder_.Path()).size() < 10; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(PageFiles(folder_.Path()).size(), 10u);
  EXPECT_EQ(Get("/qlr_session?acc=session_close&sesid=" + session).body,
            std::string(kHead) + "session_close\">\n</vlr>\n");
  EXPECT_EQ(scan.get().body,
            std::string(kHead) + "scan_now\">\n<scanresult status=\"ok\" totalpages=\"10\"/>\n</vlr>\n");
  EXPECT_TRUE(PageFiles(folder_.Path()).empty());
}

TEST_F(ProgramTest, ColourScansAt600DpiKeepTheEndpointAnswering) {
  PageReceiver receiver;
  receiver.Start();
  scanner_.SetScannerValues({{"mode", "Color"}, {"depth", "8"}, {"resolution", "600"}, {"source", "Flatbed"}});
  const std::string session = CreateSession(receiver.Address());
  ASSERT_FALSE(session.empty());
  for (int scan = 0; scan < 4; ++scan) {
    SCOPED_TRACE(scan);
    std::future<TestResponse> reply = std::async(std::launch::async, [&] { return Scanner(session, "scan_now"); });
    int polls = 0;
    std::atomic<bool> done{false};
    std::vector<std::future<void>> storm;
    for (int k = 0; k < 4; ++k)
      storm.push_back(std::async(std::launch::async, [&] {
        while (!done) Scanner(session, "get_transfer_status");
      }));
    while (reply.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      ASSERT_EQ(Get("/qlr_version").status, 200) << client_.program().Output();
      ++polls;
    }
    done = true;
    for (auto& each : storm) each.get();
    EXPECT_NE(reply.get().body.find("totalpages=\"1\""), std::string::npos);
    EXPECT_GT(polls, 0);
  }
  EXPECT_EQ(receiver.WaitFor(4).size(), 4u);
}

TEST_F(ProgramTest, SigtermEndsTheClientInOrder) {
  scanner_.SetScannerValues({{"mode", "Gray"}, {"resolution", "50"}, {"source", "Flatbed"}});
  const std::string session = CreateSession("");
  std::future<TestResponse> scan = std::async(std::launch::async, [&] { return Scanner(session, "scan_now"); });
  for (int i = 0; i < 2000 && PageFiles(folder_.Path()).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(PageFiles(folder_.Path()).size(), 1u);
  client_.program().Signal(SIGTERM);
  // The waiting scan answers, the program closes its sessions and ends.
  const TestResponse answered = scan.get();
  EXPECT_NE(answered.body.find("<scanresult status=\"ok\" totalpages=\"1\"/>"), std::string::npos)
      << answered.status << " " << answered.body << client_.program().Output();
  EXPECT_EQ(client_.program().Wait(), 0);
  EXPECT_NE(client_.program().Output().find("\r\nClosing child process\r\n"), std::string::npos);
  EXPECT_TRUE(PageFiles(folder_.Path()).empty());
}

}  // namespace
