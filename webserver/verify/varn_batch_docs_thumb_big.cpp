/*
 * Shows the pages of a batch as a grid of thumbnails, one window at a time, with a range box to
 * jump between windows. PopulateItems builds a window and fills thumbs, ui_cell and ui_thumb;
 * other methods look a page up there and skip its widget when it lies outside the window.
 * Selection is kept twice, as a flag on the pages and as the list selected_pages. CreateView has
 * to run before the first window can be built, because it makes the grid. Missing thumbnail files
 * are built by a worker and reach the grid through ThumbnailReady.
 */
#include "varn_batch_docs_thumb_big.h"

#include <webserver/canvas/varn_image_worker.h>
#include "WImageThumbDrowDown.h"
#include "varn_document_filter.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_progress_scope.h>

#include <common/FileUtils.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/log/CNFLogAv.h>
#include <webui/WApplication.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WFileResource.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kModule = "varn_qmv.exe";
constexpr const char* kWaitingImage = "qmv/icons_o/16x16/hourglass.png";

// "{1}", "{2}", … replaced by the arguments in order.
std::string FillArgs(std::string text, std::initializer_list<std::string> arguments) {
  int n = 1;
  for (const std::string& argument : arguments) {
    std::string key = "{" + std::to_string(n++) + "}";
    // The search goes on behind the inserted argument, so an argument that contains its own
    // placeholder cannot make the loop run forever.
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + argument.size()))
      text.replace(at, key.size(), argument);
  }
  return text;
}

// Empty or non-numeric text gives 0, so a page without stored measures has width and height 0 and
// SizeThumbnail treats it like a portrait page.
int IntValue(const std::string& text) { return std::atoi(text.c_str()); }

int PageHeight(const varn_item* page) {
  std::string height = page->get_FieldValue("ImageHeight", "");
  // The height may be stored under either spelling of the key; the second is read when the first
  // is empty.
  if (height.empty()) height = page->get_FieldValue("ImageHeigth", "");
  return IntValue(height);
}

int PageWidth(const varn_item* page) { return IntValue(page->get_FieldValue("ImageWidth", "")); }

bool Flagged(const varn_item* item) { return item->get_FieldValue("sysval_flagged", "") == "1"; }

void Remove(std::vector<varn_item*>& list, varn_item* page) {
  list.erase(std::remove(list.begin(), list.end(), page), list.end());
}

bool Contains(const std::vector<varn_item*>& list, const varn_item* page) {
  return std::find(list.begin(), list.end(), page) != list.end();
}

// A height of 0 leaves the height to a default WLength instead of fixing it, as the status and
// viewed icons use it.
template <class W>
W* Mark(webui::WContainerWidget* box, const std::string& name, int width, int height) {
  auto* mark = box->addNew<W>();
  mark->setObjectName(name);
  mark->resize(webui::WLength(width), height > 0 ? webui::WLength(height) : webui::WLength());
  mark->decorationStyle().setCursor(webui::Cursor::PointingHand);
  return mark;
}

}  // namespace

varn_batch_docs_thumb_big::varn_batch_docs_thumb_big(C_Varnex_Batch* open_batch, double scale)
    : batch(open_batch),
      doc_colors{webui::WColor(224, 255, 255, 255), webui::WColor(255, 255, 244, 255),
                 webui::WColor(205, 238, 205, 255)},
      thumb_scale(scale),
      cell_width(static_cast<int>(124 * scale)),
      cell_height(static_cast<int>(182 * scale)),
      image_width(static_cast<int>(120 * scale)) {
  // The three sizes are cut to whole pixels: a scale of 1.5 gives cells of 186 by 273 and an image
  // width of 180. SetThumbScale repeats the same factors, so change both together.
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::varn_batch_docs_thumb_big");
  if (webui::WApplication* app = webui::WApplication::instance()) {
    app->useStyleSheet(webui::WLink("qmv/image_effects.css"), "all");
    app->useStyleSheet(webui::WLink("qmv/verify_thumbs.css"), "all");
  }
}

varn_batch_docs_thumb_big::~varn_batch_docs_thumb_big() {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::~varn_batch_docs_thumb_big");
  webui::WApplication* app = webui::WApplication::instance();
  // Takes back the one enableUpdates(true) that BuildThumbnailLater may have made. Worker jobs
  // still under way find alive_ gone and leave this object alone.
  if (updates_on_ && app) app->enableUpdates(false);
}

