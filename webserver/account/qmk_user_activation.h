#pragma once
// The page of a "user_activation" link: activates the account that registered itself and
// offers the way to the sign-in page. The code is spent with the activation.

#include <string>

class qmk_acc_actions;
class qmk_app;

class qmk_user_activation {
 public:
  explicit qmk_user_activation(qmk_app& app) : app_(app) {}

  // `record` is the loaded action record of `code`.
  void createUI(const qmk_acc_actions& record, const std::string& code);

 private:
  bool Activate(const qmk_acc_actions& record, const std::string& code);

  qmk_app& app_;
};
