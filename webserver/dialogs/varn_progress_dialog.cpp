/*
 * Builds a progress dialog whose changes are pushed to the browser while the caller's operation is
 * still running. Both text setters go through UpdateText and share its counter, which thins out
 * the pushes; SetPos goes around the counter. Showing the dialog and pushing changes both depend
 * on CanTouchPage.
 */
#include "varn_progress_dialog.h"

#include "qmk_loc_current.h"
#include "qmk_page_host.h"

#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>

namespace {

constexpr int kTextWidth = 640;

std::string Paragraph(const std::string& text) { return "<p>" + text + "</p>"; }

}  // namespace

varn_progress_dialog::varn_progress_dialog(const std::string& title, const std::string& message, bool cancellable,
                                           double minimum, double maximum)
    : webui::WDialog(title) {
  auto* box = contents()->addNew<webui::WContainerWidget>();
  message_text = box->addNew<webui::WText>(Paragraph(message));
  status_text = box->addNew<webui::WText>(Paragraph(""));
  progress_bar = box->addNew<webui::WProgressBar>();
  // CSS ignores a width on inline elements, so the parts become blocks, which also stacks them.
  for (webui::WWidget* part : {static_cast<webui::WWidget*>(message_text), static_cast<webui::WWidget*>(status_text),
                               static_cast<webui::WWidget*>(progress_bar)}) {
    part->setWidth(kTextWidth);
    part->setInline(false);
  }
  progress_bar->setRange(minimum, maximum);
  if (minimum == 0 && maximum == 0) progress_bar->hide();
  setObjectName("progress_dialog");

  if (cancellable) {
    cancel_button = footer()->addNew<webui::WPushButton>(qmk_loc_current("Cancelar"));
    cancel_button->setIcon(webui::WLink("qmv/icons_o/16x16/error.png"));
    cancel_button->clicked().connect([this] { OnCancel(); });
    footer()->setAttributeValue("style", "padding:15px");
    footer()->addStyleClass("centered");
  }
  if (CanTouchPage()) show();
}

varn_progress_dialog::~varn_progress_dialog() = default;

bool varn_progress_dialog::IsShownUpdate(int n) {
  if (n <= 10) return true;
  if (n <= 30) return n % 5 == 0;
  return n % 25 == 0;
}

bool varn_progress_dialog::CanTouchPage() {
  const qmk_page_host* host = qmk_page_host::current();
  return host && !host->IsEnding();
}

void varn_progress_dialog::UpdateText(webui::WText* target, const std::string& text) {
  // Dropped updates count too, and both texts share the count: after ten updates the 11th to 14th
  // are skipped and the 15th shows, whichever text it belongs to. A skipped text is not kept for
  // later.
  ++update_count;
  if (!IsShownUpdate(update_count) || !CanTouchPage()) return;
  target->setText(Paragraph(text));
  webui::WApplication::instance()->processEvents();
}

void varn_progress_dialog::SetText(const std::string& text) { UpdateText(message_text, text); }

void varn_progress_dialog::SetTextStatusText(const std::string& text) { UpdateText(status_text, text); }

void varn_progress_dialog::SetPos(int position, int maximum) {
  if (!CanTouchPage()) return;
  // Without a positive maximum the earlier range and the bar's visibility stay as they are.
  if (maximum > 0) {
    progress_bar->setRange(0, maximum);
    progress_bar->show();
  }
  progress_bar->setValue(position);
  webui::WApplication::instance()->processEvents();
}

void varn_progress_dialog::OnCancel() {
  // Disabled first, so that one cancellation is signalled once. The dialog stays open; stopping
  // the operation is up to the listeners of canceled().
  cancel_button->disable();
  cancel_button->setText("Canceling...");
  canceled_.emit();
}
