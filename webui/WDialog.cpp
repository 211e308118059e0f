/*
 * Builds a dialog from three containers, registers it with the application and reports its outcome
 * through a signal or a blocking call. setHidden() and setModal() both tell the application
 * whether the dialog now blocks the page. accept(), reject() and the close button all end in
 * done(), which clears executing_; that is the condition exec() waits for.
 */
#include "WDialog.h"

#include "WApplication.h"
#include "WContainerWidget.h"
#include "WException.h"
#include "WLocalizedStrings.h"
#include "WPushButton.h"
#include "WText.h"

namespace webui {
namespace {

// Returns its argument so that a container can be styled inside the constructor's initializer
// list.
WContainerWidget* part(WContainerWidget* container, const char* styleClass) {
  container->setStyleClass(styleClass);
  return container;
}

}  // namespace

// The members are plain pointers to widgets handed over to adopt(). The title bar must be
// initialized before the caption, which is created inside it.
WDialog::WDialog(const std::string& windowTitle)
    : titleBar_(part(static_cast<WContainerWidget*>(adopt(std::make_unique<WContainerWidget>())), "modal-header")),
      caption_(titleBar_->addNew<WText>(windowTitle, TextFormat::Plain)),
      contents_(part(static_cast<WContainerWidget*>(adopt(std::make_unique<WContainerWidget>())), "modal-body")),
      footer_(part(static_cast<WContainerWidget*>(adopt(std::make_unique<WContainerWidget>())), "modal-footer")) {
  caption_->setStyleClass("modal-title h5");
  setStyleClass("webui-dialog");
  // The base version is called directly, so the dialog starts hidden without reporting a modal
  // state before it is registered.
  WWidget::setHidden(true);
  if (!app()) throw WException("WDialog: no application on this thread");
  app()->addGlobalWidget(this);
}

WDialog::~WDialog() {
  if (app()) app()->removeGlobalWidget(this);
}

void WDialog::setWindowTitle(const std::string& title) { caption_->setText(title); }

std::string WDialog::windowTitle() const { return caption_->text(); }

void WDialog::setTitleBarEnabled(bool enabled) { titleBar_->setHidden(!enabled); }

void WDialog::setModal(bool modal) {
  if (modal_ == modal) return;
  modal_ = modal;
  // A hidden dialog is reported as not modal; the stored flag takes effect when setHidden(false)
  // reports it.
  if (app()) app()->setModal(this, modal_ && !isHidden());
  repaint();
}

void WDialog::setClosable(bool closable) {
  // The button pointer doubles as the closable flag, so it must go back to null when the button is
  // removed.
  if (closable == (closeButton_ != nullptr)) return;
  if (!closable) {
    titleBar_->removeWidget(closeButton_);
    closeButton_ = nullptr;
    return;
  }
  closeButton_ = titleBar_->addNew<WPushButton>();
  closeButton_->setStyleClass("btn-close");
  closeButton_->setAttributeValue("aria-label", localizedText("webui.WDialog.Close", "Close"));
  // Goes through the virtual done(), so an override in a subclass sees this way of closing too.
  closeButton_->clicked().connect([this] { reject(); });
}

void WDialog::setHidden(bool hidden) {
  WWidget::setHidden(hidden);
  if (app()) app()->setModal(this, modal_ && !hidden);
}

DialogCode WDialog::exec() {
  // The dialog's application must also be the one current on this thread, because the wait below
  // handles that session's events.
  if (!app() || WApplication::instance() != app()) throw WException("WDialog::exec() off the session's thread");
  // Reset before showing, so that an answer from an earlier run cannot be returned again.
  result_ = DialogCode::Rejected;
  executing_ = true;
  show();
  bool finished = false;
  try {
    finished = app()->waitFor([this] { return !executing_; });
  } catch (...) {
    // Without this the dialog would stay on the page with nobody waiting for its answer.
    executing_ = false;
    hide();
    throw;
  }
  executing_ = false;
  // A wait that ended without done() counts as Rejected.
  if (!finished) result_ = DialogCode::Rejected;
  return result_;
}

void WDialog::done(DialogCode result) {
  // The result is stored before the dialog hides and the signal fires, so handlers that read
  // result() get the final answer. This also works for a dialog shown without exec().
  result_ = result;
  executing_ = false;
  hide();
  finished_.emit(result);
}

void WDialog::render(std::string& out) const {
  openTag(out, "div");
  if (modal_) out += "<div class=\"modal-backdrop show\"></div>";
  out += modal_ ? "<div class=\"modal d-block\"" : "<div class=\"modal d-block webui-modeless\"";
  out += " tabindex=\"-1\" role=\"dialog\"";
  if (modal_) out += " aria-modal=\"true\"";
  out += "><div class=\"modal-dialog modal-dialog-centered\"";
  // The theme fixes a dialog's width (at least 500 pixels); a width set on the dialog replaces
  // it, also a narrower one, within the window. A height set as a percentage (of the window) is the content's,
  // whose body then takes what the title and the footer leave; a dialog without one grows
  // with its contents.
  const bool sized = !height().isAuto() && height().unit() == LengthUnit::Percentage;
  std::string style;
  if (!width().isAuto()) style += "max-width:calc(100vw - 1rem);min-width:0;width:" + width().cssText() + ";";
  // A height in another unit, such as pixels, is not written here.
  if (sized) style += "height:" + height().cssText() + ";min-height:0;";
  if (!style.empty()) out += " style=\"" + style + "\"";
  out += sized ? "><div class=\"modal-content webui-dialog-sized\">" : "><div class=\"modal-content\">";
  titleBar_->render(out);
  contents_->render(out);
  footer_->render(out);
  // Closes the content, the dialog frame, the modal and the outer element from openTag(); the
  // backdrop is already closed.
  out += "</div></div></div></div>";
}

}  // namespace webui