std::unique_ptr<webui::WVBoxLayout> varn_batch_docs_thumb_big::CreateView() {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::CreateView");
  auto layout = std::make_unique<webui::WVBoxLayout>();
  auto box = std::make_unique<webui::WComboBox>();
  box->addItem("...");
  box->resize(64, 26);
  box->addStyleClass("varn-thumbs-range");
  box->setObjectName("thumbs_range");
  range_box = layout->addWidget(std::move(box), 0);
  auto area = std::make_unique<SizeAwareContainerWidget>();
  area->setVerticalScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOn);
  area->setObjectName("thumbs_scroll");
  auto table = std::make_unique<webui::WTable>();
  table->setHeaderCount(0);
  table->setObjectName("thumbs_grid");
  // Taken before the table is moved into the scroll area, which owns it from then on; grid,
  // range_box and scroll_area are bare pointers into the returned layout.
  grid = table.get();
  area->setWidget(std::move(table));
  scroll_area = layout->addWidget(std::move(area), 1);
  // -1 stands for no layout yet. It passes the test for 0 in handle_size_changed and differs from
  // any real column count, so the first reported size builds the grid unless the columns are
  // fixed.
  columns = -1;
  restart_offset = 0;
  // Entry n begins at page n * window_size, so with a window of 100 entry 2 opens at index 200.
  // This holds as long as the entries were made with the current window_size.
  range_box->activated().connect([this](int index) { PopulateItems(index * window_size); });
  scroll_area->size_changed.connect([this](int width, int height) { handle_size_changed(width, height); });
  return layout;
}

// The place in this list is the page index that windows, range box and jumps count in. Hidden
// documents are left out as a whole, but a page's own visible flag is not looked at. The list is
// built anew on each call, so it follows moves and filters.
std::vector<varn_item*> varn_batch_docs_thumb_big::VisiblePages() const {
  std::vector<varn_item*> pages;
  varn_fs& fs = batch->GetFS();
  for (int d = 0; d < fs.get_item_count(); ++d) {
    varn_item* document = fs.get_item(d);
    if (!document->visible) continue;
    for (int p = 0; p < document->get_item_count(); ++p) pages.push_back(document->get_item(p));
  }
  return pages;
}

// A hidden page does not count even while its flag is still set.
int varn_batch_docs_thumb_big::CountsAsSelected(const varn_item* page) const {
  return page->visible && page->selected_flag ? 1 : 0;
}

int varn_batch_docs_thumb_big::FirstPageIndex(varn_item* document) const {
  std::vector<varn_item*> pages = VisiblePages();
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i]->parent() == document) return static_cast<int>(i);
  // Reached for a hidden document and for one without pages; callers then leave the view as it is.
  return -1;
}

// Drops the pointers to thumbnails that are about to be destroyed, so it has to run before the
// grid is cleared. The flags on the pages are not touched, and BuildCell draws the new thumbnails
// from them.
void varn_batch_docs_thumb_big::ClearWindowState() {
  thumbs.clear();
  selected_pages.clear();
  next_doc_thumb.clear();
  prev_doc_thumb.clear();
}

int varn_batch_docs_thumb_big::FitWindowToColumns(int size, int column_count) {
  // At least 1, because SelectPage and SelectDocument divide by the window size.
  size = std::max(1, size);
  // Rounds up to full rows, so that no window but the last ends in a half-filled one: 100 pages in
  // 6 columns leave 4 over, so 2 are added and the window holds 102.
  if (column_count > 1 && size % column_count != 0) size += column_count - size % column_count;
  return size;
}

// Keeps the window's start if the batch still reaches that far and otherwise goes back to the
// first page. The range box is filled last, because PopulateItems sets the page_count and
// window_size it is computed from.
int varn_batch_docs_thumb_big::PopulateView() {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::PopulateView");
  int count = static_cast<int>(VisiblePages().size());
  ClearWindowState();
  if (grid) grid->clear();
  // Missing thumbnail files are built off the session thread as their window is shown.
  if (first_shown >= count) first_shown = 0;
  PopulateItems(first_shown);
  UpdateRangeBox(-1);
  return 1;
}

