// The workspace's actions toolbars, the slots of the operator clock (its rules are
// `qmk_indexview_clock`'s), and the view options (zoom to the focused field, labels,
// whole-page and page-width zooms).

#include "qmk_indexview_app.h"

#include "qmk_indexview_areas.h"
#include "qmk_indexview_clock.h"
#include "qmk_indexview_settings.h"
#include "qmk_indexview_toolbars.h"
#include "qmk_indexview_widgets.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_host_services.h>

#include <core/users/qmv_user.h>
#include <webui/WPushButton.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>

// Fills the workspace's actions toolbars and connects their buttons, passes the operator clock's
// slots on to `clock_`, and applies the view options. AddActionsToolbar2 expects `toolbars_` to
// hold the toolbar and its first three buttons already; it adds the others, then starts the clock
// with the two intervals taken from the host settings. The page-width timer is prepared there too,
// and its timeout comes back through handle_timer_zoomw. The view handlers act on the canvas only
// when there is one, and those that answer a button generally give the focus back to the form.
int qmk_indexview_app::ClockMilliseconds() { return static_cast<int>(qmk_host().settings.workspace_clock.count()); }

int qmk_indexview_app::IdleMilliseconds() { return static_cast<int>(qmk_host().settings.workspace_idle.count()); }

// ---- toolbars ----

void qmk_indexview_app::AddActionsToolbar2() {
  // `clock_` must exist by now: this call reaches it before the Start further down.
  check_activity();
  webui::WToolBar* bar = toolbars_->actions_toolbar;
  toolbars_->btn_validate->setObjectName("qmk_btn_validate");
  toolbars_->btn_needs_validation->setObjectName("qmk_btn_manual");
  toolbars_->btn_validate->clicked().connect([this] { handle_validateDocument(); });
  toolbars_->btn_needs_validation->clicked().connect([this] { handle_toIndexDocument(); });
  toolbars_->btn_follow_errors->clicked().connect([this] { handle_toggle_followErrorsTab(); });
  AddSeparator(bar);
  // Outside mode 0 `btn_search_mk` and `btn_review` are left untouched here, so other code must
  // not count on this call having set them.
  if (mode == 0) {
    toolbars_->btn_search_mk =
        AddToolButton(bar, "", "Filtrar documentos por clave maestra", "qmv/icons_o/csm16x16/search.png");
    toolbars_->btn_search_mk->setObjectName("qmk_btn_search_mk");
    toolbars_->btn_search_mk->clicked().connect([this] { handle_search_bymk(); });
    toolbars_->btn_review =
        AddToolButton(bar, "", "Marcar tipo de documento \"Necesita revisión\"", "qmv/icons_o/16x16/signal_flag.png");
    toolbars_->btn_review->setObjectName("qmk_btn_review");
    toolbars_->btn_review->clicked().connect([this] { handle_mark_to_review(); });
  }
  toolbars_->btn_reprocess = AddToolButton(bar, "", "Reprocesar documento", "qmv/icons_o/16x16/eye.png");
  toolbars_->btn_reprocess->setObjectName("qmk_btn_reprocess");
  toolbars_->btn_reprocess->clicked().connect([this] { handle_reprocess(); });
  toolbars_->btn_reset =
      AddToolButton(bar, "", "Resetear este documento a valores por defecto", "qmv/icons_o/16x16/recycle.png");
  toolbars_->btn_reset->setObjectName("qmk_btn_reset");
  toolbars_->btn_reset->clicked().connect([this] { handle_reset_doc(); });
  // The opposite condition to the search and review pair, so one call never adds both. The user
  // must also be an editor.
  if (app_->user().IsEditor() && mode != 0) {
    toolbars_->btn_info = AddToolButton(bar, "", "Información del documento", "qmv/icons_o/16x16/information.png");
    toolbars_->btn_info->setObjectName("qmk_btn_info");
    toolbars_->btn_info->clicked().connect([this] { handle_documentInfo(); });
  }
  AddSeparator(bar);
  // At the right end of the toolbar shown: the simple one in the simple view.
  webui::WToolBar* clock_bar = settings_->simple_view ? toolbars_->simple_toolbar : bar;
  // The toolbar is chosen once, while building: a later change of `simple_view` does not move the
  // button. The returned pointer is what the clock works with, so the button has to stay alive as
  // long as the clock uses it.
  webui::WPushButton* clock_button = clock_bar->addButton(
      MakeButton("00:00", "Tiempo del usuario en este documento", ""), webui::AlignmentFlag::Right);
  clock_button->setObjectName("qmk_btn_clock");
  // Both helpers return a bare count that is wrapped as milliseconds here, so the settings must
  // count in milliseconds: 1000 gives one second.
  clock_->Start(clock_button, mode, std::chrono::milliseconds(ClockMilliseconds()),
                std::chrono::milliseconds(IdleMilliseconds()));
  // Only prepared, not started. The lambda holds `this`, and assigning a new timer destroys the
  // one held before.
  toolbars_->zoom_width_timer = std::make_unique<webui::WTimer>();
  toolbars_->zoom_width_timer->setInterval(std::chrono::milliseconds(1000));
  toolbars_->zoom_width_timer->timeout().connect([this] { handle_timer_zoomw(); });
}

