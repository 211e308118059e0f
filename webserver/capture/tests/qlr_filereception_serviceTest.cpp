// The page-upload resource and the page receiver over HTTP, on a server of the test's own: the
// spool files and the upload log of an accepted page, the uploads that are refused (a table of
// the edge cases), and the receiver's hand-over into a browser session in page order.

#include "qlr_filereception_service.h"
#include "qlr_receive_image.h"
#include "qlr_scan_sessions.h"

#include <common/ScanPeerSettings.h>
#include <core/log/TraceLog.h>
#include <webui/WApplication.h>
#include <webui/WServer.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <tests/support/TempFolder.h>
#include <webui/tests/TestHttpClient.h>

namespace {

namespace fs = std::filesystem;

// A well-formed id of 36 characters that SetUp registers as open. It also names the session's
// spool folder below the upload folder.
constexpr char kSession[] = "0C1D2E3F-4A5B-6C7D-8E9F-A0B1C2D3E4F5";
// SetUp leaves this id unregistered, so it stands for a session that is not open until a test adds
// it.
constexpr char kOther[] = "11111111-2222-3333-4444-555555555555";
// Small on purpose: one byte of payload more than this already breaks the limit.
constexpr std::uint64_t kBodyLimit = 4096;

// Builds an upload body: four header lines, then the raw payload. Body("p.tmp", "ab", 1) gives
// "IMAGE\np.tmp\n2\nduplex=1\nab". The third line is the payload's size in bytes, so zero bytes
// and line breaks inside the payload count too.
std::string Body(const std::string& name, const std::string& bytes, int duplex = 0) {
  return "IMAGE\n" + name + "\n" + std::to_string(bytes.size()) + "\nduplex=" + std::to_string(duplex) + "\n" + bytes;
}

// Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string, so
// an empty result does not prove that the file exists.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below the folder, by path relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  // The folder must exist, or the iterator's constructor throws. Folders are walked but not
  // listed, so an empty folder leaves no trace in the result.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
  // Directory iteration has no defined order; sorting lets the tests compare whole lists.
  std::sort(files.begin(), files.end());
  return files;
}

// The pages a receiver handed over, as the session saw them.
struct Delivered {
  // Guards the pages and the flag below: the slot writes them while the test's thread waits and
  // reads.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::vector<std::string>> pages;
  // Turns false at the first hand-over made without a current WApplication and stays false, so one
  // check at the end covers the earlier pages too.
  bool on_session_thread = true;

  // The slot keeps a pointer to this object, so declare the Delivered before its receiver: locals
  // are destroyed in reverse order, and the receiver must go first.
  void Connect(qlr_receive_image& receiver) {
    receiver.page_received().connect(
        [this](const std::string& kind, const std::string& name, const std::string& path, const std::string& params) {
          std::lock_guard lock(mutex);
          on_session_thread = on_session_thread && webui::WApplication::instance() != nullptr;
          // The file is read during the hand-over, as a later upload of the same page overwrites
          // it. The content becomes the fifth element, after kind, name, path and params.
          pages.push_back({kind, name, path, params, Read(path)});
          changed.notify_all();
        });
  }
  // The pages once there are `count` of them (or what came within a few seconds).
  std::vector<std::vector<std::string>> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex);
    // The wait releases the mutex, so the slot can add pages meanwhile. After five seconds it
    // returns with fewer than asked for, which is why the tests assert the size before they index.
    changed.wait_for(lock, std::chrono::seconds(5), [&] { return pages.size() >= count; });
    return pages;
  }
};

class qlr_filereception_serviceTest : public ::testing::Test {
 protected:
  // The upload folder and the session are set before the server starts, so the first request
  // already finds both. Port 0 lets the system pick a free port, which is known only after
  // start(); the URL is therefore built last.
  void SetUp() override {
    qlr_scan_sessions::SetUploadFolder(folder_.Path() + "/uploads");
    qlr_scan_sessions::Add(kSession);
    server_ = std::make_unique<webui::WServer>("capture_tests",
                                               std::vector<std::string>{"--http-address=127.0.0.1", "--http-port=0"});
    server_->addResource(&service_, "/vlr_uploadsvc");
    server_->addEntryPoint(webui::EntryPointType::Application, [this](const webui::WEnvironment& environment) {
      auto app = std::make_unique<webui::WApplication>(environment);
      // Passes the new browser session's id from the server to the test. A promise takes one
      // value, so a test may load the page only once.
      page_.set_value(app->sessionId());
      return app;
    });
    ASSERT_TRUE(server_->start());
    url_ = "http://127.0.0.1:" + std::to_string(server_->httpPort());
  }
  // The server goes first, so no request is still being served while the sessions are removed.
  // kOther is removed even after tests that never added it.
  void TearDown() override {
    server_.reset();
    qlr_scan_sessions::Remove(kSession);
    qlr_scan_sessions::Remove(kOther);
  }