void varn_batch_docs_thumb_big::PopulateItems(int first) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::PopulateItems");
  // Held until the window is complete. The mutex is not recursive, so nothing called from here may
  // come back into PopulateItems.
  std::lock_guard<std::mutex> lock(populate_lock);
  ClearWindowState();
  window_size = FitWindowToColumns(window_size, columns);
  // Emptied before the grid is cleared, so no lookup can return a destroyed widget.
  ui_cell.clear();
  ui_thumb.clear();
  // The pages the filter leaves, which the range box counts too.
  const std::vector<varn_item*> visible = VisiblePages();
  page_count = static_cast<int>(visible.size());
  // Without a view the page count is still brought up to date, and UpdateRangeBox can rely on it.
  if (!grid) return;
  grid->clear();
  grid->setHeaderCount(0);
  first_shown = first;
  int per_row = columns > 1 ? columns : 1;
  int index = 0;
  int cell_row = 0;
  int cell_column = 0;
  // Lives across the BuildCell calls of one window and carries the thumbnail of the latest
  // document start, from which the backward jumps are made.
  WImageThumb* last_first_thumb = nullptr;
  for (varn_item* page : visible) {
    // Builds the indices from first up to, but not including, first + window_size: with 102 and
    // 102 these are 102 to 203. Pages before the window are merely counted.
    if (index >= first + window_size) break;
    if (index >= first) {
      varn_item* document = page->parent();
      BuildCell(document, page, document->find_item_position(page), index, cell_row, cell_column, last_first_thumb);
      if (++cell_column >= per_row) {
        cell_column = 0;
        ++cell_row;
      }
    }
    ++index;
  }
  // The rows come into being as BuildCell asks for their cells, so their height can be set only
  // now. scroll_to_item adds these heights up later.
  for (int r = 0; r < grid->rowCount(); ++r) grid->rowAt(r)->setHeight(webui::WLength(cell_height));
  UpdateTitles();
}

void varn_batch_docs_thumb_big::BuildCell(varn_item* document, varn_item* page, int page_in_document, int page_index,
                                          int cell_row, int cell_column, WImageThumb*& last_first_thumb) {
  auto cell_box = std::make_unique<webui::WContainerWidget>();
  webui::WContainerWidget* cell = cell_box.get();
  cell->setStyleClass("centered");
  cell->resize(webui::WLength(cell_width), webui::WLength(cell_height));

  auto thumb_widget = std::make_unique<WImageThumb>(kWaitingImage, this);
  WImageThumb* thumb = thumb_widget.get();
  thumb->setObjectName("thumb-" + std::to_string(page_index));
  if (page_in_document == 0) {
    // thumbs.back() is still the page before this one, since the new thumbnail is added further
    // down. When document B starts after A, A gets a forward jump to B's first page, and B a
    // backward jump to A's first page. If the window began in the middle of A, there is no such
    // thumbnail, and B gets no backward jump.
    if (!thumbs.empty() && thumbs.back()->document != document) next_doc_thumb[thumbs.back()->document] = thumb;
    if (last_first_thumb) prev_doc_thumb[document] = last_first_thumb;
    last_first_thumb = thumb;
  }
  thumbs.push_back(thumb);
  thumb->row = cell_row;
  thumb->column = cell_column;
  thumb->document = document;
  thumb->page = page;
  thumb->page_index = page_in_document;
  ui_cell[page] = cell;
  // Entered before the picture is requested, because ThumbnailReady finds the thumbnail through
  // this map.
  ui_thumb[page] = thumb;
  ShowThumbnailFile(thumb);
  SizeThumbnail(thumb, false);

  // Added to the cell before the thumbnail itself, which places the header above the picture.
  BuildHeader(cell, thumb);
  // Set before the signals are connected below, so restoring a selection cannot run the click
  // handlers while the window is being built.
  thumb->set_selected(CountsAsSelected(page), 0);
  thumb->thumb_selected.connect([this](WImageThumb* t) { handle_image_selected(t); });
  thumb->thumb_deselected.connect([this](WImageThumb* t) { handle_image_deselected(t); });
  thumb->thumb_menu.connect([this](WImageThumb* t, webui::WMouseEvent e) { handle_image_popup(t, e); });
  if (Flagged(document) || Flagged(page)) thumb->addStyleClass("sysval-ignored");

  cell->addWidget(std::move(thumb_widget));
  webui::WImage* drag_image = nullptr;
  if (drag_enabled) {
    drag_image = cell->addNew<webui::WImage>(webui::WLink("qmv/icons_o/32x32/document_pinned.png"));
    drag_image->hide();
  }
  thumb->page_caption = cell->addNew<webui::WText>();
  thumb->page_caption->setStyleClass("varn-thumb-page-caption");
  thumb->ignored_caption = cell->addNew<webui::WText>();
  thumb->ignored_caption->setStyleClass("varn-thumb-ignored-caption");
  if (drag_enabled) thumb->setDraggable("thumb-page", drag_image, true);
  // Comes after the header and both captions, when the thumbnail has the widgets that show its
  // state.
  thumb->update_doc_status();

  webui::WTableCell* grid_cell = grid->elementAt(cell_row, cell_column);
  grid_cell->addStyleClass("varn-thumb-cell");
  grid_cell->addWidget(std::move(cell_box));
}

