// Varn_webclient as a program, over HTTP: the protocol's replies byte for byte with its edge
// cases, scans from SANE's test backend uploaded into a receiver of the test's own (a page it
// refuses is reported to the page and kept aside), 600 dpi colour scans while the endpoint is
// asked again and again, a close during a scan, and the orderly end on SIGTERM, also during a
// slow scan. Headless throughout.

#include "ClientProgram.h"
#include "PageReceiver.h"

#include <common/CURLEncode.h>
#include <common/ScanPeerSettings.h>
#include <common/StringCipher.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <regex>
#include <sstream>

namespace {

using webui::test::TestResponse;

// Stops inside the open method attribute, so each expected reply goes on with the method's name
// and its closing quote, as in kHead + "get_version\">\n</vlr>\n".
constexpr char kHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vlr version=\"1.2\" method=\"";
constexpr char kCda[] = "http://127.0.0.1:10000";

// Gives an empty string when open is not found. When only close is absent, find returns npos and
// the oversized count makes substr take the rest of the text.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  size_t start = text.find(open);
  if (start == std::string::npos) return {};
  start += open.size();
  return text.substr(start, text.find(close, start) - start);
}

// The reply starts with the declaration and the root up to its method, and the rest matches.
bool MatchesAfterHead(const std::string& body, const std::string& rest) {
  // The head is compared as plain text, so its "?" and "." need no escaping; regex_match then has
  // to cover the whole remainder, not just a part of it.
  return body.starts_with(kHead) && std::regex_match(body.substr(std::string(kHead).size()), std::regex(rest));
}

// Builds what session_create expects as its token parameter: the start token and the shared
// suffix, encrypted with the shared key. It is URL-encoded here because CreateSession and the
// tests paste it into the query unchanged. Passing other peers gives a well-formed proof made with
// the wrong key.
std::string Proof(const std::string& token, const ScanPeerSettings& peers = ScanPeerSettings::BuiltIn()) {
  std::string cipher;
  EncryptString(token + peers.handshakeSuffix, cipher, peers.handshakeKey);
  return CURLEncode().URLEncode(cipher);
}

// Looks only at the folder's top level, which is the client's TMPDIR. Pages moved to the unsent
// folder further down are therefore not counted, and KeptPages finds those instead. The order of
// the result is unspecified.
std::vector<std::string> PageFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("ntw")) files.push_back(entry.path().string());
  return files;
}