  // The query goes out as given, without escaping, so that a test can send malformed values or its
  // own percent codes.
  webui::test::TestResponse Upload(const std::string& query, const std::string& body) {
    return webui::test::send({"POST", url_ + "/vlr_uploadsvc?" + query, {}, body});
  }
  // Sends a page with the proof that matches its session and page number, so a refusal must have
  // another reason than the proof.
  webui::test::TestResponse UploadPage(const std::string& session, int page, const std::string& body) {
    return Upload("sessionid=" + session + "&pageid=" + std::to_string(page) +
                      "&auth=" + UploadProof(ScanPeerSettings::BuiltIn(), session, page),
                  body);
  }
  // The browser session of a page loaded from the server.
  std::string BrowserSession() {
    EXPECT_EQ(webui::test::get(url_ + "/").status, 200);
    // Blocks until the entry point has delivered the id. The future can be taken once, so call
    // this at most once per test.
    return page_.get_future().get();
  }
  fs::path Uploads() const { return folder_.Path() + "/uploads"; }

  TempFolder folder_;
  // The server holds a pointer to this resource; it is declared before the server so that it also
  // outlives it when the members are destroyed.
  qlr_filereception_service service_{ScanPeerSettings::BuiltIn(), kBodyLimit};
  std::promise<std::string> page_;
  std::unique_ptr<webui::WServer> server_;
  std::string url_;
};

TEST_F(qlr_filereception_serviceTest, AnAcceptedPageIsSpooledWithItsWordsAndLogged) {
  // The explicit length 4 keeps the zero byte, at which a plain literal would end. The payload
  // also begins with line breaks, which must not be taken for part of the header. It has 19 bytes
  // in all.
  const std::string bytes = std::string("II*\0", 4) + "\n\n  page bytes\n";
  auto answer = UploadPage(kSession, 0, Body("ntw1A2.tmp", bytes, 1));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "received");

  const fs::path data = Uploads() / kSession / "recfile_0.tmp";
  EXPECT_EQ(Read(data), bytes);
  // The side file holds the four header lines run together without separators, here
  // "IMAGEntw1A2.tmp19duplex=1".
  EXPECT_EQ(Read(data.string() + ".params"), "IMAGEntw1A2.tmp" + std::to_string(bytes.size()) + "duplex=1");
  EXPECT_EQ(FilesBelow(Uploads()),
            (std::vector<std::string>{std::string(kSession) + "/recfile_0.tmp",
                                      std::string(kSession) + "/recfile_0.tmp.params", "file_uploads.log.txt"}));
  struct stat info {};
  ASSERT_EQ(::stat(data.c_str(), &info), 0);
  // The mask drops the file type bits, leaving the permissions alone to compare.
  EXPECT_EQ(info.st_mode & 0777, 0600) << "readable by the server only";
  ASSERT_EQ(::stat((Uploads() / kSession).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700);
  const std::string log = Read(Uploads() / "file_uploads.log.txt");
  // The server runs inside the test's process, so the logged pid is our own. A search is used
  // because only this part of the line is fixed here.
  EXPECT_NE(log.find("[pid:" + std::to_string(::getpid()) + "][ip:127.0.0.1]" + data.string() + "\r\n"),
            std::string::npos)
      << log;
}