void varn_batch_docs_thumb_big::BuildHeader(webui::WContainerWidget* cell, WImageThumb* thumb) {
  auto* header = cell->addNew<webui::WTable>();
  header->setStyleClass("qmv_form_group_table");
  header->setAttributeValue("style", "margin:0px");
  auto* box = header->elementAt(0, 0)->addNew<webui::WCheckBox>();
  box->setHeight(webui::WLength(16));
  box->setTabIndex(-1);
  box->setToolTip(qmk_loc_current("Ver menu de acciones"));
  thumb->set_state_check(box);
  thumb->doc_caption = header->elementAt(0, 1)->addNew<webui::WText>();
  thumb->doc_caption->setInline(true);
  webui::WTableCell* marks = header->elementAt(0, 2);
  // Without this option the three icon pointers are not set here, so code that uses them has to
  // allow for that.
  if (show_status) {
    thumb->valid_icon = Mark<webui::WImage>(marks, "valid", 16, 16);
    thumb->status_icon = Mark<webui::WImage>(marks, "status", 16, 0);
    thumb->viewed_icon = Mark<webui::WImage>(marks, "viewed", 16, 0);
  }
  if (show_drop_down) {
    auto* drop_down = marks->addNew<WImageThumbDrowDown>(thumb, "qmv/icons_o/16x16/navigate_close.png");
    drop_down->resize(16, 16);
    drop_down->decorationStyle().setCursor(webui::Cursor::PointingHand);
    drop_down->menu_clicked.connect([this](WImageThumb* t, webui::WMouseEvent e) { handle_dropdown_down(t, e); });
    thumb->drop_down = drop_down;
  }
}

void varn_batch_docs_thumb_big::ShowThumbnailFile(WImageThumb* thumb) {
  std::string file = thumb->page->get_ThumbnailSmallFile();
  if (!FileExists(file)) {
    thumb->setImageLink(webui::WLink(kWaitingImage));
    BuildThumbnailLater(thumb, false);
    return;
  }
  // The thumbnail shares ownership of the resource, which keeps it alive while the browser may
  // still ask for the file.
  thumb->image_resource = std::make_shared<webui::WFileResource>("image/jpeg", file);
  thumb->setImageLink(webui::WLink(thumb->image_resource));
}

// A landscape page gets its width fixed, others their height. At scale 1 a page of 3000 by 2000
// becomes 90 wide, or with the limit 120 wide and 2000 * 120 / 3000 = 80 high, at most 152. The
// product comes before the integer division, which would otherwise give 0.
void varn_batch_docs_thumb_big::SizeThumbnail(WImageThumb* thumb, bool limit_landscape_height) {
  int width = PageWidth(thumb->page);
  int height = PageHeight(thumb->page);
  if (width > height) {
    thumb->setWidth(webui::WLength(limit_landscape_height ? image_width : image_width - 30));
    if (limit_landscape_height)
      thumb->setHeight(webui::WLength(std::min(cell_height - 30, width > 0 ? height * image_width / width : 0)));
    return;
  }
  // Square pages and pages without stored measures end up here too, with 152 pixels at scale 1.
  thumb->setHeight(webui::WLength(cell_height - 30));
}

void varn_batch_docs_thumb_big::BuildThumbnailLater(WImageThumb* thumb, bool reloaded) {
  webui::WApplication* app = webui::WApplication::instance();
  if (!app) return;
  varn_item* page = thumb->page;
  std::string file = page->get_ThumbnailSmallFile();
  if (!building_.insert(file).second) return;  // already on its way; the shown thumbnail follows it
  // Switched on once per object, however many files are requested; updates_on_ tells the
  // destructor to switch it off again.
  if (!updates_on_) app->enableUpdates(true);  // the finished file reaches the page by push
  updates_on_ = true;
  // The worker builds from copies: the batch's own items stay on the session thread.
  std::string folder = batch->GetFS().folder();
  std::string image_name = page->image_name();
  std::string install_dir = qmk_app::instance() ? qmk_app::instance()->client().GetInstallationFolder() : "";
  // Lets the finishing step find out whether this object still exists without keeping it alive.
  std::weak_ptr<int> alive = alive_;
  varn_image_worker::Instance().Run(
      app->sessionId(),
      [folder, image_name, install_dir] {
        // Works on a throwaway tree made from the folder and the image name. This lambda must not
        // capture this or an item of the batch, as both may change or vanish while it runs.
        varn_fs copy(folder);
        varn_item* copied_page = copy.add_page(copy.add_document(), image_name);
        // Looks again, because the file may have appeared between the request and the start of the
        // job.
        if (!FileExists(copied_page->get_ThumbnailSmallFile())) copied_page->build_Thumbnails(install_dir, 1);
      },
      [this, alive, file, page, reloaded] {
        // Has to stay the first statement: the members used below exist only while alive does.
        // They are used without a lock, so this step belongs on the session thread.
        if (alive.expired()) return;
        // Cleared whether or not the build succeeded, so a later request for the same file can
        // start a new job.
        building_.erase(file);
        ThumbnailReady(page, reloaded);
      });
}

