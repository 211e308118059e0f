#pragma once
// The workspace's toolbars: the main toolbar (home, view toggles, filters, mouse modes,
// zoom, notes, document walking), the actions toolbar and the simple view's toolbar. The
// buttons belong to the page: these are non-owning pointers, set while the screen is built.

#include <memory>
#include <mutex>
#include <vector>

namespace webui {
class WAnchor;
class WPushButton;
class WSplitButton;
class WTimer;
class WToolBar;
}  // namespace webui

struct qmk_indexview_toolbars {
  qmk_indexview_toolbars();
  ~qmk_indexview_toolbars();

  webui::WToolBar* main_toolbar = nullptr;
  webui::WPushButton* btn_home = nullptr;
  webui::WPushButton* btn_table = nullptr;
  webui::WPushButton* btn_lines = nullptr;
  webui::WPushButton* btn_thumbs = nullptr;
  webui::WPushButton* btn_form = nullptr;
  webui::WSplitButton* btn_filters = nullptr;
  webui::WPushButton* btn_mode_zones = nullptr;
  webui::WPushButton* btn_mode_itag = nullptr;
  webui::WPushButton* btn_mode_text = nullptr;
  webui::WPushButton* btn_mode_triggers = nullptr;
  webui::WPushButton* btn_mode_table = nullptr;
  webui::WPushButton* btn_mode_pan = nullptr;
  webui::WPushButton* btn_notes = nullptr;
  webui::WPushButton* btn_prev_doc = nullptr;
  webui::WPushButton* btn_next_doc = nullptr;
  webui::WPushButton* btn_zoom_zone = nullptr;
  webui::WPushButton* btn_zoom_width = nullptr;
  webui::WPushButton* btn_labels = nullptr;
  webui::WAnchor* btn_help = nullptr;

  // The job's user buttons, in the order of their definitions (none without a definition).
  webui::WToolBar* user_buttons_bar = nullptr;
  std::vector<webui::WPushButton*> user_buttons;
  webui::WToolBar* actions_toolbar = nullptr;
  webui::WPushButton* btn_finish = nullptr;
  webui::WPushButton* btn_validate = nullptr;
  webui::WPushButton* btn_needs_validation = nullptr;
  webui::WPushButton* btn_follow_errors = nullptr;
  webui::WPushButton* btn_search_mk = nullptr;
  webui::WPushButton* btn_review = nullptr;
  webui::WPushButton* btn_reprocess = nullptr;
  webui::WPushButton* btn_reset = nullptr;
  webui::WPushButton* btn_info = nullptr;
  // The one-shot page-width refit (1 s); the operator clock's button and timers are the clock's.
  std::unique_ptr<webui::WTimer> zoom_width_timer;
  // Held while the user buttons are refreshed; the refresh runs 100 ms after it was asked.
  std::mutex user_buttons_mutex;
  std::unique_ptr<webui::WTimer> user_buttons_timer;

  webui::WToolBar* simple_toolbar = nullptr;
  webui::WPushButton* btn_back_simple = nullptr;
  webui::WPushButton* btn_finish_simple = nullptr;
  webui::WPushButton* simple_validate = nullptr;
  webui::WPushButton* simple_manual = nullptr;
  webui::WPushButton* simple_follow_errors = nullptr;
  webui::WPushButton* simple_prev = nullptr;
  webui::WPushButton* simple_next = nullptr;
  webui::WPushButton* simple_reprocess = nullptr;
  webui::WPushButton* simple_review = nullptr;
};
