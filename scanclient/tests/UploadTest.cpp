// The page upload into a small receiver of the test's own: the request, its headers, body and
// proof, the order of the pages, a receiver that is away for a while or answers that it did
// not store a page (tried again) or refuses it for good (kept aside), a page file deleted by
// hand, the pages left at a close or at the program's end, an upload in flight when the
// program ends, and an https address whose certificate is not trusted.

#include "PageReceiver.h"

#include <common/ScanPeerSettings.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <scanclient/PageUploader.h>
#include <scanclient/ScanTransfers.h>
#include <scanclient/qlr_scan_session.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <regex>
#include <thread>

#include <tests/support/TempFolder.h>

namespace {

using namespace std::chrono_literals;

// The session is declared after the receiver, the state and the folder, so it is destroyed before
// them. Tests that work through several cases close and reset it themselves, which is why the
// destructor checks for null.
class UploadTest : public ::testing::Test {
 protected:
  UploadTest() {
    state_.dialog = &dialog_;
    // Short waits between attempts, from 20 ms up to 200 ms, let a test see several retries within
    // a fraction of a second.
    state_.config.uploadRetryFirst = 20ms;
    state_.config.uploadRetryMost = 200ms;
    state_.config.unsentFolder = folder_.Path() + "/unsent";
    state_.config.logPath = folder_.Path() + "/log/varn_webclient.log";
    // Only the log's folder is made here. The folder for unsent pages is left to the client, which
    // also has to make it again after a test has removed it between two cases.
    std::filesystem::create_directories(folder_.Path() + "/log");
  }
  ~UploadTest() override {
    if (session_) session_->Close();
  }

  void OpenSession(const std::string& cda) { session_ = std::make_unique<qlr_scan_session>(state_, "127.0.0.1", cda); }
  // Page files with known bytes, queued as the scan queues them.
  std::vector<std::string> QueuePages(int count, int duplex = 0) {
    std::vector<std::string> paths;
    // All files are written before the first page is queued, as an upload may begin as soon as a
    // page is in the queue. File names go on counting over the whole test, while the number in the
    // content starts at 0 on each call: after one earlier page, QueuePages(2) writes "bytes of
    // page 0" into ntw1.tmp.
    for (int i = 0; i < count; ++i) {
      std::string path =
          folder_.Write("ntw" + std::to_string(paths_made_++) + ".tmp", "bytes of page " + std::to_string(i));
      paths.push_back(path);
    }
    for (const std::string& path : paths) QueuePageForUpload(path, duplex, *session_);
    return paths;
  }
  void WaitUntilSent(int count) {
    // Waits at most 2000 * 10 ms, about 20 seconds. A failed ASSERT leaves only this helper, so
    // the test that called it goes on with its own checks.
    for (int i = 0; i < 2000 && session_->transfered_files < count; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(session_->transfered_files, count);
  }
  // Where a page of the session is kept aside.
  std::string Unsent(const std::string& session, int number, const std::string& path) const {
    // The number is the page's place in the session counted from 1, unlike the pageid of the
    // request, which counts from 0. For session S, number 1 and the file /tmp/ntw0.tmp the name is
    // S-1-ntw0.tmp.
    return folder_.Path() + "/unsent/" + session + "-" + std::to_string(number) + "-" +
           std::filesystem::path(path).filename().string();
  }
  // How many lines of the client's log match.
  int LogLines(const std::string& pattern) const {
    // Matches are counted over the text of the whole log. The pattern is a regular expression, so
    // callers escape literal parentheses. The iterators point into both the log and the
    // expression, which is why these are named variables that live until the count is done.
    const std::string log = ReadWholeFile(state_.config.logPath);
    const std::regex line(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()));
  }

