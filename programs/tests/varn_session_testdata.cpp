// Test data for the session's browser tests, written through the core into the station's
// database (VARN_DATA_DIR / VARN_DB, as varn_qmv finds it):
//   varn_session_testdata user NAME PASSWORD TYPE     prints the new user's id
//   varn_session_testdata acc ACTION USER OBJECT_KEY  prints a one-time action code

#include <core/client/_varn_core_init.h>
#include <core/client/varn_client.h>
#include <core/users/qmk_acc_actions.h>
#include <core/users/qmv_user.h>

#include <TestClient.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

int CreateUser(varn_client& client, const std::vector<std::string>& args) {
  qmv_user user(client);
  if (!user.create_user(args[0], args[0] + "@example.test", args[0], args[1], args[2], 1)) return 1;
  if (!user.load_user("", args[0], "")) return 1;
  std::cout << user.id() << std::endl;
  return 0;
}

int CreateActionCode(varn_client& client, const std::vector<std::string>& args) {
  qmv_user user(client);
  if (!user.load_user("", args[1], "")) return 1;
  qmk_acc_actions actions(client);
  std::string code;
  if (!actions.create_acc(args[0], "", "single", 1, user.get_useremail(), user.id(), "batch", args[2], code)) return 1;
  std::cout << code << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 4 || (args[0] != "user" && args[0] != "acc")) {
    std::cerr << "usage: varn_session_testdata user NAME PASSWORD TYPE | acc ACTION USER OBJECT_KEY" << std::endl;
    return 2;
  }
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_session_testdata")) return 1;
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  return args[0] == "user" ? CreateUser(client, rest) : CreateActionCode(client, rest);
}
