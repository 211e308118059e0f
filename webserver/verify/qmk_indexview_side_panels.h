#pragma once
// The workspace's side toolbar and the panels it switches under the form: database links,
// tagged fields, master keys, triggers and, in template configuration, the document type's
// properties and tasks. It owns the panels' controllers; the views belong to the page.

#include <memory>
#include <vector>

class qmk_side_panel;
class qmk_dblinks_panel;

namespace webui {
class WPushButton;
class WScrollArea;
class WToolBar;
class WWidget;
}  // namespace webui

struct qmk_indexview_side_panels {
  qmk_indexview_side_panels();
  ~qmk_indexview_side_panels();

  // What the job has, read once: each panel exists only with its button.
  int has_tables = 0;
  int has_dblinks = 0;
  int has_itag_fields = 0;
  int has_master_keys = 0;
  int side_bar = 0;
  int can_edit_templates = 0;

  webui::WToolBar* side_toolbar = nullptr;
  webui::WPushButton* btn_document = nullptr;
  webui::WPushButton* btn_itag = nullptr;
  webui::WPushButton* btn_master = nullptr;
  webui::WPushButton* btn_triggers = nullptr;
  std::vector<webui::WPushButton*> dblink_buttons;

  webui::WScrollArea* dblinks_scroll = nullptr;
  std::unique_ptr<qmk_dblinks_panel> dblinks_form;  // made by the registered factory
  webui::WWidget* itag_view = nullptr;
  std::unique_ptr<qmk_side_panel> itag_panel;  // made by the registered factory
  webui::WWidget* master_view = nullptr;
  std::unique_ptr<qmk_side_panel> master_panel;  // made by the registered factory
  webui::WWidget* trigger_view = nullptr;
  std::unique_ptr<qmk_side_panel> trigger_panel;  // made by the registered factory

  // Made by the registered factories, in template configuration only.
  std::unique_ptr<qmk_side_panel> type_props;
  webui::WScrollArea* type_props_scroll = nullptr;
  std::unique_ptr<qmk_side_panel> type_tasks;
  webui::WWidget* type_tasks_view = nullptr;
  webui::WScrollArea* type_tasks_scroll = nullptr;
};
