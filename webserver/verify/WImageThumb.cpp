/*
 * Turns mouse and check box input on a thumbnail into selection changes and signals for its
 * listeners. Image clicks and check box clicks both end in set_selected, which keeps the style,
 * the box and the page in step. Most linked widgets and items are plain pointers set from outside
 * and may be null, so they are tested before use. Once the thumbnail is marked deleted, its
 * selection and menu handlers do nothing.
 */
#include "WImageThumb.h"

#include "WImageThumbDrowDown.h"
#include "varn_batch_docs_thumb_big.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>

#include <core/batch/varn_item.h>
#include <core/log/CNFLogAv.h>
#include <webui/WCheckBox.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WFileResource.h>
#include <webui/WText.h>

namespace {

constexpr const char* kModule = "varn_qmv.exe";

void ShowMark(webui::WImage* mark, const std::string& icon, const std::string& tooltip) {
  mark->setImageLink(webui::WLink(icon));
  mark->setToolTip(tooltip, webui::TextFormat::Plain);
}

}  // namespace

WImageThumb::WImageThumb(const std::string& image_link, varn_batch_docs_thumb_big* owner_strip)
    : webui::WImage(webui::WLink(image_link)), owner(owner_strip) {
  CNFLogAv log(kModule, "WImageThumb::WImageThumb");
  setStyleClass("img_normal");
  // The browser's own context menu is cancelled so that the right button is free for the page
  // menu.
  setAttributeValue("oncontextmenu", "event.cancelBubble = true; event.returnValue = false; return false;");
  mouseWentUp().connect(this, &WImageThumb::handle_mouse_up);
  clicked().connect(this, &WImageThumb::image_clicked);
  decorationStyle().setCursor(webui::Cursor::PointingHand);
  setToolTip(qmk_loc_current("Click para seleccionar, Ctrl+Click selección múltiple, botón derecho opciones"),
             webui::TextFormat::Plain);
  // Drops are accepted according to the owner's setting at construction; changing drag_enabled
  // afterwards doesn't affect this thumbnail.
  if (owner && owner->drag_enabled) acceptDrops("thumb-page", "img_drop_target_hover");
}

WImageThumb::~WImageThumb() { CNFLogAv log(kModule, "WImageThumb::~WImageThumb"); }

void WImageThumb::set_state_check(webui::WCheckBox* box) {
  CNFLogAv log(kModule, "WImageThumb::set_state_check");
  if (!box) return;
  box->clicked().connect([this] { check_clicked(); });
  check_box = box;
}

// The box has already changed when this runs, so its state is taken as the wanted selection, where
// an image click inverts the current one.
void WImageThumb::check_clicked() {
  CNFLogAv log(kModule, "WImageThumb::check_clicked");
  if (deleted || !check_box) return;
  set_selected(check_box->checkState() == webui::CheckState::Checked ? 1 : 0, 1);
}

void WImageThumb::image_clicked(const webui::WMouseEvent& event) {
  CNFLogAv log(kModule, "WImageThumb::image_clicked");
  if (deleted) return;
  // Stored before the selection changes, so that handlers of the selection signals can tell a
  // plain click from one with Ctrl held.
  click_modifiers = event.modifiers();
  set_selected(selected ? 0 : 1, 1);
}

void WImageThumb::handle_mouse_up(const webui::WMouseEvent& event) {
  CNFLogAv log(kModule, "WImageThumb::handle_mouse_up");
  if (deleted || event.button() != webui::WMouseEvent::Button::Right) return;
  thumb_menu.emit(this, event);
}

// Any nonzero state counts as selected. With notify 0 the look and the page change without a
// signal, which lets a caller set many thumbnails without setting off its own handlers. The signal
// fires even when the state was already the requested one.
void WImageThumb::set_selected(int new_state, int notify) {
  CNFLogAv log(kModule, "WImageThumb::set_selected");
  if (deleted) return;
  selected = new_state ? 1 : 0;
  if (selected) {
    addStyleClass("img_selected");
    if (check_box) check_box->setChecked(true);
    if (notify) thumb_selected.emit(this);
  } else {
    removeStyleClass("img_selected");
    if (check_box) check_box->setChecked(false);
    if (notify) thumb_deselected.emit(this);
  }
  // The page is told last, after the signal handlers have run; a handler should read the state
  // from the thumbnail.
  if (page) page->set_selected(selected, 0);
}

void WImageThumb::set_as_deleted() {
  CNFLogAv log(kModule, "WImageThumb::set_as_deleted");
  // Nothing here sets the flag back, so the deleted look and the ignored clicks last for the life
  // of the thumbnail.
  deleted = 1;
  setImageLink(webui::WLink("qmv/icons/48x48/document_delete.png"));
  setWidth(webui::WLength("95%"));
  removeStyleClass("img_selected");
  if (doc_caption) {
    doc_caption->setTextFormat(webui::TextFormat::Plain);
    doc_caption->setText(qmk_loc_current("Deleted"));
  }
  if (drop_down) drop_down->hide();
  if (check_box) check_box->hide();
}

// The status and error marks describe the whole document, while the viewed mark belongs to this
// page. Nothing is refreshed unless the first two icons, the document and the page are all set.
void WImageThumb::update_doc_status() {
  CNFLogAv log(kModule, "WImageThumb::update_doc_status");
  if (!status_icon || !valid_icon || !document || !page) return;
  std::string state = document->get_FieldValue("doc_status", "");
  qmk_app* app = qmk_app::instance();
  // The icon comes from a static method and needs no session; the tooltip does, and stays empty
  // without one.
  ShowMark(status_icon, qmk_app::Get_DocumentStatusIcon(state), app ? app->Get_DocumentStatusTooltip(state) : "");
  if (document->val_error)
    ShowMark(valid_icon, "qmv/icons_o/16x16/error_red.png", document->get_ValStateInfo());
  else
    ShowMark(valid_icon, "qmv/icons_o/16x16/check_green.png", qmk_loc_current("Documento sin errores"));
  // The viewed icon is optional, so it is tested on its own after the other two marks are done.
  if (!viewed_icon) return;
  if (page->get_FieldValue("sys_web_viewed", "0") == "1")
    ShowMark(viewed_icon, "qmv/icons_o/16x16/lightbulb_on.png", qmk_loc_current("Este documento ya se ha visualizado"));
  else
    ShowMark(viewed_icon, "qmv/icons_o/16x16/lightbulb_off.png",
             qmk_loc_current("Este documento NO se ha visualizado todavía"));
}

void WImageThumb::dropEvent(webui::WDropEvent event) {
  CNFLogAv log(kModule, "WImageThumb::dropEvent");
  // The type must match the one given to acceptDrops. A thumbnail dropped on itself is ignored,
  // and the owner handles the rest, as this class doesn't know the page order.
  if (event.mimeType() != "thumb-page" || event.source() == this || !owner) return;
  owner->handle_thumb_drop(this, event);
}
