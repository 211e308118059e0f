/*
 * Builds the context menu of a page thumbnail and carries out the chosen entry on the batch's tree
 * of documents and pages. Open collects the page's position and the selection into a State,
 * Entries turns that into the list of entries, and a click goes through Run to one operation. The
 * operations change the tree, log the activity, refill the strip and the table and ask the screen
 * to open a document. Those that remove, split or alter pages empty the canvas first, so it shows
 * no page that is being changed. The static rules work on the tree or on plain numbers and need no
 * screen.
 */
#include "qmk_indexview_page_menu.h"

#include "WImageThumb.h"
#include "qmk_batch_tableview.h"
#include "qmk_indexview_progress_scope.h"
#include "qmk_indexview_widgets.h"
#include "varn_batch_docs_thumb_big.h"
#include "varn_inputform.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/users/qmv_user.h>
#include <webui/WMenuItem.h>
#include <webui/WPopupMenu.h>

namespace {

using Entry = qmk_indexview_page_menu::Entry;

struct EntryLook {
  Entry entry;
  const char* text;
  const char* icon;
};

// The Spanish texts are also the keys handed to Loc, and several are repeated in the failure
// reports below, so a changed text has to be changed there and in the translations as well.
const EntryLook kEntryLooks[] = {
    {Entry::join_previous, "Unir documento con documento anterior", "qmv/icons_o/16x16/table_row_insert_over.png"},
    {Entry::move_before, "Mover páginas seleccionadas antes que esta", "qmv/icons/16x16/arrow_left_blue.png"},
    {Entry::move_after, "Mover páginas seleccionadas despues de esta", "qmv/icons/16x16/arrow_right_blue.png"},
    {Entry::split, "Dividir como nuevo documento", "qmv/icons/16x16/document_split.png"},
    {Entry::delete_page, "Borrar esta página", "qmv/icons/16x16/delete2.png"},
    {Entry::delete_selected, "Borrar %d páginas seleccionadas", "qmv/icons/16x16/delete2.png"},
    {Entry::delete_document, "Borrar este documento completo", "qmv/icons/16x16/delete2.png"},
    {Entry::ignore, "Marcar para ignorar/no ignorar", "qmv/icons_o/16x16/eye_ignore.png"},
    {Entry::rotate_90, "Rotar 90. grados a la derecha", "qmv/icons/16x16/rotate_90_right.png"},
    {Entry::rotate_270, "Rotar 90. a la izquierda", "qmv/icons/16x16/rotate_90_left.png"},
    {Entry::rotate_180, "Rotar 180 grados", "qmv/icons/16x16/up_down.png"},
    {Entry::deskew, "Enderezar imagen", "qmv/icons/16x16/magic-wand.png"},
};

const EntryLook& LookOf(Entry entry) {
  for (const EntryLook& look : kEntryLooks)
    if (look.entry == entry) return look;
  // Reached for an entry without a row, such as the separator, which Open handles before it asks
  // for a look.
  return kEntryLooks[0];
}

}  // namespace

// ---- the rules ----

std::vector<Entry> qmk_indexview_page_menu::Entries(const State& state) {
  std::vector<Entry> entries;
  if (state.allow_move) {
    // The first document, at position 0, has no previous one to join.
    if (state.document_position > 0) entries.push_back(Entry::join_previous);
    entries.insert(entries.end(), {Entry::move_before, Entry::move_after, Entry::separator});
    // The first page already starts its document, so there is nothing to split off before it.
    if (state.page_position != 0) entries.push_back(Entry::split);
  }
  if (state.allow_delete) {
    entries.push_back(Entry::delete_page);
    // With a single selected page this entry would add nothing to the plain page deletion, so it
    // needs at least two.
    if (state.selected_pages > 1) entries.push_back(Entry::delete_selected);
    entries.push_back(Entry::delete_document);
  }
  entries.insert(entries.end(), {Entry::ignore, Entry::separator, Entry::rotate_90, Entry::rotate_270,
                                 Entry::rotate_180, Entry::deskew});
  return entries;
}

int qmk_indexview_page_menu::DocumentAfterPageRemoval(int position, int page_count) {
  // A document at position 3 with five pages survives the loss of one, and 3 stays the answer.
  // With a single page it goes as a whole and the answer is 2; at position 0 it is -1, for none.
  return page_count == 1 ? DocumentAfterDocumentRemoval(position) : position;
}