  TempFolder folder_;
  HeadlessScannerDialog dialog_;
  ClientState state_;
  PageReceiver receiver_;
  std::unique_ptr<qlr_scan_session> session_;
  int paths_made_ = 0;
};

TEST_F(UploadTest, PagesArriveInOrderWithTheFourLinesTheHeadersAndTheProof) {
  receiver_.Start();
  OpenSession(receiver_.Address());
  // The 1 marks the pages as duplex, which has to show up as "duplex=1" in the body.
  std::vector<std::string> paths = QueuePages(3, 1);
  WaitUntilSent(3);
  std::vector<ReceivedUpload> uploads = receiver_.WaitFor(3);
  ASSERT_EQ(uploads.size(), 3u);
  int32_t bodies = 0;
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    const ReceivedUpload& upload = uploads[static_cast<size_t>(page)];
    const std::string content = "bytes of page " + std::to_string(page);
    EXPECT_EQ(upload.request.method, "POST");
    EXPECT_EQ(upload.request.path, "/vlr_uploadsvc");
    EXPECT_EQ(upload.parameters.at("sessionid"), session_->session_id);
    EXPECT_EQ(upload.parameters.at("pageid"), std::to_string(page));
    // The expected proof is computed with this session's id and this page's own number.
    EXPECT_EQ(upload.parameters.at("auth"), UploadProof(ScanPeerSettings::BuiltIn(), session_->session_id, page));
    const std::string name = std::filesystem::path(paths[static_cast<size_t>(page)]).filename().string();
    // For page 0 this is "IMAGE", "ntw0.tmp", "15" and "duplex=1", each ended by a newline, and
    // then the 15 bytes of the file: 42 bytes in all. The third line gives the length of the file
    // alone, not of the body.
    EXPECT_EQ(upload.request.body, "IMAGE\n" + name + "\n" + std::to_string(content.size()) + "\nduplex=1\n" + content);
    bodies += static_cast<int32_t>(upload.request.body.size());
    // The request's headers in the order they came, without the ones libcurl adds itself.
    std::vector<std::string> order;
    // Host and content-length are left out because they change with the receiver's port and the
    // page. The others are compared as a list, so a different order fails as well as a different
    // value.
    for (const auto& [header, value] : upload.request.headers)
      if (header != "host" && header != "content-length") order.push_back(header + ": " + value);
    EXPECT_EQ(order, (std::vector<std::string>{
                         "user-agent: RUDUZAV",
                         "accept-language: es-ES",
                         "accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8",
                         "useragent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.2; Trident/4.0; GTB6.3; .NET "
                         "CLR 1.1.4322; .NET CLR 2.0.50727; InfoPath.2; .NET CLR 3.0.4506.2152; .NET CLR "
                         "3.5.30729)",
                         "accept-encoding: gzip, deflate",
                         "connection: Keep-Alive",
                         "cache-control: max-age=0",
                     }));
    EXPECT_FALSE(std::filesystem::exists(paths[static_cast<size_t>(page)]));
  }
  EXPECT_EQ(session_->total_files, 3);
  // The two totals count different things: total_bytes adds up the page files, 3 * 15 = 45, and
  // total_bytes_sent the whole bodies with their four lines, 3 * 42 = 126.
  EXPECT_EQ(session_->total_bytes, 3 * 15);
  EXPECT_EQ(session_->total_bytes_sent, bodies);
  EXPECT_TRUE(session_->QueueEmpty());
}

