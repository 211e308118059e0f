#pragma once
// The page the input widgets' browser tests drive (entry point "/inputs"): a line edit
// with suggestions filtered on the server, date edits, a progress bar moved by a long
// handler, and a multiple file upload with a progress bar that reports what arrived. A
// Spanish browser's session shows the kit's texts in Spanish.

#include <webui/WApplication.h>

#include <memory>
#include <string>
#include <vector>

namespace webui {

class WSuggestionPopup;
class WStringListModel;

class InputsTestApp : public WApplication {
 public:
  explicit InputsTestApp(const WEnvironment& environment);
  ~InputsTestApp() override;
  static std::unique_ptr<WApplication> create(const WEnvironment& environment);

 private:
  void buildSuggestions();
  void buildDates();
  void buildProgress();
  void buildUpload();

  std::shared_ptr<WStringListModel> cities_;
  std::unique_ptr<WSuggestionPopup> popup_;
};

}  // namespace webui
