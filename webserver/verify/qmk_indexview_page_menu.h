#pragma once
// The workspace's page menu: the entries a page thumbnail's menu offers and the operations
// they run (join, move, split, delete, ignore, rotate, straighten). The tree and the images
// change through the core; each operation writes its activity and the screen's views follow.

#include <memory>
#include <string>
#include <vector>

class C_Varnex_Batch;
class WImageThumb;
class qmk_app;
class qmk_batch_tableview;
class qmk_imagew_canvas;
class varn_batch_docs_thumb_big;
class varn_fs;
class varn_inputform;
class varn_item;
class varn_progress_dialog;

namespace webui {
class WMouseEvent;
class WPopupMenu;
}  // namespace webui

class qmk_indexview_page_menu {
 public:
  // The entries of a page thumbnail's menu, in their order.
  enum class Entry {
    join_previous,
    move_before,
    move_after,
    separator,
    split,
    delete_page,
    delete_selected,
    delete_document,
    ignore,
    rotate_90,
    rotate_270,
    rotate_180,
    deskew,
  };
  struct State {
    bool allow_move = true;
    bool allow_delete = true;
    int document_position = 0;  // of the thumbnail's document in the batch, from 0
    int page_position = 0;      // of the page in its document, from 0
    int selected_pages = 0;
  };
  static std::vector<Entry> Entries(const State& state);

  // The document to open after deleting or ignoring a page of the document at `position`
  // (from 0) with `page_count` pages: the same document, or the previous one (-1: none) when
  // the page was its only one. After deleting a whole document: the previous one, or -1.
  static int DocumentAfterPageRemoval(int position, int page_count);
  static int DocumentAfterDocumentRemoval(int position);
  // The same on the tree for the page about to go (none when nothing is left to open).
  static varn_item* DocumentAfterRemoving(varn_fs& tree, varn_item* page);

  // Moves the pages of the document at the page to the end of the previous document, first
  // page first; the previous document, or none for the first document (nothing moves).
  // `refused` tells whether the tree refused a move (the pages left stay where they are).
  static varn_item* JoinWithPrevious(varn_fs& tree, varn_item* page, bool& refused);
  // Moves `pages` in their order to the page's place (before it) or after it, leaving out the
  // page itself and pages no longer in the tree; the document they went to. `refused` as above.
  static varn_item* MovePages(varn_fs& tree, const std::vector<varn_item*>& pages, varn_item* page, bool after,
                              bool& refused);

  // What the operations ask of the screen: its views (none while not built) and its steps.
  class Screen {
   public:
    virtual ~Screen() = default;
    virtual qmk_app& app() = 0;
    virtual C_Varnex_Batch* batch() = 0;
    virtual qmk_imagew_canvas* canvas() = 0;
    virtual varn_inputform* form() = 0;
    virtual varn_batch_docs_thumb_big* thumbs() = 0;
    virtual qmk_batch_tableview* table() = 0;
    virtual void Activity() = 0;
    virtual void UpdateStatus() = 0;
    virtual void Activation() = 0;
    // Logs the failure of `what` and shows it in the status texts.
    virtual void ReportFailure(const std::string& what) = 0;
    // Opens the document 100 ms later, once the request that changed the tree has ended.
    virtual void OpenLater(varn_item* document) = 0;
    virtual void CancelOpenLater() = 0;
  };

  explicit qmk_indexview_page_menu(std::unique_ptr<Screen> screen);
  ~qmk_indexview_page_menu();

  // Builds the thumbnail's menu and pops it up at the click; an entry runs on the page the
  // menu was opened for.
  void Open(WImageThumb* thumb, const webui::WMouseEvent& event, bool allow_move, bool allow_delete);
  void Run(Entry entry, varn_item* page);

 private:
  void Join(varn_item* page);
  void Move(varn_item* page, bool after);
  void Split(varn_item* page);
  void DeletePages(const std::vector<varn_item*>& pages);
  void DeleteDocumentOf(varn_item* page);
  void ToggleIgnore(varn_item* page);
  void ChangePageImage(varn_item* page, WImageThumb* thumb, const std::string& activity, double angle);
  void AfterPagesRemoved(varn_item* open);
  void RefillStripAndTable(bool clear_selection);
  void LogActivity(const std::string& activity, varn_item* document);
  std::string Loc(const std::string& text);
  std::unique_ptr<varn_progress_dialog> Progress(const std::string& text);

  std::unique_ptr<Screen> screen_;
  std::unique_ptr<webui::WPopupMenu> menu_;  // the menu last opened
};