// Builds the simple toolbar from a table, one row per button in the order they are added. What a
// row cannot express (the checkable state, the width, the two lambdas) is done after the loop,
// once the button pointers are set.
void qmk_indexview_app::AddActionsToolbarSmpl() {
  check_activity();
  webui::WToolBar* bar = toolbars_->simple_toolbar;
  struct Entry {
    // A reference to the pointer inside `toolbars_`, so assigning through a const Entry still sets
    // the toolbar's own member.
    webui::WPushButton*& button;
    const char* caption;
    const char* icon;
    const char* tooltip;
    const char* name;
    // Null when the click is connected by a lambda after the loop.
    void (qmk_indexview_app::*slot)();
  };
  const Entry entries[] = {
      {toolbars_->simple_validate, "", "qmv/icons_o/16x16/checks.png", "Validar documento [ENTER]",
       "qmk_simple_validate", &qmk_indexview_app::handle_validateDocument},
      {toolbars_->simple_manual, "", "qmv/icons_o/16x16/keyboard.png", "Fijar estado del documento a manual",
       "qmk_simple_manual", &qmk_indexview_app::handle_toIndexDocument},
      {toolbars_->simple_follow_errors, "", "qmv/icons_o/16x16/spellcheck2.png",
       "Ir al siguiente campo con errores al pulsar [TAB]", "qmk_simple_tab", nullptr},
      {toolbars_->simple_prev, "", "qmv/icons_o/16x16/navigate_left2.png", "Documento anterior [RePag]",
       "qmk_simple_prev", &qmk_indexview_app::Handle_PrevDocument},
      {toolbars_->simple_next, "", "qmv/icons_o/16x16/navigate_right2.png", "Documento siguiente [AvPag]",
       "qmk_simple_next", &qmk_indexview_app::Handle_NextDocument},
      {toolbars_->simple_reprocess, "", "qmv/icons_o/16x16/eye.png", "Reprocesar documento", "qmk_simple_reprocess",
       nullptr},
      {toolbars_->simple_review, "Revisar", "qmv/icons_o/16x16/signal_flag.png",
       "Marcar tipo de documento \"Necesita revisión\"", "qmk_simple_review",
       &qmk_indexview_app::handle_mark_to_review},
  };
  for (const Entry& entry : entries) {
    // Compares the addresses of the members, not the buttons they point to, so it works before the
    // button is made. The groups come out as validate and manual, then follow errors with previous
    // and next, then reprocess, then review.
    if (&entry.button == &toolbars_->simple_reprocess || &entry.button == &toolbars_->simple_review) AddSeparator(bar);
    if (&entry.button == &toolbars_->simple_follow_errors) AddSeparator(bar);
    entry.button = AddToolButton(bar, entry.caption, entry.tooltip, entry.icon);
    entry.button->setObjectName(entry.name);
    if (entry.slot) entry.button->clicked().connect(this, entry.slot);
  }
  SetCheckable(toolbars_->simple_follow_errors);
  toolbars_->simple_follow_errors->clicked().connect([this] { handle_toggle_followErrorsTab(); });
  toolbars_->simple_review->setWidth(webui::WLength(120));
  // The Parts' order runs the reprocessing after the reset even when the reset was refused.
  toolbars_->simple_reprocess->clicked().connect([this] {
    handle_reset_doc();
    handle_reprocess();
    // Redrawn last, so the view reflects both steps.
    if (canvas) canvas->UpdateView();
  });
}