TEST_F(qlr_filereception_serviceTest, RefusedUploadsAreAnsweredWithAnErrorAndWriteNothing) {
  // The malformed page numbers below carry the proof of the number they resemble: "01" comes with
  // the proof of page 1, "-0" with that of page 0. A lenient number parser would let them through,
  // so the 400 shows that the spelling itself is refused.
  const std::string proof0 = UploadProof(ScanPeerSettings::BuiltIn(), kSession, 0);
  const std::string proof1 = UploadProof(ScanPeerSettings::BuiltIn(), kSession, 1);
  // Replaces the first three characters by "../", so the id keeps its length of 36. Its row
  // carries a proof made for this very text, and the refusal therefore cannot come from a wrong
  // proof.
  const std::string traversal = std::string("../") + std::string(kSession).substr(3);
  struct Case {
    const char* name;
    std::string query;
    long status;
  };
  const Case cases[] = {
      {"no auth", std::string("sessionid=") + kSession + "&pageid=0", 400},
      {"a wrong auth", std::string("sessionid=") + kSession + "&pageid=0&auth=" + proof1, 403},
      {"no page", std::string("sessionid=") + kSession + "&auth=" + proof0, 400},
      {"leading zeros", std::string("sessionid=") + kSession + "&pageid=01&auth=" + proof1, 400},
      {"a plus sign", std::string("sessionid=") + kSession + "&pageid=%2B1&auth=" + proof1, 400},
      {"a minus sign", std::string("sessionid=") + kSession + "&pageid=-0&auth=" + proof0, 400},
      {"no digits", std::string("sessionid=") + kSession + "&pageid=&auth=" + proof0, 400},
      {"a session that is not open",
       std::string("sessionid=") + kOther + "&pageid=0&auth=" + UploadProof(ScanPeerSettings::BuiltIn(), kOther, 0),
       403},
      {"path characters in the session",
       "sessionid=" + traversal + "&pageid=0&auth=" + UploadProof(ScanPeerSettings::BuiltIn(), traversal, 0), 403},
      {"a backslash in the session", std::string("sessionid=..%5C") + (kSession + 3) + "&pageid=0&auth=" + proof0, 403},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    auto answer = Upload(each.query, Body("ntw1.tmp", "bytes"));
    EXPECT_EQ(answer.status, each.status);
    EXPECT_EQ(answer.body, "refused");
  }
  // Session, page and proof are right here; the payload alone has 4097 bytes, so only the size can
  // cause the 413.
  EXPECT_EQ(UploadPage(kSession, 0, Body("big.tmp", std::string(kBodyLimit + 1, 'x'))).status, 413)
      << "a body over the limit is refused unread";
  fs::create_directories(Uploads());
  // Searches the whole temporary folder, not just the uploads: a file written through "../" would
  // land beside them. An empty list also means that refused uploads are not logged.
  EXPECT_TRUE(FilesBelow(folder_.Path()).empty());
}

