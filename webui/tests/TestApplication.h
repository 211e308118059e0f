#pragma once
// The small application that the protocol and browser tests drive: a sign-in form built
// from a template, internal-path links, a cookie, a counter, a removable button, a field
// whose sibling echoes every keystroke, key, focus and mouse reports, a call into a static
// script that answers through a scripted signal, and a handler that throws.

#include <webui/JSignal.h>
#include <webui/WApplication.h>

#include <memory>

namespace webui {

class WContainerWidget;
class WLineEdit;
class WPushButton;
class WText;

class TestApplication : public WApplication {
public:
  explicit TestApplication(const WEnvironment& environment);
  static std::unique_ptr<WApplication> create(const WEnvironment& environment);

private:
  void buildSignIn();
  void buildNavigation();
  void buildCookie();
  void buildCounter();
  void buildStaleTarget();
  void buildEcho();
  void buildKeysAndMouse();
  void buildScripted();
  void signIn();

  WLineEdit* user_ = nullptr;
  WLineEdit* password_ = nullptr;
  WText* info_ = nullptr;
  int count_ = 0;
  int victimClicks_ = 0;
  std::unique_ptr<JSignal<std::string, int>> marked_;
};

// The path of the script that buildScripted() loads; the test server serves it.
extern const char* const kTestScriptPath;
extern const char* const kTestScript;

}  // namespace webui