// ---- the operator clock: the rules are the clock's ----

void qmk_indexview_app::check_activity() { clock_->Activity(); }

void qmk_indexview_app::handle_doc_user_timecount() { clock_->Tick(); }

void qmk_indexview_app::handle_doc_user_timecount_stop() { clock_->IdleCheck(); }

void qmk_indexview_app::handle_start_stop_clock() { clock_->StartStop(); }

// The key depends on the mode alone, not on the document or the user.
std::string qmk_indexview_app::TimeKey() const { return qmk_indexview_clock::TimeKey(mode); }

// Stopping the timer first turns its repeating interval into a single shot for each start. Unlike
// Handle_ZoomWidth, this leaves the focus where it is.
void qmk_indexview_app::handle_timer_zoomw() {
  check_activity();
  if (toolbars_->zoom_width_timer) toolbars_->zoom_width_timer->stop();
  if (canvas) canvas->ZoomWidth();
}

// ---- view options ----

// Each zoom option is on exactly while its button shows checked; both off stores "0".
void qmk_indexview_app::Handle_options_zoomzones(int value) {
  // Choosing the active option switches it off, choosing the other replaces it: with 1 active,
  // value 1 gives 0 and value 2 gives 2. The two buttons can therefore never both be checked.
  zoom_zones = zoom_zones == value ? 0 : value;
  SetChecked(toolbars_->btn_zoom_zone, zoom_zones == 1);
  SetChecked(toolbars_->btn_zoom_width, zoom_zones == 2);
  app_->user().save_param("qmk_indexview_app_zoomzones", std::to_string(zoom_zones));
  RestoreFormFocus();
}

// The setting flips even without a canvas. The canvas draws from its own copy, which has to be
// updated before the redraw. Unlike the zoom option, this one is not saved for the user here.
void qmk_indexview_app::Handle_options_viewLabels() {
  show_labels = show_labels ? 0 : 1;
  SetChecked(toolbars_->btn_labels, show_labels != 0);
  if (!canvas) return;
  canvas->show_labels = static_cast<short>(show_labels);
  canvas->UpdateView();
}

void qmk_indexview_app::Handle_FormView_Toggle() {
  // The view's own hidden flag is the only state; the button is set from it afterwards, so the two
  // agree. The focus returns to the form only when the form has become visible.
  areas_->entry_view->setHidden(!areas_->entry_view->isHidden());
  SetChecked(toolbars_->btn_form, !areas_->entry_view->isHidden());
  if (!areas_->entry_view->isHidden()) RestoreFormFocus();
}

void qmk_indexview_app::Handle_ZoomAll() {
  if (canvas) canvas->ZoomAll();
  RestoreFormFocus();
}

void qmk_indexview_app::Handle_ZoomWidth() {
  if (canvas) canvas->ZoomWidth();
  RestoreFormFocus();
}

// The same zoom as Handle_ZoomAll, but without moving the focus to the form.
void qmk_indexview_app::handle_OnZoomAll() {
  if (canvas) canvas->ZoomAll();
}