TEST_F(UploadTest, WhileTheReceiverIsAwayNothingIsDeletedAndThePagesComeWhenItIsBack) {
  receiver_.Start();
  // Starting the receiver once yields a port. After the stop the session gets an address where
  // nothing answers for now, and the receiver later comes back on that same port, because the
  // session keeps the address it was opened with.
  const int port = receiver_.Port();
  receiver_.Stop();
  OpenSession(receiver_.Address());
  std::vector<std::string> paths = QueuePages(3);
  // Several attempts fail meanwhile; the queue and its files stay.
  for (int i = 0; i < 30; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(session_->transfered_files, 0);
  EXPECT_EQ(session_->Queued().size(), 3u);
  for (const std::string& path : paths) EXPECT_TRUE(std::filesystem::exists(path));
  receiver_.Start(port);
  WaitUntilSent(3);
  std::vector<ReceivedUpload> uploads = receiver_.WaitFor(3);
  ASSERT_EQ(uploads.size(), 3u);
  // Failed attempts use up no page number: the pages still arrive as 0, 1 and 2.
  for (int page = 0; page < 3; ++page) EXPECT_EQ(uploads[page].parameters.at("pageid"), std::to_string(page));
  for (const std::string& path : paths) EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(UploadTest, APageTheServerDidNotStoreStaysQueuedAndIsTriedAgainUntilStored) {
  // Server errors, a time-out and "too many requests" pass with time.
  for (int status : {500, 503, 408, 429}) {
    SCOPED_TRACE(status);
    // Each status gets a receiver of its own, so its list of uploads starts out empty and
    // WaitFor(3) counts only this round's requests.
    PageReceiver receiver;
    // Atomic because the answer function reads it while this test is running and later changes it.
    std::atomic<bool> stores{false};
    receiver.AnswerWith([&](const std::vector<ReceivedUpload>&) { return stores ? 200 : status; });
    receiver.Start();
    OpenSession(receiver.Address());
    const std::string page = QueuePages(1)[0];
    // Only one page is queued, so three requests mean that it was sent again at least twice.
    ASSERT_EQ(receiver.WaitFor(3).size(), 3u);
    // Tried again and again: the page and its file stay, the page is told why, the log once.
    EXPECT_TRUE(std::filesystem::exists(page));
    EXPECT_EQ(session_->Queued().size(), 1u);
    EXPECT_EQ(session_->transfered_files, 0);
    EXPECT_TRUE(std::regex_match(session_->last_error_text(),
                                 std::regex("La página 1 no se ha guardado en el servidor \\(HTTP " +
                                            std::to_string(status) + ".*\\); se intentará de nuevo")))
        << session_->last_error_text();
    // One log line although at least three attempts have failed by now: repeated failures of the
    // same page are not logged again.
    EXPECT_EQ(LogLines("page 1 \\(" + page + "\\) not stored by the web server: HTTP " + std::to_string(status)), 1);
    stores = true;
    WaitUntilSent(1);
    EXPECT_FALSE(std::filesystem::exists(page));
    EXPECT_EQ(session_->last_error_text(), "");
    EXPECT_EQ(LogLines("page 1 stored by the web server after all"), 1);
    // Each attempt, including the one that succeeded, carried the same page number.
    for (const ReceivedUpload& upload : receiver.Uploads()) EXPECT_EQ(upload.parameters.at("pageid"), "0");
    // The session is closed before this round's receiver goes out of scope, so no upload is left
    // running against it.
    session_->Close();
    session_.reset();
    // The line "stored by the web server after all" does not name the status, so a log left over
    // from the previous round would make the next count 2.
    std::filesystem::remove(state_.config.logPath);
  }
}

TEST_F(UploadTest, APageRefusedForGoodIsKeptAsideOnceAndTheNextPageTakesItsNumber) {
  for (int status : {400, 403, 404, 413}) {
    SCOPED_TRACE(status);
    PageReceiver receiver;
    // The list already contains the upload being answered, so a size of 1 means the first request.
    // Only that one is refused.
    receiver.AnswerWith([&](const std::vector<ReceivedUpload>& uploads) { return uploads.size() == 1 ? status : 200; });
    receiver.Start();
    OpenSession(receiver.Address());
    const std::vector<std::string> pages = QueuePages(2);
    // A refused page does not count as transferred: of the two pages queued, only the second
    // raises the counter.
    WaitUntilSent(1);
    EXPECT_TRUE(session_->QueueEmpty());
    // Not tried again; the web server still waits for page number 0, which the next page takes.
    std::vector<ReceivedUpload> uploads = receiver.Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].parameters.at("pageid"), "0");
    EXPECT_EQ(uploads[1].parameters.at("pageid"), "0");
    EXPECT_TRUE(uploads[1].request.body.ends_with("bytes of page 1"));
    // The refused page is kept aside, never deleted, and reported once.
    const std::string kept = Unsent(session_->session_id, 1, pages[0]);
    EXPECT_FALSE(std::filesystem::exists(pages[0]));
    EXPECT_EQ(ReadWholeFile(kept), "bytes of page 0");
    // The error of the refused page is still there after the next page has been stored.
    EXPECT_EQ(session_->last_error_code(), status);
    EXPECT_TRUE(std::regex_match(session_->last_error_text(),
                                 std::regex("La página 1 ha sido rechazada por el servidor \\(HTTP " +
                                            std::to_string(status) + " refused\\); se ha guardado en " + kept)))
        << session_->last_error_text();
    EXPECT_EQ(LogLines("page 1 \\(" + pages[0] + "\\) refused by the web server: HTTP " + std::to_string(status) +
                       " refused; kept in " + kept),
              1);
    EXPECT_FALSE(std::filesystem::exists(pages[1]));
    session_->Close();
    session_.reset();
    std::filesystem::remove_all(folder_.Path() + "/unsent");
  }
}