void varn_batch_docs_thumb_big::ThumbnailReady(varn_item* page, bool reloaded) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::ThumbnailReady");
  // Only a page of the window shown now is touched (found by its key, never read before).
  auto found = ui_thumb.find(page);
  if (found == ui_thumb.end()) return;
  WImageThumb* thumb = found->second;
  std::string file = page->get_ThumbnailSmallFile();
  // If the build left no file, the thumbnail keeps the picture it has.
  if (!FileExists(file)) return;
  thumb->image_resource = std::make_shared<webui::WFileResource>("image/jpeg", file);
  thumb->setImageLink(webui::WLink(thumb->image_resource));
  if (reloaded) SizeThumbnail(thumb, true);
}

// The index is a page index, not an entry number. With a window of 100, index 250 picks the entry
// that starts at 200. -1 lies in no window and so picks the first entry.
void varn_batch_docs_thumb_big::UpdateRangeBox(int index) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::UpdateRangeBox");
  if (!range_box) return;
  range_box->clear();
  std::vector<std::string> entries = RangeEntries(page_count, window_size);
  int current = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    range_box->addItem(entries[i]);
    int sum = static_cast<int>(i) * window_size;
    if (sum <= index && index < sum + window_size) current = static_cast<int>(i);
  }
  if (!entries.empty()) range_box->setCurrentIndex(current);
}

std::vector<std::string> varn_batch_docs_thumb_big::RangeEntries(int pages, int size) {
  std::vector<std::string> entries;
  // A size below 1 would keep the loop from advancing.
  size = std::max(1, size);
  std::string pattern = qmk_loc_current("{1}/{2} de {3}");
  // Numbers are shown from 1 and the last range is cut at the page count: 250 pages in windows of
  // 102 give 1/102, 103/204 and 205/250.
  for (int sum = 0; sum < pages; sum += size)
    entries.push_back(FillArgs(
        pattern, {std::to_string(sum + 1), std::to_string(std::min(sum + size, pages)), std::to_string(pages)}));
  return entries;
}

void varn_batch_docs_thumb_big::UpdateTitles() {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::UpdateTitles");
  varn_fs& fs = batch->GetFS();
  // Counts visible documents for the colours, while the caption uses the position in the whole
  // batch. With the second of three documents hidden, the others read Doc.1 and Doc.3 but take the
  // first and second colour, so neighbours differ.
  int visible_number = 0;
  for (int d = 0; d < fs.get_item_count(); ++d) {
    varn_item* document = fs.get_item(d);
    if (!document->visible) continue;
    int pages = document->get_item_count();
    for (int k = 0; k < pages; ++k) {
      auto found = ui_thumb.find(document->get_item(k));
      // The walk covers the whole batch to keep the numbers right; pages outside the window have
      // no widget to update.
      if (found == ui_thumb.end()) continue;
      WImageThumb* thumb = found->second;
      // Removed first so that a page whose flag was cleared loses the look when the titles are
      // updated again.
      thumb->removeStyleClass("sysval-ignored");
      thumb->ignored_caption->removeStyleClass("sysval-ignored-wrap");
      std::string mark;
      if (Flagged(thumb->page)) {
        thumb->addStyleClass("sysval-ignored");
        mark = "IGNORED";
      }
      thumb->ignored_caption->setText(FillArgs("<center><strong>{1}</strong></center>", {mark}));
      thumb->ignored_caption->addStyleClass("sysval-ignored-wrap");
      if (thumb->doc_caption)
        thumb->doc_caption->setText(FillArgs("<center>Doc.<strong>{1}</strong></center>", {std::to_string(d + 1)}));
      thumb->page_caption->setText(
          FillArgs("<center>Pag.<strong>{1}/{2}</strong></center>", {std::to_string(k + 1), std::to_string(pages)}));
      thumb->cell_color = doc_colors[visible_number % 3];
      grid->elementAt(thumb->row, thumb->column)->decorationStyle().setBackgroundColor(thumb->cell_color);
    }
    ++visible_number;
  }
}