int qmk_indexview_page_menu::DocumentAfterDocumentRemoval(int position) { return position > 0 ? position - 1 : -1; }

// Must be asked before the page is removed, while the tree still knows its parent and the page
// count includes it. The page has to be in the tree, since its parent is used without a test. Null
// means that no document is left to open by this rule.
varn_item* qmk_indexview_page_menu::DocumentAfterRemoving(varn_fs& tree, varn_item* page) {
  varn_item* document = tree.find_item_parent(page, 0);
  const int position = tree.find_item_position(document);
  const int open = DocumentAfterPageRemoval(position, document->get_item_count());
  return open < 0 ? nullptr : tree.get_item(open);
}

// Returns the previous document even when a move was refused, with `refused` set; null means there
// was no previous document and nothing was changed.
varn_item* qmk_indexview_page_menu::JoinWithPrevious(varn_fs& tree, varn_item* page, bool& refused) {
  refused = false;
  varn_item* document = tree.find_item_parent(page, 0);
  const int position = tree.find_item_position(document);
  if (position <= 0) return nullptr;
  varn_item* previous = tree.get_item(position - 1);
  // The first page is taken each time because each move shortens the document. The loop ends when
  // the document is empty or at the first refusal, and the pages moved until then stay in the
  // previous document.
  bool moved = true;
  while (moved && document->get_item_count() > 0) moved = tree.move_item_to(document->get_item(0), previous, -1, 1);
  refused = !moved;
  return previous;
}

// Moves the pages in the order of the list to a place beside `page` and returns the document that
// holds it. One refused page does not stop the others.
varn_item* qmk_indexview_page_menu::MovePages(varn_fs& tree, const std::vector<varn_item*>& pages, varn_item* page,
                                              bool after, bool& refused) {
  refused = false;
  varn_item* target = tree.find_item_parent(page, 0);
  // For a page at position 4 the first insertion point is 4 when moving before it and 5 when
  // moving after it.
  int position = target->find_item_position(page) + (after ? 1 : 0);
  for (varn_item* moving : pages) {
    // The reference page may be part of the selection and must stay where it is; selected pages
    // that have left the tree are passed over.
    if (moving == page || !tree.find_item_parent(moving, 0)) continue;
    if (!tree.move_item_to(moving, target, position, 0)) {
      refused = true;
      // The insertion point is kept, so the next page takes the place the refused one would have
      // had.
      continue;
    }
    // Parent and position are read back from the tree rather than counted up, because a page taken
    // from the same document shifts the pages behind it.
    target = tree.find_item_parent(page, 0);
    // The next page follows the one just moved, so the selection keeps its order.
    position = target->find_item_position(moving) + 1;
  }
  return target;
}

// ---- the menu ----

qmk_indexview_page_menu::qmk_indexview_page_menu(std::unique_ptr<Screen> screen) : screen_(std::move(screen)) {}

// Out of line: the menu is a complete type only here.
qmk_indexview_page_menu::~qmk_indexview_page_menu() = default;

std::string qmk_indexview_page_menu::Loc(const std::string& text) { return qmk_loc(screen_->app(), text); }

// A progress dialog without range or cancel, titled "Progreso", its texts translated.
std::unique_ptr<varn_progress_dialog> qmk_indexview_page_menu::Progress(const std::string& text) {
  return screen_->app().CreateProgressDialog(Loc("Progreso"), Loc(text), 0, 0, false);
}

void qmk_indexview_page_menu::LogActivity(const std::string& activity, varn_item* document) {
  qmk_app& app = screen_->app();
  // A null document logs the activity against the batch; the deletions call this twice to record
  // both levels.
  qmv_user::log_user_activity(app.client(), app.user().id(), activity, "", 6,
                              document ? document->get_guid() : screen_->batch()->GetGuid(),
                              document ? "document" : "batch", 0.0);
}