TEST_F(UploadTest, AtACloseThePagesTheServerDidNotStoreAreKeptAsideAndAtTheProgramsEndAll) {
  const struct {
    const char* label;
    bool programEnds;
    bool secondKept;
  } cases[] = {{"the page closes the session", false, false}, {"the program ends", true, true}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.label);
    PageReceiver receiver;
    receiver.AnswerWith([](const std::vector<ReceivedUpload>&) { return 503; });
    receiver.Start();
    OpenSession(receiver.Address());
    const std::vector<std::string> pages = QueuePages(2);
    // Both requests are for the first page. Pages go out in order, so while it is answered with
    // 503 the second one stays untried.
    ASSERT_EQ(receiver.WaitFor(2).size(), 2u);
    const std::string id = session_->session_id;
    // The flag must be set before Close, which looks at it to decide what happens to pages that
    // were never tried.
    state_.exitFlag = each.programEnds;
    session_->Close();
    // The first page failed to be stored: kept. The second was never tried: the operator's
    // close discards it, the program's end keeps it.
    EXPECT_EQ(ReadWholeFile(Unsent(id, 1, pages[0])), "bytes of page 0");
    EXPECT_EQ(std::filesystem::exists(Unsent(id, 2, pages[1])), each.secondKept);
    // The original files are gone in both cases, whether the page was kept aside or discarded.
    EXPECT_FALSE(std::filesystem::exists(pages[0]));
    EXPECT_FALSE(std::filesystem::exists(pages[1]));
    EXPECT_EQ(LogLines("page 1 of session " + id + " not stored by the web server; kept in " + Unsent(id, 1, pages[0])),
              1);
    session_.reset();
    // Cleared before the next session is opened, which would otherwise start with the program
    // already ending.
    state_.exitFlag = false;
    std::filesystem::remove_all(folder_.Path() + "/unsent");
  }
}