void varn_batch_docs_thumb_big::UpdateItemsStatus() {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::UpdateItemsStatus");
  for (WImageThumb* thumb : thumbs) thumb->update_doc_status();
}

void varn_batch_docs_thumb_big::UpdateThumbnailImage(WImageThumb* thumb) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::UpdateThumbnailImage");
  if (!thumb || !thumb->page) return;
  // The changed page's file is rebuilt off the session thread when it is missing, and the
  // thumbnail follows once it is there; the request never waits for it.
  if (!FileExists(thumb->page->get_ThumbnailSmallFile())) {
    // The true makes ThumbnailReady size the thumbnail as the last line here does, so a page whose
    // sides have changed gets the right shape by either way.
    BuildThumbnailLater(thumb, true);
    return;
  }
  thumb->image_resource = std::make_shared<webui::WFileResource>("image/jpeg", thumb->page->get_ThumbnailSmallFile());
  thumb->setImageLink(webui::WLink(thumb->image_resource));
  SizeThumbnail(thumb, true);
}

void varn_batch_docs_thumb_big::SetThumbScale(double scale) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::SetThumbScale");
  thumb_scale = scale;
  cell_width = static_cast<int>(124 * scale);
  cell_height = static_cast<int>(182 * scale);
  image_width = static_cast<int>(120 * scale);
  // Feeds the last known size in again, because the wider or narrower cells change how many
  // columns fit.
  handle_size_changed(last_width, last_height);
}

void varn_batch_docs_thumb_big::handle_size_changed(int width, int height) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::handle_size_changed");
  if (fixed_columns) return;
  // With 0 columns nothing is fitted or emitted and the size is just remembered.
  if (columns != 0) {
    // Five pixels are allowed between cells: a width of 800 with cells of 124 gives 800 / 129 = 6
    // columns. A very narrow view still gets one.
    int count = std::max(1, width / (cell_width + 5));
    window_size = FitWindowToColumns(window_size, count);
    // A rebuild throws the cells away, so a resize that leaves the column count alone does without
    // it.
    if (count != columns) {
      columns = count;
      PopulateView();
    }
    view_size_changed.emit(width, height);
  }
  last_width = width;
  last_height = height;
}

// ---- Selection ----

void varn_batch_docs_thumb_big::ShowSelection(varn_item* page) {
  auto found = ui_thumb.find(page);
  if (found != ui_thumb.end()) found->second->set_selected(CountsAsSelected(page), 0);
}

void varn_batch_docs_thumb_big::SelectThumbNotify(WImageThumb* thumb) { thumb->set_selected(1, 1); }

void varn_batch_docs_thumb_big::handle_image_selected(WImageThumb* thumb) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::handle_image_selected");
  // Compared for equality, so Ctrl together with another modifier does not count as Ctrl.
  bool ctrl = thumb->click_modifiers == static_cast<int>(webui::KeyboardModifier::Control);
  if (!ctrl && exclusive_click) {
    // Runs over the visible pages of the batch, not just the window, so pages selected in another
    // window lose their flag too.
    for (varn_item* page : VisiblePages()) {
      if (page == thumb->page) continue;
      page->set_selected(0, 1);
      ShowSelection(page);
    }
    selected_pages.assign(1, thumb->page);
    thumb->page->set_selected(1, 1);
    // The 0 differs from the 1 that SelectThumbNotify passes; this is already the handler of the
    // selection signal.
    thumb->set_selected(1, 0);
    image_selected.emit(thumb);
    return;
  }
  if (!ctrl) DeSelectAll();
  // With load 0 the page is marked and listed without changing the window or the scroll position.
  if (!Contains(selected_pages, thumb->page)) SelectPage(thumb->page, 0);
  image_selected.emit(thumb);
}

void varn_batch_docs_thumb_big::handle_image_deselected(WImageThumb* thumb) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::handle_image_deselected");
  bool ctrl = thumb->click_modifiers == static_cast<int>(webui::KeyboardModifier::Control);
  // A plain click on a selected page does not clear it here: the other pages are dropped and this
  // one stays as the single selection. image_deselected is emitted all the same.
  if (!ctrl && exclusive_click) {
    std::vector<varn_item*> previous;
    // Empties selected_pages and leaves the old pages in a local list for the loop.
    previous.swap(selected_pages);
    for (varn_item* page : previous) {
      page->set_selected(0, 1);
      ShowSelection(page);
    }
    thumb->page->set_selected(1, 1);
    thumb->set_selected(1, 0);
    selected_pages.assign(1, thumb->page);
  } else if (Contains(selected_pages, thumb->page)) {
    thumb->page->set_selected(0, 1);
    Remove(selected_pages, thumb->page);
  }
  image_deselected.emit(thumb);
}