void qmk_indexview_page_menu::Open(WImageThumb* thumb, const webui::WMouseEvent& event, bool allow_move,
                                   bool allow_delete) {
  C_Varnex_Batch* batch = screen_->batch();
  varn_batch_docs_thumb_big* thumbs = screen_->thumbs();
  if (!batch || !thumb || !thumb->page || !thumb->document || !thumbs) return;
  State state;
  state.allow_move = allow_move;
  state.allow_delete = allow_delete;
  state.document_position = batch->GetFS().find_item_position(thumb->document);
  state.page_position = thumb->document->find_item_position(thumb->page);
  state.selected_pages = static_cast<int>(thumbs->selected_pages.size());
  // Replaces the menu of the previous opening, which is destroyed here.
  menu_ = std::make_unique<webui::WPopupMenu>();
  menu_->setObjectName("qmk_page_menu");
  for (Entry entry : Entries(state)) {
    if (entry == Entry::separator) {
      menu_->addSeparator();
      continue;
    }
    const EntryLook& look = LookOf(entry);
    std::string text = Loc(look.text);
    // Filled in after the translation, so a translated text has to keep the %d. With three pages
    // selected the entry says 3.
    if (entry == Entry::delete_selected) ReplacePlaceholder(text, "%d", std::to_string(state.selected_pages));
    varn_item* page = thumb->page;
    // The click keeps the page and not the thumbnail, whose lifetime the strip decides.
    menu_->addItem(look.icon, text)->triggered().connect([this, entry, page](webui::WMenuItem*) { Run(entry, page); });
  }
  menu_->setAutoHide(true, 1000);
  menu_->popup(event);
}

// The entry runs on the page it was opened for, found again on the strip (the thumbnail may
// have been rebuilt since).
void qmk_indexview_page_menu::Run(Entry entry, varn_item* page) {
  screen_->Activity();
  C_Varnex_Batch* batch = screen_->batch();
  varn_batch_docs_thumb_big* thumbs = screen_->thumbs();
  // The page may have been deleted between opening the menu and the click; without a parent in the
  // tree the entry does nothing.
  if (!batch || !thumbs || !batch->GetFS().find_item_parent(page, 0)) return;
  const auto found = thumbs->ui_thumb.find(page);
  // Null when the page has no thumbnail on the strip; just the image operations use it, and they
  // accept null.
  WImageThumb* thumb = found == thumbs->ui_thumb.end() ? nullptr : found->second;
  switch (entry) {
    case Entry::join_previous:
      return Join(page);
    case Entry::move_before:
      return Move(page, false);
    case Entry::move_after:
      return Move(page, true);
    case Entry::split:
      return Split(page);
    case Entry::delete_page:
      return DeletePages({page});
    case Entry::delete_selected:
      return DeletePages(thumbs->selected_pages);
    case Entry::delete_document:
      return DeleteDocumentOf(page);
    case Entry::ignore:
      return ToggleIgnore(page);
    case Entry::rotate_90:
      return ChangePageImage(page, thumb, "UserPageRotate90", 90.0);
    case Entry::rotate_270:
      return ChangePageImage(page, thumb, "UserPageRotate270", 270.0);
    case Entry::rotate_180:
      return ChangePageImage(page, thumb, "UserPageRotate180", 180.0);
    case Entry::deskew:
      return ChangePageImage(page, thumb, "UserPageDeskew", 0.0);
    case Entry::separator:
      return;
  }
}

// ---- the operations ----

// The strip and the table list the tree again after it changed.
void qmk_indexview_page_menu::RefillStripAndTable(bool clear_selection) {
  varn_batch_docs_thumb_big* thumbs = screen_->thumbs();
  // The strip is required here, while the table may be absent. The selection is emptied before the
  // strip is listed again.
  if (clear_selection) thumbs->selected_pages.clear();
  thumbs->PopulateView();
  if (qmk_batch_tableview* table = screen_->table()) table->PopulateBatch();
}

void qmk_indexview_page_menu::Join(varn_item* page) {
  bool refused = false;
  varn_item* previous = JoinWithPrevious(screen_->batch()->GetFS(), page, refused);
  // Null when the page is in the first document: nothing moved, so nothing is logged or refilled.
  if (!previous) return;
  if (refused) screen_->ReportFailure(Loc("Unir documento con documento anterior"));
  LogActivity("DocJoin", previous);
  RefillStripAndTable(true);
  // The joined document is opened when it is visible; otherwise the strip, the table and the
  // status are all that changes.
  if (previous->visible) screen_->OpenLater(previous);
  screen_->UpdateStatus();
}