TEST_F(UploadTest, TheProgramsEndStopsAnUploadInFlight) {
  // A web server that takes the connection and never answers.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  // The port was left at 0 for bind, so the system picked a free one, and getsockname reads back
  // which. The length is passed in as the size of the buffer and overwritten with the size used.
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  OpenSession("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  const std::string page = folder_.Write("ntwB.tmp", "page in flight");
  // The upload runs on a thread of its own because it blocks until it is stopped. It is called
  // directly, not through the queue, so that its result can be examined.
  std::future<UploadResult> upload = std::async(std::launch::async, [&] { return upload_page(*session_, page, 0); });
  while (session_->total_bytes == 0) std::this_thread::sleep_for(10ms);
  // Set only once total_bytes has changed, which shows that the upload is under way, so the flag
  // has to stop running work and not just prevent its start.
  state_.exitFlag = true;
  // Waits for the upload to return. If the flag were ignored, the test would hang here and not
  // fail at once.
  const UploadResult result = upload.get();
  EXPECT_EQ(result.outcome, UploadResult::Outcome::Stopped) << result.reason;
  EXPECT_TRUE(std::filesystem::exists(page));
  ::close(listener);
}

TEST_F(UploadTest, APageFileDeletedByHandIsCountedAndTheNextPageTakesTheNextNumber) {
  receiver_.Start();
  // The receiver is stopped while the pages are queued, so that the second file can be deleted
  // before its turn comes.
  const int port = receiver_.Port();
  receiver_.Stop();
  OpenSession(receiver_.Address());
  std::vector<std::string> paths = QueuePages(3);
  std::filesystem::remove(paths[1]);
  receiver_.Start(port);
  // The missing page is counted as transferred, so the counter reaches 3 although only two
  // requests arrive.
  WaitUntilSent(3);
  std::vector<ReceivedUpload> uploads = receiver_.WaitFor(2);
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].parameters.at("pageid"), "0");
  // The deleted page uses up number 1, so the next one is sent as 2. This differs from a refused
  // page, whose number goes to the next page.
  EXPECT_EQ(uploads[1].parameters.at("pageid"), "2");
  EXPECT_EQ(session_->last_error_code(), 1000);
  EXPECT_EQ(session_->last_error_text(), "Fichero " + paths[1] + " no existe");
}

TEST_F(UploadTest, AnHttpsAddressChecksTheServersCertificate) {
  const std::string key = folder_.Path() + "/key.pem";
  const std::string certificate = folder_.Path() + "/cert.pem";
  // Makes a self-signed certificate and its unencrypted key, so the openssl program has to be
  // installed where the test runs.
  const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + key + " -out " + certificate +
                              " -days 1 -subj /CN=127.0.0.1 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  PageReceiver::Tls tls{certificate, key};
  // Port 0 lets the receiver take a free port, which is then asked for to build the address.
  receiver_.Start(0, &tls);
  OpenSession("https://127.0.0.1:" + std::to_string(receiver_.Port()));
  const std::string page = folder_.Write("ntwA.tmp", "secret page");
  // A certificate nobody vouches for: the page is not sent and stays.
  const UploadResult result = upload_page(*session_, page, 0);
  EXPECT_EQ(result.curl_code, CURLE_PEER_FAILED_VERIFICATION);
  EXPECT_EQ(result.outcome, UploadResult::Outcome::Failed);
  EXPECT_TRUE(std::filesystem::exists(page));
  EXPECT_EQ(session_->transfered_files, 0);
}

TEST(UploadUrlTest, TheHostAndPortOfTheAddressWithTheUploadPath) {
  // Of the address only the scheme, host and port are used. User name, password, path, query and
  // fragment are dropped, and schemes other than http and https give no URL.
  const struct {
    const char* cda;
    const char* url;
  } cases[] = {
      {"http://127.0.0.1:10000", "http://127.0.0.1:10000/vlr_uploadsvc?sessionid=S&pageid=4&auth=P"},
      {"https://capture.example", "https://capture.example/vlr_uploadsvc?sessionid=S&pageid=4&auth=P"},
      {"http://user:pw@capture.example:81/app/page?x=1#top",
       "http://capture.example:81/vlr_uploadsvc?sessionid=S&pageid=4&auth=P"},
      {"ftp://capture.example", ""},
      {"file:///etc/passwd", ""},
      {"", ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.cda);
    EXPECT_EQ(UploadUrl(each.cda, "S", 4, "P"), each.url);
  }
}

}  // namespace
