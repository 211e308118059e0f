#pragma once
// The small application that the protocol and browser tests drive: a sign-in form built
// from a template, internal-path links, a cookie, a counter, a removable button, a field
// whose sibling echoes every keystroke, key, focus and mouse reports, a call into a static
// script that answers through a scripted signal, a handler that throws; dialogs, message
// boxes and a nested exec, a timer, a push from another thread, a long handler with
// progress and Cancel, and an image from a memory resource.

#include <webui/JSignal.h>
#include <webui/WApplication.h>

#include <memory>
#include <thread>
#include <vector>

namespace webui {

class WContainerWidget;
class WMemoryResource;
class WTimer;
class WLineEdit;
class WPushButton;
class WText;

class TestApplication : public WApplication {
 public:
  explicit TestApplication(const WEnvironment& environment);
  ~TestApplication() override;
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
  void buildDialogs();
  void buildTimer();
  void buildPush();
  void buildLongRun();
  void buildImage();
  void buildItemViews();
  void buildLayouts();
  void buildSplitRow();
  void buildHiddenInLayout();
  void buildLazyTree();

  WLineEdit* user_ = nullptr;
  WLineEdit* password_ = nullptr;
  WText* info_ = nullptr;
  int count_ = 0;
  int victimClicks_ = 0;
  std::unique_ptr<JSignal<std::string, int>> marked_;
  std::unique_ptr<WTimer> timer_;
  int ticks_ = 0;
  std::vector<std::thread> pushers_;
  std::shared_ptr<WMemoryResource> image_;
};

// The path of the script that buildScripted() loads; the test server serves it.
extern const char* const kTestScriptPath;
// A second script, required only by an event.
extern const char* const kLateScriptPath;
extern const char* const kLateScript;
extern const char* const kTestScript;

}  // namespace webui