void qmk_indexview_page_menu::Move(varn_item* page, bool after) {
  // A copy, because refilling the strip below clears the original list.
  const std::vector<varn_item*> selected = screen_->thumbs()->selected_pages;
  if (selected.empty()) return;
  C_Varnex_Batch* batch = screen_->batch();
  ProgressScope scope(screen_->app(), nullptr, Progress("Moviendo páginas, espere por favor"), 1);
  screen_->canvas()->SetPage(page, batch);
  // Moving before the page also puts that page in the form at once; moving after it leaves the
  // form to OpenLater.
  if (!after) screen_->form()->SetPage(page, 1, 0);
  if (scope.dialog()) scope.dialog()->SetText(Loc("Moviendo páginas, espere por favor"));
  bool refused = false;
  varn_item* target = MovePages(batch->GetFS(), selected, page, after, refused);
  if (refused)
    screen_->ReportFailure(
        Loc(after ? "Mover páginas seleccionadas despues de esta" : "Mover páginas seleccionadas antes que esta"));
  LogActivity(after ? "UserMovePagesAfter" : "UserMovePagesBefore", target);
  RefillStripAndTable(true);
  screen_->OpenLater(target);
  screen_->UpdateStatus();
}

void qmk_indexview_page_menu::Split(varn_item* page) {
  C_Varnex_Batch* batch = screen_->batch();
  varn_fs& tree = batch->GetFS();
  ProgressScope scope(screen_->app(), nullptr, Progress("Dividiendo documento, espere por favor"), 1);
  screen_->canvas()->SetPage(nullptr, nullptr);
  // Remembered before the split, to tell afterwards whether the page really changed documents.
  varn_item* old_document = tree.find_item_parent(page, 0);
  if (scope.dialog()) scope.dialog()->SetText(Loc("Dividiendo documento, espere por favor"));
  if (!batch->SplitDocument(page, 1)) screen_->ReportFailure(Loc("Dividir como nuevo documento"));
  // Drops an opening that is still pending, so that it cannot compete with the one requested
  // below.
  screen_->CancelOpenLater();
  varn_item* new_document = tree.find_item_parent(page, 0);
  // After a refused split the page still has its old parent, so no split is logged and that same
  // document is opened again.
  if (new_document != old_document) {
    LogActivity("UserSplitDoc", old_document);
    LogActivity("UserSplitNewDoc", new_document);
  }
  RefillStripAndTable(true);
  screen_->OpenLater(new_document);
  screen_->UpdateStatus();
}

void qmk_indexview_page_menu::DeletePages(const std::vector<varn_item*>& pages) {
  const std::vector<varn_item*> deleting = pages;  // the selection list may change meanwhile
  C_Varnex_Batch* batch = screen_->batch();
  {
    // The inner block ends the progress scope before Activation is called; the other removing
    // operations do the same.
    ProgressScope scope(screen_->app(), nullptr, Progress("Borrando, espere por favor"), 1);
    screen_->canvas()->SetPage(nullptr, nullptr);
    screen_->canvas()->UpdateView();
    varn_item* open = nullptr;
    bool refused = false;
    for (varn_item* page : deleting) {
      varn_item* document = batch->GetFS().find_item_parent(page, 0);
      if (!document) continue;
      if (scope.dialog())
        scope.dialog()->SetText(
            Loc(deleting.size() > 1 ? "Eliminando páginas, espere por favor" : "Borrando, espere por favor"));
      // Worked out and logged before DeletePage, while the page still has its document. With
      // several pages the answer for the last one is kept, and AfterPagesRemoved checks that it is
      // still in the tree.
      open = DocumentAfterRemoving(batch->GetFS(), page);
      LogActivity("UserDeletePage", document);
      LogActivity("UserDeletePage", nullptr);
      if (!batch->DeletePage(page, 1)) refused = true;
    }
    if (refused) screen_->ReportFailure(Loc("Borrar esta página"));
    AfterPagesRemoved(open);
  }
  screen_->Activation();
}

