#pragma once
// The pages of an open batch as a grid of page thumbnails in a scroll area, one window of
// pages at a time with a range box: captions, document colours, ignored and status marks,
// the page selection, navigation by document, page moves by drag and drop and image reloads.
// Thumbnail files are built off the session thread and pushed to the page when ready.

#include "SizeAwareContainerWidget.h"
#include "WImageThumb.h"

#include <webui/Signal.h>
#include <webui/WColor.h>
#include <webui/WDropEvent.h>
#include <webui/WMouseEvent.h>
#include <webui/WObject.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class C_Varnex_Batch;
class varn_item;

namespace webui {
class WComboBox;
class WContainerWidget;
class WTable;
class WVBoxLayout;
}  // namespace webui

class varn_batch_docs_thumb_big : public webui::WObject {
 public:
  varn_batch_docs_thumb_big(C_Varnex_Batch* batch, double scale);
  ~varn_batch_docs_thumb_big() override;

  std::unique_ptr<webui::WVBoxLayout> CreateView();

  int PopulateView();
  void PopulateItems(int first);
  void UpdateRangeBox(int index);
  void UpdateTitles();
  void UpdateItemsStatus();
  void UpdateThumbnailImage(WImageThumb* thumb);
  void SetThumbScale(double scale);

  void SelectFirst();
  void SelectNext();
  void SelectPrevious();
  void SelectAll();
  void DeSelectAll();
  void ToggleSelection();
  int IsSelected(varn_item* page);
  void SelectPage(varn_item* page, int load);
  void SelectDocument(varn_item* document);
  void scroll_to_item(varn_item* page);

  void handle_size_changed(int width, int height);
  void handle_image_selected(WImageThumb* thumb);
  void handle_image_deselected(WImageThumb* thumb);
  void handle_image_popup(WImageThumb* thumb, webui::WMouseEvent event);
  void handle_dropdown_down(WImageThumb* thumb, webui::WMouseEvent event);
  void handle_thumb_drop(WImageThumb* target, const webui::WDropEvent& event);

  // The range entries for a page count and a window size ("{1}/{2} de {3}" translated).
  static std::vector<std::string> RangeEntries(int page_count, int window_size);
  // The window size raised to a multiple of the column count (more than one column).
  static int FitWindowToColumns(int window_size, int columns);

  C_Varnex_Batch* batch;
  SizeAwareContainerWidget* scroll_area = nullptr;
  webui::WTable* grid = nullptr;
  webui::WColor doc_colors[3];
  int drag_enabled = 1;
  int columns = -1;
  double thumb_scale;
  int cell_width;
  int cell_height;
  int image_width;
  std::mutex populate_lock;
  webui::WComboBox* range_box = nullptr;
  int first_shown = 0;
  int page_count = 0;
  int restart_offset = 0;
  int window_size = 100;
  int last_height = -1;
  int last_width = -1;
  int fixed_columns = 0;
  int exclusive_click = 0;
  int show_drop_down = 1;
  int show_status = 1;
  std::vector<WImageThumb*> thumbs;
  std::vector<varn_item*> selected_pages;
  std::map<varn_item*, WImageThumb*> next_doc_thumb;
  std::map<varn_item*, WImageThumb*> prev_doc_thumb;
  // The core items' host slots: the grid cell and the thumbnail of each shown page.
  std::map<varn_item*, webui::WContainerWidget*> ui_cell;
  std::map<varn_item*, WImageThumb*> ui_thumb;

  webui::Signal<WImageThumb*> image_selected;
  webui::Signal<WImageThumb*> image_deselected;
  webui::Signal<int, int> view_size_changed;
  webui::Signal<WImageThumb*, webui::WMouseEvent> image_menu;

 private:
  // The pages of the visible documents in tree order.
  std::vector<varn_item*> VisiblePages() const;
  int CountsAsSelected(const varn_item* page) const;
  int FirstPageIndex(varn_item* document) const;
  void ClearWindowState();
  void BuildCell(varn_item* document, varn_item* page, int page_in_document, int page_index, int cell_row,
                 int cell_column, WImageThumb*& last_first_thumb);
  void BuildHeader(webui::WContainerWidget* cell, WImageThumb* thumb);
  // Shows the page's thumbnail file, or the waiting mark while the file is being built.
  void ShowThumbnailFile(WImageThumb* thumb);
  void SizeThumbnail(WImageThumb* thumb, bool limit_landscape_height);
  // Builds the page's thumbnail file off the session thread, then shows it.
  // `reloaded`: sized as a changed page's image (UpdateThumbnailImage).
  void BuildThumbnailLater(WImageThumb* thumb, bool reloaded);
  void ThumbnailReady(varn_item* page, bool reloaded);
  void ShowSelection(varn_item* page);
  void SelectThumbNotify(WImageThumb* thumb);
  void SetScroll(int y);
  varn_item* NeighbourDocument(varn_item* document, int step) const;
  // Selects the document `step` away from the selection, or the jump kept for it.
  void SelectNeighbour(const std::map<varn_item*, WImageThumb*>& jumps, int step);
  void MovePages(varn_item* target_page, bool after);

  // Thumbnail files being made on the image worker.
  std::set<std::string> building_;
  bool updates_on_ = false;
  // Expires with the strip: work finishing on other threads checks it before touching it.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
