#pragma once
// The areas of the workspace's page: the layouts of its rows and columns, the thumbnail
// strip, the batch table, the status texts and the title. It owns the strip's and the
// table's controllers; widgets and layouts belong to the page (non-owning pointers).

#include <webui/WLength.h>

#include <memory>

class qmk_batch_tableview;
class qmk_xgrid_panel;
class varn_batch_docs_thumb_big;

namespace webui {
class WContainerWidget;
class WGridLayout;
class WHBoxLayout;
class WLayout;
class WText;
class WVBoxLayout;
class WWidget;
}  // namespace webui

struct qmk_indexview_areas {
  qmk_indexview_areas();
  ~qmk_indexview_areas();

  webui::WVBoxLayout* main_layout = nullptr;
  webui::WHBoxLayout* work_layout = nullptr;
  webui::WVBoxLayout* centre_layout = nullptr;
  webui::WVBoxLayout* right_layout = nullptr;
  webui::WWidget* entry_view = nullptr;
  webui::WContainerWidget* right_box = nullptr;  // the right column

  // The capture-table panel under the canvas (jobs with table 1 active) and its view; the
  // form's size kept while the tables fill the workspace.
  std::unique_ptr<qmk_xgrid_panel> table_panel;
  webui::WWidget* table_panel_view = nullptr;
  webui::WLength saved_form_height;
  webui::WLength saved_form_width;

  std::unique_ptr<varn_batch_docs_thumb_big> thumbs;
  webui::WLayout* thumbs_layout = nullptr;
  webui::WContainerWidget* thumbs_box = nullptr;  // the strip's column
  webui::WVBoxLayout* thumbs_column = nullptr;    // its parts above the strip, which fills the rest

  std::unique_ptr<qmk_batch_tableview> table_view;
  webui::WLayout* table_layout = nullptr;
  webui::WContainerWidget* table_box = nullptr;

  webui::WContainerWidget* status_box = nullptr;
  webui::WText* status_texts[6] = {};

  webui::WGridLayout* title_grid = nullptr;
  webui::WText* title_text = nullptr;
  webui::WText* title_text2 = nullptr;
};
