// The thumbnails test server: the real session object with a test screen in the dashboard's
// slot that shows the signed-in user's fixture batch in the thumbnail strip and the page
// image view. Users "t1" … "t6" (password "<name>-pass") each have their own batch.
// Prints the bound port for the browser tests; ends on SIGTERM or SIGINT.
// `verify_thumbs_test_server --dump <user>` prints that user's saved tree instead.

#include "ThumbsFixture.h"
#include "ThumbsTestScreen.h"

#include <webserver/session/tests/qmv_test_server.h>

#include <core/client/varn_client.h>

#include <cstring>
#include <iostream>

namespace {

constexpr const char* kProgram = "verify_thumbs_test_server";
constexpr int kUsers = 6;

bool PrepareUsers() {
  varn_client client;
  if (!ConnectTestClient(client, kProgram)) return false;
  for (int i = 1; i <= kUsers; ++i) {
    std::string name = "t" + std::to_string(i);
    EnsureTestUser(client, name, "editor");
    if (!CreateThumbsFixture(client, ThumbsFixtureBatch(name))) {
      std::cerr << kProgram << ": the fixture batch of " << name << " was not made\n";
      return false;
    }
  }
  return true;
}

int Dump(const char* user) {
  varn_client client;
  if (!ConnectTestClient(client, kProgram)) return 1;
  std::cout << DumpThumbsFixture(client, ThumbsFixtureBatch(user)) << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) return RunGuarded(kProgram, [&] { return Dump(argv[2]); });
  return RunQmvTestServer(argc, argv, kProgram, PrepareUsers, [] { return std::make_unique<ThumbsTestScreen>(); });
}
