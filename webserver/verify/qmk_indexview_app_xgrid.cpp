// The workspace and its capture-table panel: the panel under the canvas (jobs with table 1
// active), its show/hide toggle, the tables filling the workspace and back, the page and zone
// a cell asks for, and what follows a read or a change of the tables.

#include "qmk_indexview_app.h"

#include "qmk_indexview_areas.h"
#include "qmk_indexview_settings.h"
#include "qmk_indexview_side_panels.h"
#include "qmk_indexview_toolbars.h"
#include "qmk_indexview_widgets.h"
#include "qmk_xgrid_panel.h"
#include "varn_inputform.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

namespace {

// The height the panel's view gets once, when it is built; the view modes hide or show what
// surrounds the panel and leave this value alone.
constexpr int kPanelHeight = 250;

// Accepts null, so the handlers below can name each widget of the workspace without first testing
// whether it was built for this job or mode.
void ShowWidget(webui::WWidget* widget, bool shown) {
  if (widget) widget->setHidden(!shown);
}

}  // namespace

// Without tables it returns early and table_panel stays null, which the other methods here take as
// the sign that there is nothing to do. Otherwise the panel gets the canvas before its view is
// created, and its signals are connected last, after Populate.
void qmk_indexview_app::BuildTablePanel() {
  if (!panels_->has_tables) return;
  areas_->table_panel = std::make_unique<qmk_xgrid_panel>(batch.get(), mode, settings_->simple_view);
  qmk_xgrid_panel& panel = *areas_->table_panel;
  panel.canvas = canvas;
  auto view = panel.CreateView();
  view->setHeight(webui::WLength(kPanelHeight));
  view->addStyleClass("qmk-band");
  // The layout takes over the view; the plain pointer kept here serves for hiding and showing it
  // later.
  areas_->table_panel_view = areas_->centre_layout->addWidget(std::move(view), 0);
  panel.Populate();
  panel.OnViewModeChanged.connect([this](int view_mode) { handle_grid_on_view_mode_changed(view_mode); });
  panel.OnShowCellArea.connect([this](int page, int left, int top, int right, int bottom, const std::string& text) {
    handle_on_set_view_area_px(page, left, top, right, bottom, text);
  });
  panel.OnTablesRead.connect([this] { handle_on_xgrid_read(); });
  panel.OnTablesChanged.connect([this] { handle_on_xgrid_changed(); });
  // The toggle is connected here, behind the has_tables test, so in a job without tables this code
  // gives the button no action.
  if (toolbars_->btn_lines) toolbars_->btn_lines->clicked().connect([this] { Handle_XGridView_Toggle(); });
}

void qmk_indexview_app::ShowDocumentTables(varn_item* document, int force) {
  if (!areas_->table_panel) return;
  // The panel holds its own canvas pointer, so it is brought up to date before SetPage uses the
  // panel for another document.
  areas_->table_panel->canvas = canvas;
  areas_->table_panel->SetPage(document, force);
}

void qmk_indexview_app::Handle_XGridView_Toggle() {
  check_activity();
  if (areas_->table_panel_view) {
    areas_->table_panel_view->setHidden(!areas_->table_panel_view->isHidden());
    // Read after the change above: the button is checked while the panel is visible and unchecked
    // while it is hidden.
    SetChecked(toolbars_->btn_lines, !areas_->table_panel_view->isHidden());
  }
  if (toolbars_->btn_home) toolbars_->btn_home->setFocus(true);
}

