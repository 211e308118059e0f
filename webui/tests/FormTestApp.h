#pragma once
// The page the typing tests drive (entry point "/form"): a data-entry form whose server
// draws every field again on each key release, moves the focus on Tab, writes an upper-case
// value back and validates on Enter, as the verification workspace does.

#include <webui/WApplication.h>

#include <memory>
#include <vector>

namespace webui {

class WContainerWidget;
class WLineEdit;
class WText;

class FormTestApp : public WApplication {
 public:
  explicit FormTestApp(const WEnvironment& environment);
  static std::unique_ptr<WApplication> create(const WEnvironment& environment);

 private:
  WLineEdit* addField(const std::string& name);
  void fieldKeyUp(const WKeyEvent& event);
  void fieldKeyDown(WLineEdit* field, const WKeyEvent& event);
  void redrawForm();
  void validate();

  WContainerWidget* form_ = nullptr;
  std::vector<WLineEdit*> fields_;
  WLineEdit* code_ = nullptr;
  WText* stored_ = nullptr;
  WText* count_ = nullptr;
  int redraws_ = 0;
  int validations_ = 0;
};

}  // namespace webui
