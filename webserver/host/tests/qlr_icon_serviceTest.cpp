/*
 * Runs the icon service on real files in a temporary folder, and checks the redirect address made
 * by QmvApplicationFactory. The fixture writes its files before a test starts, and Get passes a
 * query straight to handleRequest, so no server has to listen. Refusals are recognised by an empty
 * body and a missing content type, because the status is 200 for them too.
 */
#include "QmvApplicationFactory.h"
#include "qlr_icon_service.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class IconServiceTest : public ::testing::Test {
 protected:
  IconServiceTest() : icons_((folder_ / "qmv").string()) {
    folder_.Write("qmv/16x16/user.png", "PNG-user");
    // The size is exactly two chunks of 1024 bytes, so the copy loop must end on a read that
    // yields nothing.
    folder_.Write("qmv/icons_o/16x16/big.png", std::string(2048, 'b'));
    // This file lies beside the icon folder. A parent path that got through would return its text
    // and not look like a missing file.
    folder_.Write("secret.txt", "secret");
  }

  // The query is given percent-encoded, as in a URL, so "%5C" has to reach the service as a
  // backslash.
  webui::HttpResponse Get(const std::string& query) {
    webui::HttpRequest raw;
    raw.method = "GET";
    raw.path = "/vlr_geticon";
    raw.query = query;
    const webui::Http::Request request(raw, "127.0.0.1");
    webui::Http::Response response;
    icons_.handleRequest(request, response);
    return response.toHttpResponse();
  }

  // A missing header and an empty one both give an empty string here, which is why the test also
  // looks at the header pointer.
  static std::string ContentType(const webui::HttpResponse& response) {
    const std::string* type = response.header("Content-Type");
    return type ? *type : std::string();
  }

  // The folder must be declared before the service, whose initialiser reads its path; members are
  // built in declaration order.
  TempFolder folder_;
  qlr_icon_service icons_;
};

struct IconCase {
  const char* name;
  std::string query;
  std::string body;  // empty: an empty answer without a content type
};

TEST_F(IconServiceTest, ServesIconsFromTheIconFolderOnly) {
  const std::vector<IconCase> cases = {
      {"an icon", "icon=16x16/user.png", "PNG-user"},
      {"backslashes", "icon=16x16%5Cuser.png", "PNG-user"},
      {"a multiple of the chunk size comes whole", "icon=icons_o/16x16/big.png", std::string(2048, 'b')},
      {"no icon parameter", "other=16x16/user.png", ""},
      {"a missing file", "icon=16x16/none.png", ""},
      {"a folder", "icon=16x16", ""},
      {"the parent folder", "icon=../secret.txt", ""},
      {"the parent folder with backslashes", "icon=..%5Csecret.txt", ""},
      {"the parent folder further in", "icon=16x16/../../secret.txt", ""},
      {"an absolute name", "icon=%2Fetc%2Fpasswd", ""},
      {"a drive name", "icon=C:/Windows/win.ini", ""},
      {"an empty name", "icon=", ""},
  };
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.name);
    const webui::HttpResponse response = Get(c.query);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(ContentType(response), c.body.empty() ? "" : "image/png");
    // An empty answer carries no Content-Type header at all, not an empty one.
    EXPECT_EQ(response.header("Content-Type") != nullptr, !c.body.empty());
  }
}

// The port after the host name is replaced, so "host:10000" with 443 ends in "host:443". It is
// written out even when it is the HTTPS default.
TEST(QmvApplicationFactory, HttpsRedirectDropsPortPathAndQuery) {
  EXPECT_EQ(QmvApplicationFactory::HttpsRedirectUrl("host:10000", 443), "https://host:443");
  EXPECT_EQ(QmvApplicationFactory::HttpsRedirectUrl("host", 8443), "https://host:8443");
}

}  // namespace