// View mode 0: the normal layout with the form's size of before; any other: the tables take
// the workspace (form, side toolbars, status texts and strip hidden) and the page is fitted to
// the width after a second.
void qmk_indexview_app::handle_grid_on_view_mode_changed(int view_mode) {
  check_activity();
  const bool normal = view_mode == 0;
  webui::WWidget* entry = areas_->entry_view;
  // The size is read before the form is hidden further down, and mode 0 puts the same two values
  // back with resize.
  if (!normal && entry) {
    areas_->saved_form_height = entry->height();
    areas_->saved_form_width = entry->width();
  }
  ShowWidget(areas_->thumbs_box, normal);
  ShowWidget(panels_->type_tasks_scroll, normal);
  // The simple toolbar returns in mode 0 when the simple view is on; in the full view it stays
  // hidden in both cases.
  ShowWidget(toolbars_->simple_toolbar, normal && settings_->simple_view);
  ShowWidget(panels_->side_toolbar, normal);
  ShowWidget(toolbars_->user_buttons_bar, normal);
  // The link panel is closed in either direction just below, so on the way back the highlight
  // moves from its buttons to the document button, which matches the form that is shown again.
  if (normal && panels_->dblinks_scroll && panels_->btn_document) {
    for (webui::WPushButton* button : panels_->dblink_buttons) button->removeStyleClass("btn-info");
    panels_->btn_document->addStyleClass("btn-info");
  }
  ShowWidget(panels_->dblinks_scroll, false);
  if (entry) {
    entry->setHidden(!normal);
    if (normal) entry->resize(areas_->saved_form_width, areas_->saved_form_height);
  }
  ShowWidget(areas_->status_box, normal);
  ShowWidget(toolbars_->actions_toolbar, normal);
  ShowWidget(panels_->type_props_scroll, normal);
  // Hidden when the tables take over but not reopened in mode 0, unlike the widgets around it.
  if (!normal) ShowWidget(panels_->itag_view, false);
  ShowWidget(areas_->right_box, normal);
  // Has to follow the calls above: they have just shown the user buttons, the side toolbar and the
  // actions toolbar for mode 0, and the simple view does without them. The main toolbar and the
  // titles are hidden along with them.
  if (normal && settings_->simple_view) {
    for (webui::WWidget* widget :
         {static_cast<webui::WWidget*>(toolbars_->main_toolbar),
          static_cast<webui::WWidget*>(toolbars_->user_buttons_bar),
          static_cast<webui::WWidget*>(panels_->side_toolbar), static_cast<webui::WWidget*>(toolbars_->actions_toolbar),
          static_cast<webui::WWidget*>(areas_->title_text), static_cast<webui::WWidget*>(areas_->title_text2)})
      ShowWidget(widget, false);
  }
  if (!normal && toolbars_->zoom_width_timer) toolbars_->zoom_width_timer->start();
}

// Validation comes before the redisplay, so the canvas, the form and the status texts are
// refreshed after the document has been checked with the values just read.
void qmk_indexview_app::handle_on_xgrid_read() {
  check_activity();
  // A missing canvas also gives a null document, so the single test below covers the canvas calls
  // that follow.
  varn_item* document = canvas ? canvas->document : nullptr;
  if (!document) return;
  batch->Validate_Item(document, "", 0, 0, 0);
  canvas->SetPage(canvas->page, batch.get());
  if (form) form->SetPage(canvas->page, 1, 0);
  UpdateStatusText();
  LogEnterprise("UserXGridRead", "", "", "");
}

// A change redraws the form and the panel but, unlike a read, neither validates the document nor
// writes a log entry. The panel is given the document it already has, with force 1.
void qmk_indexview_app::handle_on_xgrid_changed() {
  if (form && canvas) form->SetPage(canvas->page, 1, 0);
  if (areas_->table_panel && areas_->table_panel->document)
    areas_->table_panel->SetPage(areas_->table_panel->document, 1);
}

void qmk_indexview_app::handle_on_set_view_area_px(int page, int left, int top, int right, int bottom,
                                                   const std::string& text) {
  check_activity();
  if (!canvas) return;
  // With zones off the request ends here: the canvas is redrawn, and neither the page nor the zoom
  // changes.
  if (zoom_zones == 0) {
    canvas->UpdateView();
    return;
  }
  varn_item* document = canvas->document;
  // Pages are numbered from 1 and items from 0, so page 3 opens get_item(2). The page already on
  // the canvas is not loaded again, and a number outside the document is ignored.
  if (document && page != canvas->page_number && page >= 1 && page <= document->get_item_count())
    Handle_Set_Page(document->get_item(page - 1));
  // Mode 1 zooms to the rectangle and then marks it; other non-zero modes mark it first and then
  // fit its width.
  if (zoom_zones == 1) {
    canvas->ZoomAreaPx(left, top, right, bottom);
    canvas->HighLightRectPx(-1, text, true, left, top, right, bottom);
  } else {
    canvas->HighLightRectPx(-1, text, true, left, top, right, bottom);
    canvas->ZoomAreaPx_ToWidth(left, top, right, bottom);
  }
}

bool qmk_indexview_app::CellEditorOpen() const { return app_ && app_->xgrid_editor && areas_->table_panel; }

void qmk_indexview_app::TextIntoCell(const std::string& text) {
  if (areas_->table_panel) areas_->table_panel->do_text_selected(text);
}