void varn_batch_docs_thumb_big::SelectAll() {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::SelectAll");
  selected_pages.clear();
  for (varn_item* page : VisiblePages()) {
    page->set_selected(1, 1);
    // Follows the flag's change, because ShowSelection draws what the flag says. Pages outside the
    // window keep just the flag and are drawn when their window is built.
    ShowSelection(page);
    selected_pages.push_back(page);
  }
}

void varn_batch_docs_thumb_big::DeSelectAll() {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::DeSelectAll");
  selected_pages.clear();
  for (varn_item* page : VisiblePages()) {
    page->set_selected(0, 1);
    ShowSelection(page);
  }
}

void varn_batch_docs_thumb_big::ToggleSelection() {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::ToggleSelection");
  selected_pages.clear();
  for (varn_item* page : VisiblePages()) {
    page->set_selected(CountsAsSelected(page) ? 0 : 1, 1);
    ShowSelection(page);
    // Asks again after the change: a page that is itself hidden does not count even with the flag
    // set and stays out of the list.
    if (CountsAsSelected(page)) selected_pages.push_back(page);
  }
}

int varn_batch_docs_thumb_big::IsSelected(varn_item* page) { return Contains(selected_pages, page) ? 1 : 0; }

void varn_batch_docs_thumb_big::SelectFirst() {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::SelectFirst");
  // Takes the first page of the shown window, which need not be the first of the batch.
  if (!thumbs.empty()) SelectThumbNotify(thumbs.front());
}

void varn_batch_docs_thumb_big::SelectPage(varn_item* page, int load) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::SelectPage");
  if (!page) return;
  varn_item* document = batch->GetFS().find_item_parent(page, 0);
  if (!document) return;
  int first_index = FirstPageIndex(document);
  if (first_index < 0) return;
  if (load) {
    // The window is chosen by the document's first page. With a window of 102, a document that
    // starts at 250 belongs to 250 / 102 = 2, so the window is built from 204.
    if (first_index / window_size != first_shown / window_size) {
      PopulateItems(first_index / window_size * window_size);
      UpdateRangeBox(first_index);
    }
    DeSelectAll();
  }
  // Looked up after a possible rebuild, which replaces the widgets. A page far into a long
  // document may lie in the next window and has no thumbnail here.
  auto found = ui_thumb.find(page);
  if (found != ui_thumb.end()) found->second->set_selected(1, 0);
  if (!Contains(selected_pages, page)) selected_pages.push_back(page);
  if (load) scroll_to_item(page);
}

void varn_batch_docs_thumb_big::SetScroll(int y) {
  if (scroll_area) scroll_area->verticalScrollBar()->setValue(y);
}

void varn_batch_docs_thumb_big::SelectDocument(varn_item* document) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::SelectDocument");
  int first_index = FirstPageIndex(document);
  if (first_index < 0) return;
  if (first_index / window_size != first_shown / window_size) PopulateItems(first_index / window_size * window_size);
  DeSelectAll();
  std::size_t position = thumbs.size();
  for (std::size_t i = 0; i < thumbs.size(); ++i) {
    if (thumbs[i]->document != document) continue;
    position = i;
    SelectThumbNotify(thumbs[i]);
    // Stops at the first thumbnail of the document, so one page is selected and not the whole
    // document.
    break;
  }
  int p = static_cast<int>(position);
  // Turns the place in the window into a row: place 14 in 6 columns is row 2, and at scale 1 the
  // view scrolls to 2 * (182 + 15) = 394.
  if (columns > 1) p /= columns;
  SetScroll(p * (cell_height + 15));
}

varn_item* varn_batch_docs_thumb_big::NeighbourDocument(varn_item* document, int step) const {
  const varn_fs& fs = batch->GetFS();
  // Starts one step beyond the document, so it is not offered as its own neighbour. The result is
  // null when no visible document with pages follows in that direction.
  return varn_steppable_document_from(fs, fs.find_item_position(document) + step, step);
}

void varn_batch_docs_thumb_big::SelectNext() {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::SelectNext");
  SelectNeighbour(next_doc_thumb, 1);
}

