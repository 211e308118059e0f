#pragma once
// What the account pages (registration, activation, password reset) share: the page head
// (style sheets, the root's class and the centred panel with its welcome title), their form
// fields and their red message line.

#include <memory>
#include <string>

class qmk_app;

namespace webui {
class WLineEdit;
class WPanel;
class WText;
}  // namespace webui

// A new panel titled "Bienvenido a <instance title> v<version>"; the caller sets its central
// widget and adds it to the root.
std::unique_ptr<webui::WPanel> qmk_account_panel(qmk_app& app);

// A field of 1 to 50 characters named for tests.
std::unique_ptr<webui::WLineEdit> qmk_account_field(const std::string& object_name);
// The same, with password echo, no browser auto-completion and a placeholder.
std::unique_ptr<webui::WLineEdit> qmk_account_password_field(const std::string& object_name,
                                                             const std::string& placeholder);

// Puts a refusal into the message line, in red.
void qmk_account_message(webui::WText& info, const std::string& text);

// Clears the page and sends the browser to the sign-in page.
void qmk_account_go_to_login(qmk_app& app);