// The pages the client kept aside, by name.
std::vector<std::string> KeptPages(const TempFolder& folder) {
  std::vector<std::string> names;
  std::error_code none;
  // With the error code, a folder that does not exist gives an empty list instead of an exception,
  // so a client that kept nothing aside needs no special case.
  for (const auto& entry : std::filesystem::directory_iterator(ClientProgram::UnsentFolder(folder), none))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test a client process, scanner settings and folder of its own, so sessions, tokens
// and page files never carry over. Derived fixtures pass extra backend lines, which must be
// settled before the client starts, since the configuration folder is handed over in its
// environment.
class ProgramTest : public ::testing::Test {
 protected:
  // saneLines: more lines of the test backend's configuration for this client.
  explicit ProgramTest(const std::vector<std::string>& saneLines = {})
      : client_(folder_, scanner_, 0, "client.txt",
                saneLines.empty() ? "" : SaneTestScanner::WriteConfigDir(folder_.Path() + "/sane", saneLines)) {}

  // A fatal failure here keeps the test body from running against a client that does not answer,
  // and prints what the client wrote.
  void SetUp() override { ASSERT_TRUE(client_.WaitUntilServing()) << client_.program().Output(); }

  // Blocks until the reply is complete, so a scan_now sent this way holds the calling thread for
  // the whole scan and its uploads.
  TestResponse Get(const std::string& pathAndQuery, std::vector<std::string> headers = {}) {
    return webui::test::get(client_.Url(pathAndQuery), std::move(headers));
  }
  // Each call leaves one more token pending in the client until a session_create attempt uses it
  // up. The result is empty when the reply holds no token.
  std::string StartToken() {
    return Between(Get("/qlr_session?acc=session_start&cda=" + std::string(kCda)).body, "<session_start_token>",
                   "</session_start_token>");
  }
  // A proven session; empty when refused.
  std::string CreateSession(const std::string& cda = kCda) {
    // The start request names kCda whatever cda is given; only the create request carries the
    // caller's value. That value decides where the session's pages are uploaded, and an empty one
    // leaves them queued.
    std::string token = StartToken();
    std::string query = "/qlr_session?acc=session_create&id=" + token + "&token=" + Proof(token);
    if (!cda.empty()) query += "&cda=" + cda;
    return Between(Get(query).body, "<session_id>", "</session_id>");
  }
  // The kCda sent here does not redirect uploads: pages still go to the address given when the
  // session was created. The action may bring further parameters along, as in
  // "show_scanner_settings&scanner=frontend-tester".
  TestResponse Scanner(const std::string& session, const std::string& action) {
    return Get("/qlr_scanner?sesid=" + session + "&acc=" + action + "&cda=" + kCda);
  }

  // The scan's reply to come, once its first page file is there.
  std::future<TestResponse> ScanUntilAPageIsSaved(const std::string& session) {
    // The session is captured by copy because the request outlives this function. The future comes
    // from std::async, so destroying it waits for the reply.
    std::future<TestResponse> scan =
        std::async(std::launch::async, [this, session] { return Scanner(session, "scan_now"); });
    // Gives up after 2000 waits of 10 ms, about 20 s, and returns the future all the same. Callers
    // have to check that a page file is really there.
    for (int i = 0; i < 2000 && PageFiles(folder_.Path()).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return scan;
  }
  // Polls "/qlr_version" until the reply has come; false when it did not answer once.
  bool EndpointAnswersDuring(std::future<TestResponse>& reply) {
    int polls = 0;
    while (reply.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      if (Get("/qlr_version").status != 200) return false;
      ++polls;
    }
    // A reply that came before the first poll proves nothing about the endpoint during the scan,
    // so zero polls count as a failure.
    return polls > 0;
  }

  // The order of these members matters: scanner_ is built from folder_, and client_ from both,
  // including the path for the extra backend lines. Destruction runs the other way, so the folder
  // outlasts the client.
  TempFolder folder_;
  SaneTestScanner scanner_{folder_};
  ClientProgram client_;
};

// Each read waits a second: a page of the feeder at 50 dpi takes about a second.
class SlowScanTest : public ProgramTest {
 protected:
  // The duration is in microseconds, so 1000000 is one second for each read.
  SlowScanTest() : ProgramTest({"read-delay true", "read-delay-duration 1000000"}) {}
};

// Pages full of colour: a colour page at 600 dpi is a JPEG file of some 1.7 MB.
class ColourPatternTest : public ProgramTest {
 protected:
  ColourPatternTest() : ProgramTest({"test-picture Color pattern"}) {}
};

// One port number has to appear twice in the output, as --parent-port and as the --http-port taken
// from it.
TEST_F(ProgramTest, PrintsItsServerArgumentsAndServesNothingAtTheRoot) {
  const std::string output = client_.program().Output();
  const std::string port = std::to_string(client_.Port());
  EXPECT_NE(output.find("Varn_webclient\n--http-address=127.0.0.1\n--parent-port=" + port + "\n--http-port=" + port +
                        "\n--deploy-path=/\n"),
            std::string::npos)
      << output;
  // WaitUntilServing looks for this same text, so changing the client's wording would fail the
  // start of every test here and not only this check.
  EXPECT_NE(output.find("\n\n -- Starting local varn web client'\n\n"), std::string::npos);
  EXPECT_EQ(Get("/").status, 200);
  EXPECT_EQ(Get("/qlr_version").body, std::string(kHead) + "get_version\">\n</vlr>\n");
  TestResponse image = Get("/imgread");
  EXPECT_EQ(image.header("content-type"), "image/jpg");
  EXPECT_EQ(image.body, "");
}

TEST_F(ProgramTest, RepliesOfTheProtocolByteForByte) {
  // This token is only named in the row without a proof, which does not use it up. The session
  // below comes from a token of its own.
  const std::string token = StartToken();
  const std::string session = CreateSession();
  // The rows below build their queries from this id. After a failed handshake it would be empty,
  // and they would all fail with misleading differences.
  ASSERT_EQ(session.size(), 36u);
  // A null contentType means the reply must have no content-type header, which the check below
  // compares as an empty string.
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
  // The rows run in order against one client and one session. None of them scans or closes that
  // session, so the counters stay at zero and the id stays valid.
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
  // Fatal, because the next lines index the first four headers.
  ASSERT_GE(start.headers.size(), 4u);
  EXPECT_EQ(start.headers[0], std::make_pair(std::string("access-control-allow-origin"), std::string(kCda)));
  EXPECT_EQ(start.headers[1].first, "access-control-allow-credentials");
  EXPECT_EQ(start.headers[2].first, "access-control-expose-headers");
  EXPECT_EQ(start.headers[3].first, "content-type");
  // The 36 characters are those of a GUID, 32 hexadecimal digits and 4 hyphens, and letters must
  // be upper case.
  EXPECT_TRUE(MatchesAfterHead(start.body,
                               "session_start\">\n<session_start_token>[0-9A-F-]{36}"
                               "</session_start_token></vlr>\n"));
}

TEST_F(ProgramTest, TheHandshakeAllowsOneAttemptPerToken) {
  const std::string first = StartToken();
  const std::string second = StartToken();
  // Returns the whole body, so a refusal can be compared exactly and not merely by the lack of a
  // session id.
  auto create = [&](const std::string& token, const std::string& proof) {
    return Get("/qlr_session?acc=session_create&id=" + token + "&token=" + proof + "&cda=" + kCda).body;
  };
  // A refusal is an ordinary reply without a session_id element and gives no reason. Wrong proof,
  // used token and dropped token all look the same to the page.
  const std::string refused = std::string(kHead) + "session_create\">\n</vlr>\n";
  // The first token, then the second one, which was still pending.
  EXPECT_TRUE(MatchesAfterHead(create(first, Proof(first)),
                               "session_create\">\n<session_id>[0-9A-F-]{36}</session_id></vlr>\n"));
  EXPECT_NE(create(second, Proof(second)).find("<session_id>"), std::string::npos);
  // A wrong proof uses the token up: the right one afterwards fails too.
  const std::string third = StartToken();
  // The proof is well formed but belongs to the first token, so it is the comparison with this
  // token that fails, not the decryption.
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
  // With these 64 the client would have 65 tokens waiting, one over the limit, so the one taken
  // just before the loop is dropped and even its correct proof is refused.
  for (int i = 0; i < 64; ++i) StartToken();
  EXPECT_EQ(create(oldest, Proof(oldest)), refused);
}

// The cda is echoed when the request has no Origin header or an equal one. With a different Origin
// the header is left out, and the browser then withholds the reply from that page.
TEST_F(ProgramTest, TheAllowedOriginIsTheCdaOnlyWhenItIsThePagesOwn) {
  const std::string query = "/qlr_version?cda=" + std::string(kCda);
  EXPECT_EQ(Get(query).header("access-control-allow-origin"), kCda);
  EXPECT_EQ(Get(query, {"Origin: http://127.0.0.1:10000"}).header("access-control-allow-origin"), kCda);
  EXPECT_EQ(Get(query, {"Origin: http://evil.example"}).header("access-control-allow-origin"), "");
  // Browsers send this OPTIONS request ahead of the real one. The private network header asks
  // whether a page may reach a local address, and needs an explicit "true" in answer.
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
  // The client does not create the log folder itself, so creating it is what turns logging on, and
  // that works without a restart.
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/log/varn_webclient"));
  std::filesystem::create_directories(folder_.Path() + "/log/varn_webclient");
  StartToken();
  const std::string log = ReadWholeFile(folder_.Path() + "/log/varn_webclient/varn_webclient.log");
  // In this regex "." does not match a line end, so the two entries must stand on neighbouring
  // lines.
  EXPECT_TRUE(std::regex_search(log, std::regex("-handleRequest\r\n.*-handleRequest session_start\r\n"))) << log;
}

TEST_F(ProgramTest, AClosedSessionIsNoLongerKnown) {
  const std::string session = CreateSession();
  // An unknown session gets the very same reply to a close, so this alone proves nothing; the
  // status request below shows that the session is gone.
  EXPECT_EQ(Get("/qlr_session?acc=session_close&sesid=" + session).body,
            std::string(kHead) + "session_close\">\n</vlr>\n");
  EXPECT_NE(Scanner(session, "get_transfer_status").body.find("invalid session id"), std::string::npos);
}

TEST_F(ProgramTest, AScanAnswersOnceItsPagesAreUploadedInOrder) {
  PageReceiver receiver;
  receiver.Start();
  // The test backend's document feeder delivers ten pages, which is where the counts of 10 below
  // come from.
  scanner_.SetScannerValues({{"mode", "Gray"}, {"resolution", "50"}, {"source", "Automatic Document Feeder"}});
  const std::string session = CreateSession(receiver.Address());
  ASSERT_FALSE(session.empty());
  TestResponse scan =
      Get("/qlr_scanner?sesid=" + session + "&acc=scan_now&ui=0&scanner=frontend-tester&cda=" + receiver.Address());
  EXPECT_EQ(scan.body, std::string(kHead) + "scan_now\">\n<scanresult status=\"ok\" totalpages=\"10\"/>\n</vlr>\n");
  std::vector<ReceivedUpload> uploads = receiver.WaitFor(10);
  // WaitFor returns once there are at least ten, so the exact count is checked separately. It is
  // fatal because the loop indexes the uploads.
  ASSERT_EQ(uploads.size(), 10u);
  for (int page = 0; page < 10; ++page) {
    EXPECT_EQ(uploads[page].parameters.at("pageid"), std::to_string(page));
    // "duplex=0\n" is nine characters long, hence the 9: the text from "duplex=" on must equal
    // that line followed by whatever comes after it.
    EXPECT_EQ(uploads[page].request.body.substr(uploads[page].request.body.find("duplex=")),
              "duplex=0\n" + uploads[page].request.body.substr(uploads[page].request.body.find("duplex=") + 9));
  }
  // The client deletes each temporary page file once its upload has succeeded, and scan_now
  // answers only after that.
  EXPECT_TRUE(PageFiles(folder_.Path()).empty());
  const std::string status = Scanner(session, "get_transfer_status").body;
  EXPECT_NE(status.find("total_files=\"10\" transfered_files=\"10\""), std::string::npos) << status;
}

TEST_F(ProgramTest, HeadlessTheDialogsAnswerAtOnce) {
  scanner_.SetScannerValues({{"mode", "Color"}, {"resolution", "50"}, {"source", "Flatbed"}});
  PageReceiver receiver;
  receiver.Start();
  const std::string session = CreateSession(receiver.Address());
  // Without a display the settings request must return instead of waiting for a user, and ui=1
  // below must likewise go on to scan.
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
  // All ten files must be on disk before the close. Closing earlier would cut the scan short, and
  // the reply could not promise totalpages 10.
  for (int i = 0; i < 2000 && PageFiles(folder_.Path()).size() < 10; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(PageFiles(folder_.Path()).size(), 10u);
  EXPECT_EQ(Get("/qlr_session?acc=session_close&sesid=" + session).body,
            std::string(kHead) + "session_close\">\n</vlr>\n");
  EXPECT_EQ(scan.get().body,
            std::string(kHead) + "scan_now\">\n<scanresult status=\"ok\" totalpages=\"10\"/>\n</vlr>\n");
  // A close by the page discards what was not sent, whereas SIGTERM moves such pages to the unsent
  // folder.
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
    // The page's status requests meanwhile, each served on a thread of its own.
    std::atomic<bool> scanned{false};
    // Keeps a second stream of requests going on the same session while it scans, so that its
    // counters are read during the scan and the upload.
    std::future<void> status = std::async(std::launch::async, [&] {
      while (!scanned) Scanner(session, "get_transfer_status");
    });
    std::future<TestResponse> reply = std::async(std::launch::async, [&] { return Scanner(session, "scan_now"); });
    // Not fatal on purpose: returning here would leave scanned false, and the destructor of the
    // status future would wait forever for its loop.
    EXPECT_TRUE(EndpointAnswersDuring(reply)) << client_.program().Output();
    // Must come before status.get(), which returns only when the loop has seen the flag.
    scanned = true;
    status.get();
    EXPECT_NE(reply.get().body.find("totalpages=\"1\""), std::string::npos);
  }
  std::vector<ReceivedUpload> uploads = receiver.WaitFor(4);
  ASSERT_EQ(uploads.size(), 4u);
  // Page numbers run on through a session: four scans of one page each give the ids 0 to 3, not 0
  // four times.
  for (int page = 0; page < 4; ++page) EXPECT_EQ(uploads[page].parameters.at("pageid"), std::to_string(page));
  EXPECT_TRUE(KeptPages(folder_).empty());
}

// Needs request bodies over 1 MiB, which the web kit's HTTP host takes since its body limit
// follows the route's setting.
TEST_F(ColourPatternTest, AColourPageAt600DpiReachesTheWebServerWhole) {
  PageReceiver receiver;
  receiver.Start();
  scanner_.SetScannerValues({{"mode", "Color"}, {"depth", "8"}, {"resolution", "600"}, {"source", "Flatbed"}});
  const std::string session = CreateSession(receiver.Address());
  EXPECT_NE(Scanner(session, "scan_now").body.find("totalpages=\"1\""), std::string::npos);
  EXPECT_TRUE(KeptPages(folder_).empty()) << "the page was not stored: " << client_.program().Output();
  std::vector<ReceivedUpload> uploads = receiver.WaitFor(1);
  ASSERT_EQ(uploads.size(), 1u);
  const std::string& body = uploads[0].request.body;
  // Shows that the page really exceeds 1 MiB (1048576 bytes); a smaller one would pass the
  // remaining checks without testing large bodies.
  EXPECT_GT(body.size(), size_t{1} << 20);
  // The four lines, then as many bytes as the third names, a whole JPEG file.
  std::istringstream lines(body);
  std::string kind, name, size, duplex;
  // Reading by words works because each of the four lines holds a single word.
  lines >> kind >> name >> size >> duplex;
  const size_t start = body.size() - std::stoul(size);
  // The picture's start, counted back from the end, must equal the length of the four lines plus
  // their four line ends. Lines of 4, 20, 7 and 8 characters, for instance, put it at 39 + 4 = 43.
  EXPECT_EQ(start, kind.size() + name.size() + size.size() + duplex.size() + 4);
  // A JPEG file opens with the bytes FF D8 and closes with FF D9, so a body cut short or padded
  // fails one of these two checks.
  EXPECT_EQ(body.substr(start, 2), "\xFF\xD8");
  EXPECT_EQ(body.substr(body.size() - 2), "\xFF\xD9");
}

TEST_F(ProgramTest, APageTheWebServerRefusesIsToldToThePageLoggedAndKeptAside) {
  PageReceiver receiver;
  // Set before the start, so that even the first request is answered with 403.
  receiver.AnswerWith([](const std::vector<ReceivedUpload>&) { return 403; });
  receiver.Start();
  // Without this folder the client writes no log, and the log check further down would have
  // nothing to read.
  std::filesystem::create_directories(folder_.Path() + "/log/varn_webclient");
  scanner_.SetScannerValues({{"mode", "Gray"}, {"resolution", "50"}, {"source", "Flatbed"}});
  const std::string session = CreateSession(receiver.Address());
  // The refused page leaves the queue, so the scan answers.
  EXPECT_NE(Scanner(session, "scan_now").body.find("totalpages=\"1\""), std::string::npos);
  const std::vector<std::string> kept = KeptPages(folder_);
  ASSERT_EQ(kept.size(), 1u);
  // The kept name is made of the session, the page number and the temporary file's name. The page
  // number counts from 1 here, while the pageid of an upload counts from 0. The session id holds
  // only digits, letters and hyphens, so it can stand in the pattern unescaped.
  EXPECT_TRUE(std::regex_match(kept[0], std::regex(session + "-1-ntw[0-9A-F]+\\.tmp"))) << kept[0];
  EXPECT_TRUE(PageFiles(folder_.Path()).empty());
  const std::string where = ClientProgram::UnsentFolder(folder_) + "/" + kept[0];
  // The word "refused" after the status is the body of the receiver's answer, which the client
  // quotes. The message must match to the letter, including the full path of the kept file.
  EXPECT_NE(Scanner(session, "get_transfer_status")
                .body.find(" last_error=\"La página 1 ha sido rechazada por el servidor (HTTP 403 refused); se ha "
                           "guardado en " +
                           where + "\"/>"),
            std::string::npos);
  const std::string log = ReadWholeFile(folder_.Path() + "/log/varn_webclient/varn_webclient.log");
  EXPECT_NE(log.find("refused by the web server: HTTP 403 refused; kept in " + where), std::string::npos) << log;
  // ClientProgram sets the retry wait to 20 ms, and Uploads reads the list without waiting. A 403
  // is final for the page.
  EXPECT_EQ(receiver.Uploads().size(), 1u) << "not tried again";
}

TEST_F(ProgramTest, SigtermEndsTheClientInOrder) {
  scanner_.SetScannerValues({{"mode", "Gray"}, {"resolution", "50"}, {"source", "Flatbed"}});
  // With no address to upload to, the page stays queued and the scan request is still waiting when
  // the signal comes.
  const std::string session = CreateSession("");
  std::future<TestResponse> scan = ScanUntilAPageIsSaved(session);
  ASSERT_EQ(PageFiles(folder_.Path()).size(), 1u);
  client_.program().Signal(SIGTERM);
  // The waiting scan answers, the program closes its sessions and ends.
  const TestResponse answered = scan.get();
  EXPECT_NE(answered.body.find("<scanresult status=\"ok\" totalpages=\"1\"/>"), std::string::npos)
      << answered.status << " " << answered.body << client_.program().Output();
  // Exit code 0 means the client handled the signal and ended by itself; being killed by it would
  // not count as an orderly end.
  EXPECT_EQ(client_.program().Wait(), 0);
  EXPECT_NE(client_.program().Output().find("\r\nClosing child process\r\n"), std::string::npos);
  // The page never sent is kept aside.
  EXPECT_TRUE(PageFiles(folder_.Path()).empty());
  // The page has moved rather than gone: the temporary folder is empty and the unsent folder holds
  // it.
  EXPECT_EQ(KeptPages(folder_).size(), 1u);
}

TEST_F(SlowScanTest, SigtermDuringAScanEndsTheClientSoonAndKeepsThePagesScanned) {
  scanner_.SetScannerValues({{"mode", "Gray"}, {"resolution", "50"}, {"source", "Automatic Document Feeder"}});
  const std::string session = CreateSession("");
  // The first page is saved; the second is being read.
  std::future<TestResponse> scan = ScanUntilAPageIsSaved(session);
  ASSERT_FALSE(PageFiles(folder_.Path()).empty());
  // Nine pages at about a second each would take some 9 s, longer than the 8 s allowed below, so a
  // client that finished the feeder first would fail.
  client_.program().Signal(SIGTERM);
  // Within a few seconds, not after the other nine pages.
  EXPECT_EQ(client_.program().Wait(std::chrono::seconds(8)), 0) << client_.program().Output();
  // The page total is left open, because it depends on how far the feeder had come when the signal
  // arrived.
  EXPECT_NE(scan.get().body.find("<scanresult status=\"ok\""), std::string::npos);
  const std::vector<std::string> kept = KeptPages(folder_);
  EXPECT_FALSE(kept.empty());
  // Fewer than ten shows that the scan was cut short, and at least one that the finished pages
  // survived it.
  EXPECT_LT(kept.size(), 10u);
  EXPECT_TRUE(PageFiles(folder_.Path()).empty());
}

}  // namespace
