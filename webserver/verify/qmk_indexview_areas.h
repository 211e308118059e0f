#pragma once
// The areas of the workspace's page: the layouts of its rows and columns, the thumbnail
// strip, the batch table, the status texts and the title. It owns the strip's and the
// table's controllers; widgets and layouts belong to the page (non-owning pointers).

#include <memory>

class qmk_batch_tableview;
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
