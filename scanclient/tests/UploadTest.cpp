// The page upload into a small receiver of the test's own: the request, its headers, body and
// proof, the order of the pages, a receiver that is away for a while, a page file deleted by
// hand, and an https address whose certificate is not trusted.

#include "PageReceiver.h"

#include <common/ScanPeerSettings.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <scanclient/PageUploader.h>
#include <scanclient/ScanTransfers.h>
#include <scanclient/qlr_scan_session.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include <tests/support/TempFolder.h>

namespace {

using namespace std::chrono_literals;

class UploadTest : public ::testing::Test {
 protected:
  UploadTest() {
    state_.dialog = &dialog_;
    state_.config.uploadRetryFirst = 20ms;
    state_.config.uploadRetryMost = 200ms;
  }
  ~UploadTest() override {
    if (session_) session_->Close();
  }

  void OpenSession(const std::string& cda) { session_ = std::make_unique<qlr_scan_session>(state_, "127.0.0.1", cda); }
  // Page files with known bytes, queued as the scan queues them.
  std::vector<std::string> QueuePages(int count, int duplex = 0) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      std::string path =
          folder_.Write("ntw" + std::to_string(paths_made_++) + ".tmp", "bytes of page " + std::to_string(i));
      paths.push_back(path);
    }
    for (const std::string& path : paths) QueuePageForUpload(path, duplex, *session_);
    return paths;
  }
  void WaitUntilSent(int count) {
    for (int i = 0; i < 2000 && session_->transfered_files < count; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(session_->transfered_files, count);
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
    EXPECT_EQ(upload.parameters.at("auth"), UploadProof(ScanPeerSettings::BuiltIn(), session_->session_id, page));
    const std::string name = std::filesystem::path(paths[static_cast<size_t>(page)]).filename().string();
    EXPECT_EQ(upload.request.body, "IMAGE\n" + name + "\n" + std::to_string(content.size()) + "\nduplex=1\n" + content);
    bodies += static_cast<int32_t>(upload.request.body.size());
    // The request's headers in the order they came, without the ones libcurl adds itself.
    std::vector<std::string> order;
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
  EXPECT_EQ(session_->total_bytes, 3 * 15);
  EXPECT_EQ(session_->total_bytes_sent, bodies);
  EXPECT_TRUE(session_->QueueEmpty());
}

TEST_F(UploadTest, WhileTheReceiverIsAwayNothingIsDeletedAndThePagesComeWhenItIsBack) {
  receiver_.Start();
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
  for (int page = 0; page < 3; ++page) EXPECT_EQ(uploads[page].parameters.at("pageid"), std::to_string(page));
  for (const std::string& path : paths) EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(UploadTest, APageFileDeletedByHandIsCountedAndTheNextPageTakesTheNextNumber) {
  receiver_.Start();
  const int port = receiver_.Port();
  receiver_.Stop();
  OpenSession(receiver_.Address());
  std::vector<std::string> paths = QueuePages(3);
  std::filesystem::remove(paths[1]);
  receiver_.Start(port);
  WaitUntilSent(3);
  std::vector<ReceivedUpload> uploads = receiver_.WaitFor(2);
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].parameters.at("pageid"), "0");
  EXPECT_EQ(uploads[1].parameters.at("pageid"), "2");
  EXPECT_EQ(session_->last_error_code(), 1000);
  EXPECT_EQ(session_->last_error_text(), "Fichero " + paths[1] + " no existe");
}

TEST_F(UploadTest, AnHttpsAddressChecksTheServersCertificate) {
  const std::string key = folder_.Path() + "/key.pem";
  const std::string certificate = folder_.Path() + "/cert.pem";
  const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + key + " -out " + certificate +
                              " -days 1 -subj /CN=127.0.0.1 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  PageReceiver::Tls tls{certificate, key};
  receiver_.Start(0, &tls);
  OpenSession("https://127.0.0.1:" + std::to_string(receiver_.Port()));
  const std::string page = folder_.Write("ntwA.tmp", "secret page");
  // A certificate nobody vouches for: the page is not sent and stays.
  EXPECT_EQ(upload_page(*session_, page, 0), CURLE_PEER_FAILED_VERIFICATION);
  EXPECT_TRUE(std::filesystem::exists(page));
  EXPECT_EQ(session_->transfered_files, 0);
}

TEST(UploadUrlTest, TheHostAndPortOfTheAddressWithTheUploadPath) {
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
