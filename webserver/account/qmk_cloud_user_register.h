#pragma once
// The self-registration page ("/create_account"): a visitor creates a cloud account, which
// stays unusable until the activation link mailed to the given address is followed.

#include <functional>
#include <memory>
#include <string>

class qmk_app;

namespace webui {
class WCheckBox;
class WComboBox;
class WLineEdit;
class WTemplate;
class WText;
}  // namespace webui

class qmk_cloud_user_register : public std::enable_shared_from_this<qmk_cloud_user_register> {
 public:
  explicit qmk_cloud_user_register(qmk_app& app) : app_(app) {}

  // Builds the page. Its signals hold this object, so it lives as long as the page.
  void createUI();
  // Checks the form and registers; one run per Enter or click.
  void CreateUserAccount();

  // The message of the first failing form check, or empty when the form passes; `exists`
  // asks the core whether the name or address is taken.
  struct FormValues {
    std::string name, email, password, password2;
    bool accepted = false;
  };
  enum class Field { none, user, email, password };
  struct Refusal {
    std::string message;
    Field field = Field::none;
  };
  static Refusal CheckForm(const FormValues& values, bool (*valid_email)(const std::string&),
                           const std::function<bool()>& exists);

  // "spanish" or "english" for the language list's entry index.
  static std::string LanguageOfEntry(int index);
  // The entry the cookie "qmk_lang" preselects: "spanish" gives 0, anything else 1.
  static int EntryOfLanguage(const std::string* cookie);

 private:
  void BindFields(webui::WTemplate& form);
  void ShowRefusal(const Refusal& refusal);
  bool Register(const FormValues& values, const std::string& link_base);

  qmk_app& app_;
  webui::WLineEdit* user_edit = nullptr;
  webui::WLineEdit* email_edit = nullptr;
  webui::WLineEdit* password_edit = nullptr;
  webui::WLineEdit* password2_edit = nullptr;
  webui::WComboBox* language_combo = nullptr;
  webui::WCheckBox* accept_check = nullptr;
  webui::WText* info_text = nullptr;
};
