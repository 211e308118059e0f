#pragma once
// A dialog, as Wt's WDialog: title bar, contents and footer drawn as a Bootstrap modal
// that the server controls. A modal dialog covers the page, and events for widgets
// outside the topmost modal dialog are refused. exec() blocks the calling handler in a
// nested loop on the session's strand until the dialog is done.

#include "Signal.h"
#include "WWidget.h"

namespace webui {

class WContainerWidget;
class WPushButton;
class WText;

enum class DialogCode { Rejected = 0, Accepted = 1 };

class WDialog : public WWidget {
 public:
  explicit WDialog(const std::string& windowTitle = {});
  ~WDialog() override;

  void setWindowTitle(const std::string& title);
  std::string windowTitle() const;
  void setTitleBarEnabled(bool enabled);
  WContainerWidget* titleBar() const { return titleBar_; }
  WContainerWidget* contents() const { return contents_; }
  WContainerWidget* footer() const { return footer_; }
  void setModal(bool modal);
  bool isModal() const { return modal_; }
  // A close button in the title bar that rejects the dialog.
  void setClosable(bool closable);
  bool closable() const { return closeButton_ != nullptr; }

  void setHidden(bool hidden) override;
  // Shows the dialog and waits, handling the session's later events, until done(); the
  // session ending answers Rejected. Throws past the nesting cap.
  DialogCode exec();
  virtual void done(DialogCode result);
  void accept() { done(DialogCode::Accepted); }
  void reject() { done(DialogCode::Rejected); }
  DialogCode result() const { return result_; }
  Signal<DialogCode>& finished() { return finished_; }

  void render(std::string& out) const override;

 private:
  WContainerWidget* titleBar_;
  WText* caption_;
  WContainerWidget* contents_;
  WContainerWidget* footer_;
  WPushButton* closeButton_ = nullptr;
  bool modal_ = true;
  bool executing_ = false;
  DialogCode result_ = DialogCode::Rejected;
  Signal<DialogCode> finished_;
};

}  // namespace webui