void qmk_indexview_page_menu::DeleteDocumentOf(varn_item* page) {
  C_Varnex_Batch* batch = screen_->batch();
  varn_batch_docs_thumb_big* thumbs = screen_->thumbs();
  varn_fs& tree = batch->GetFS();
  varn_item* document = tree.find_item_parent(page, 0);
  {
    ProgressScope scope(screen_->app(), nullptr, Progress("Borrando, espere por favor"), 1);
    screen_->canvas()->SetPage(nullptr, nullptr);
    // Both the position and the neighbour are fetched before the first deletion, while the
    // document is still in the tree.
    const int open = DocumentAfterDocumentRemoval(tree.find_item_position(document));
    varn_item* open_document = open < 0 ? nullptr : tree.get_item(open);
    LogActivity("UserDeleteDoc", document);
    LogActivity("UserDeleteDoc", nullptr);
    if (scope.dialog()) scope.dialog()->SetText(Loc("Borrando, espere por favor"));
    bool refused = false;
    // Runs from the last page down, so a removal does not shift the pages still to come. If page
    // index 2 of five is refused, 4 and 3 are gone, 0 to 2 remain and the loop stops. The document
    // is not touched again after index 0.
    for (int p = document->get_item_count() - 1; p >= 0; --p) {
      varn_item* deleting = document->get_item(p);
      const auto thumb = thumbs->ui_thumb.find(deleting);
      if (!batch->DeletePage(deleting, 1)) {
        refused = true;
        break;
      }
      if (thumb != thumbs->ui_thumb.end() && thumb->second) thumb->second->set_as_deleted();
    }
    if (refused) screen_->ReportFailure(Loc("Borrar este documento completo"));
    AfterPagesRemoved(open_document);
  }
  screen_->Activation();
}

// Treated like a removal: the document to open follows the same rule, so a one-page document
// yields its predecessor. The answer is fetched before the toggle.
void qmk_indexview_page_menu::ToggleIgnore(varn_item* page) {
  C_Varnex_Batch* batch = screen_->batch();
  {
    ProgressScope scope(screen_->app(), nullptr, Progress("Ignorando, espere por favor"), 1);
    screen_->canvas()->SetPage(nullptr, nullptr);
    screen_->canvas()->UpdateView();
    varn_item* open = DocumentAfterRemoving(batch->GetFS(), page);
    varn_item* document = batch->GetFS().find_item_parent(page, 0);
    LogActivity("UserIgnorePage", document);
    LogActivity("UserIgnorePage", nullptr);
    if (scope.dialog()) scope.dialog()->SetText(Loc("Ignorando, espere por favor"));
    if (!batch->ToggleIgnorePage(page)) screen_->ReportFailure(Loc("Marcar para ignorar/no ignorar"));
    AfterPagesRemoved(open);
  }
  screen_->Activation();
}

// The strip's window and paging list, the table, then the document to open (or an empty form).
void qmk_indexview_page_menu::AfterPagesRemoved(varn_item* open) {
  varn_batch_docs_thumb_big* thumbs = screen_->thumbs();
  // Starts from the same first thumbnail as before, so the strip keeps its place.
  thumbs->PopulateItems(thumbs->first_shown);
  thumbs->UpdateRangeBox(-1);
  if (qmk_batch_tableview* table = screen_->table()) table->PopulateBatch();
  // The chosen document may itself have been removed, so its position is checked again; without a
  // valid one the form is emptied.
  if (open && screen_->batch()->GetFS().find_item_position(open) >= 0)
    screen_->OpenLater(open);
  else
    screen_->form()->SetPage(nullptr, 1, 0);
  screen_->UpdateStatus();
}

// Rotates the page by `angle` degrees clockwise, or straightens it with angle 0, and shows it
// again at once with its new thumbnail.
void qmk_indexview_page_menu::ChangePageImage(varn_item* page, WImageThumb* thumb, const std::string& activity,
                                              double angle) {
  // Angle 0 selects the straightening; the exact comparison holds because Run passes literal
  // values.
  const bool deskew = angle == 0.0;
  C_Varnex_Batch* batch = screen_->batch();
  ProgressScope scope(screen_->app(), nullptr,
                      Progress(deskew ? "Enderezando imagen, espere por favor" : "Rotando imagen, espere por favor"),
                      1);
  screen_->canvas()->SetPage(nullptr, nullptr);
  // A straight page is left alone: the straightening turns nothing then, which is no failure.
  if (deskew)
    batch->DeSkewPage(page, 0, 0);
  else if (!batch->RotatePage(page, angle, 0, 1))
    screen_->ReportFailure(Loc("Rotar"));
  // Comes after the image has changed, so the canvas loads the new state; after a refused rotation
  // it shows the page again too.
  screen_->canvas()->SetPage(page, batch);
  if (thumb) screen_->thumbs()->UpdateThumbnailImage(thumb);
  LogActivity(activity, batch->GetFS().find_item_parent(page, 0));
}