TEST_F(qlr_filereception_serviceTest, APageThatCannotBeWrittenIsAnsweredWithAServerErrorAndLeavesNothing) {
  const fs::path session = Uploads() / kSession;
  const struct {
    const char* name;
    std::function<void()> block;
  } cases[] = {
      // As root would write into a folder without rights, places are taken instead.
      {"the session folder's place is a file", [&] { std::ofstream(session.string()) << "in the way"; }},
      {"the page file's place is a folder", [&] { fs::create_directories(session / "recfile_0.tmp"); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // Each row starts from an empty upload folder, so the obstacle of the previous one cannot play
    // a part.
    fs::remove_all(Uploads());
    fs::create_directories(Uploads());
    each.block();
    // Taken after the obstacle is set up: the first row lists the blocking file itself, the second
    // nothing, as folders are not listed.
    const std::vector<std::string> before = FilesBelow(Uploads());
    auto answer = UploadPage(kSession, 0, Body("ntw1.tmp", "page bytes"));
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body, "not stored");
    std::vector<std::string> after = FilesBelow(Uploads());
    // The log is no spool file, so it is left out of the comparison whether or not the failed
    // upload wrote one.
    std::erase(after, "file_uploads.log.txt");
    EXPECT_EQ(after, before) << "no spool file is left";
    // Once the way is free the same page is stored.
    fs::remove_all(session);
    // The failed attempt must not count the page as received, or this retry under the same number
    // would not be stored.
    EXPECT_EQ(UploadPage(kSession, 0, Body("ntw1.tmp", "page bytes")).body, "received");
    EXPECT_EQ(Read(session / "recfile_0.tmp"), "page bytes");
  }
}

TEST_F(qlr_filereception_serviceTest, TheReceiverHandsPagesOverInOrderIntoTheSession) {
  const std::string browser = BrowserSession();
  Delivered delivered;
  auto receiver = std::make_unique<qlr_receive_image>(kSession, browser);
  delivered.Connect(*receiver);

  // Page 1 arrives first and has to be held back until page 0 is there; the order checked below is
  // that of the page numbers, not of arrival.
  UploadPage(kSession, 1, Body("second.tmp", "page one"));
  UploadPage(kSession, 0, Body("first.tmp", ""));  // the four lines and no bytes
  const auto pages = delivered.WaitFor(2);
  ASSERT_EQ(pages.size(), 2u);
  const std::string folder = qlr_scan_sessions::SessionFolder(kSession);
  // The name handed over comes from the spool file, "recfile_0", not from the "first.tmp" of the
  // upload. SessionFolder ends with a separator, so the file name is simply appended.
  EXPECT_EQ(pages[0], (std::vector<std::string>{"IMAGE", "recfile_0", folder + "recfile_0.tmp", "", ""}));
  EXPECT_EQ(pages[1], (std::vector<std::string>{"IMAGE", "recfile_1", folder + "recfile_1.tmp", "", "page one"}));
  EXPECT_TRUE(delivered.on_session_thread);

  // The same page again overwrites its files and is not handed over a second time.
  UploadPage(kSession, 1, Body("again.tmp", "page one again"));
  // Page 2 serves as a marker: had page 1 been handed over again, it would be the third entry
  // instead of "recfile_2".
  UploadPage(kSession, 2, Body("third.tmp", "page two"));
  const auto later = delivered.WaitFor(3);
  ASSERT_EQ(later.size(), 3u);
  EXPECT_EQ(later[2][1], "recfile_2");
  EXPECT_EQ(Read(folder + "recfile_1.tmp"), "page one again");
}

// Both receivers belong to the same browser session and both scans use page numbers 0 and 1, so
// the scan session id alone keeps the pages apart.
TEST_F(qlr_filereception_serviceTest, TwoSessionsEachReceiveTheirOwnPages) {
  const std::string browser = BrowserSession();
  qlr_scan_sessions::Add(kOther);
  Delivered mine, theirs;
  auto first = std::make_unique<qlr_receive_image>(kSession, browser);
  auto second = std::make_unique<qlr_receive_image>(kOther, browser);
  mine.Connect(*first);
  theirs.Connect(*second);
  auto send = [&](const std::string& session, int pages) {
    // The payload names its session and page, so a page given to the wrong receiver shows in its
    // content.
    for (int page = 0; page < pages; ++page) UploadPage(session, page, Body("p.tmp", session + std::to_string(page)));
  };
  std::thread a(send, kSession, 3), b(send, kOther, 2);
  a.join();
  b.join();
  // Joining the threads only means that the uploads were answered; the hand-over may still be
  // under way, hence the wait.
  const auto own = mine.WaitFor(3);
  const auto other = theirs.WaitFor(2);
  ASSERT_EQ(own.size(), 3u);
  ASSERT_EQ(other.size(), 2u);
  for (int page = 0; page < 3; ++page) EXPECT_EQ(own[page][4], kSession + std::to_string(page));
  for (int page = 0; page < 2; ++page) EXPECT_EQ(other[page][4], kOther + std::to_string(page));
}

}  // namespace

namespace {

// Needs request bodies over 1 MiB, which the web kit's HTTP host takes since its body limit
// follows the route's setting: a colour page scanned at 600 dpi is a JPEG file of some MiB.
TEST(qlr_filereception_serviceLargeTest, APageOfSeveralMebibytesIsStoredWhole) {
  TempFolder folder;
  qlr_scan_sessions::SetUploadFolder(folder.Path() + "/uploads");
  qlr_scan_sessions::Add(kSession);
  // A service of its own with a limit of 64 MiB, as the fixture's 4096 bytes would refuse this
  // page.
  qlr_filereception_service service{ScanPeerSettings::BuiltIn(), std::uint64_t{64} << 20};
  webui::WServer server("capture_tests", std::vector<std::string>{"--http-address=127.0.0.1", "--http-port=0"});
  server.addResource(&service, "/vlr_uploadsvc");
  ASSERT_TRUE(server.start());
  std::string bytes(std::size_t{5} << 20, '\0');
  // Fills the 5 MiB with varying bytes rather than one value, so that a lost, repeated or swapped
  // block changes the content. Byte 1, for example, becomes 187.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  auto answer = webui::test::send({"POST",
                                   "http://127.0.0.1:" + std::to_string(server.httpPort()) +
                                       "/vlr_uploadsvc?sessionid=" + kSession +
                                       "&pageid=0&auth=" + UploadProof(ScanPeerSettings::BuiltIn(), kSession, 0),
                                   {},
                                   Body("ntw5.tmp", bytes)});
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "received");
  // Compared as a plain condition, so a failure does not print megabytes of binary data.
  EXPECT_TRUE(Read(fs::path(folder.Path()) / "uploads" / kSession / "recfile_0.tmp") == bytes);
  qlr_scan_sessions::Remove(kSession);
}

}  // namespace