void varn_batch_docs_thumb_big::SelectPrevious() {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::SelectPrevious");
  SelectNeighbour(prev_doc_thumb, -1);
}

void varn_batch_docs_thumb_big::SelectNeighbour(const std::map<varn_item*, WImageThumb*>& jumps, int step) {
  // With nothing selected, both directions begin at the first thumbnail shown.
  if (selected_pages.empty()) {
    SelectFirst();
    return;
  }
  varn_item* first = selected_pages.front();
  varn_item* document = first->item_type == varn_item::document ? first : batch->GetFS().find_item_parent(first, 0);
  if (!document) return;
  // The maps know document starts within this window and spare a rebuild. The iterator points into
  // a member map that ClearWindowState empties, so it may be used only as long as the window is
  // not rebuilt.
  auto jump = jumps.find(document);
  if (jump != jumps.end()) {
    DeSelectAll();
    SelectThumbNotify(jump->second);
    scroll_to_item(jump->second->page);
    return;
  }
  varn_item* neighbour = NeighbourDocument(document, step);
  if (!neighbour) return;
  // A steppable document has at least one page, so item 0 exists.
  varn_item* page = neighbour->get_item(0);
  SelectPage(page, 1);
  // The lookup has to come after SelectPage, which may have built another window with new
  // thumbnails.
  auto shown = ui_thumb.find(page);
  if (shown != ui_thumb.end()) SelectThumbNotify(shown->second);
}

void varn_batch_docs_thumb_big::scroll_to_item(varn_item* page) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::scroll_to_item");
  double y = 0;
  for (WImageThumb* thumb : thumbs) {
    if (thumb->page == page) break;
    y += grid->rowAt(thumb->row)->height().toPixels(16);
  }
  // The loop added a row height for each thumbnail, so a row was counted once per column. Twelve
  // thumbnails before the page in 6 columns of height 182 give 2184 / 6 = 364, the top of the
  // third row.
  if (columns > 1) y /= columns;
  SetScroll(static_cast<int>(y));
}

// ---- Menus and drops ----

void varn_batch_docs_thumb_big::handle_image_popup(WImageThumb* thumb, webui::WMouseEvent event) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::handle_image_popup");
  image_menu.emit(thumb, event);
}

void varn_batch_docs_thumb_big::handle_dropdown_down(WImageThumb* thumb, webui::WMouseEvent event) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::handle_dropdown_down");
  image_menu.emit(thumb, event);
}

void varn_batch_docs_thumb_big::handle_thumb_drop(WImageThumb* target, const webui::WDropEvent& event) {
  CNFLogAv log(kModule, "varn_batch_docs_thumb_big::handle_thumb_drop");
  const webui::WMouseEvent* mouse = event.mouseEvent();
  auto* dragged = dynamic_cast<WImageThumb*>(event.source());
  if (!mouse || !target || !dragged || !dragged->page || dragged == target) return;
  // In a single column the pages lie one below the other, so the vertical place decides between
  // before and after; with more columns it is the horizontal one.
  bool after = columns < 2 ? mouse->widget().y >= target->height().toPixels(16) / 2
                           : mouse->widget().x >= target->width().toPixels(16) / 2;
  // A dragged page that is not selected joins the selection at the front, so it is moved together
  // with the selected pages.
  if (!Contains(selected_pages, dragged->page)) selected_pages.insert(selected_pages.begin(), dragged->page);
  const qmk_progress_scope dialog(qmk_app::instance(), qmk_loc_current("Progreso"),
                                  qmk_loc_current("Moviendo páginas, espere por favor"));
  std::vector<varn_item*> moved = selected_pages;
  varn_item* target_page = target->page;
  varn_fs& fs = batch->GetFS();
  varn_item* parent = fs.find_item_parent(target_page, 0);
  int position = parent ? parent->find_item_position(target_page) : -1;
  for (varn_item* page : moved) {
    // The target page stays where it is even when it is selected, since the others are placed by
    // it.
    if (!parent || page == target_page) continue;
    if (dialog) dialog->SetText(qmk_loc_current("Moviendo páginas, espere por favor"));
    fs.move_item_to(page, parent, after ? position + 1 : position, 0);
    // Looked up again after each move, because taking a page out of the same document shifts the
    // others. The next page is then placed by the one just moved.
    parent = fs.find_item_parent(target_page, 0);
    if (parent) position = parent->find_item_position(page);
  }
  // Comes before the rebuild, which draws the new thumbnails from the pages' flags; the moved
  // pages would otherwise show up selected.
  DeSelectAll();
  PopulateView();
}
