// The page thumbnail's menu (join, move, split, delete, ignore, rotate, straighten) and the
// canvas right-click menu's document and page walking. The tree and the images change
// through the core; a refused change is logged and shown, and the views follow either way.

#include "qmk_indexview_app.h"

#include "WImageThumb.h"
#include "qmk_batch_tableview.h"
#include "qmk_indexview_areas.h"
#include "qmk_indexview_command_rules.h"
#include "qmk_indexview_progress_scope.h"
#include "qmk_indexview_settings.h"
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
#include <webui/WTimer.h>

#include <functional>

namespace rules = qmk_indexview_command_rules;
using rules::PageMenuEntry;

namespace {

struct EntryLook {
  PageMenuEntry entry;
  const char* text;
  const char* icon;
};

const EntryLook kEntryLooks[] = {
    {PageMenuEntry::join_previous, "Unir documento con documento anterior",
     "qmv/icons_o/16x16/table_row_insert_over.png"},
    {PageMenuEntry::move_before, "Mover páginas seleccionadas antes que esta", "qmv/icons/16x16/arrow_left_blue.png"},
    {PageMenuEntry::move_after, "Mover páginas seleccionadas despues de esta", "qmv/icons/16x16/arrow_right_blue.png"},
    {PageMenuEntry::split, "Dividir como nuevo documento", "qmv/icons/16x16/document_split.png"},
    {PageMenuEntry::delete_page, "Borrar esta página", "qmv/icons/16x16/delete2.png"},
    {PageMenuEntry::delete_selected, "Borrar %d páginas seleccionadas", "qmv/icons/16x16/delete2.png"},
    {PageMenuEntry::delete_document, "Borrar este documento completo", "qmv/icons/16x16/delete2.png"},
    {PageMenuEntry::ignore, "Marcar para ignorar/no ignorar", "qmv/icons_o/16x16/eye_ignore.png"},
    {PageMenuEntry::rotate_90, "Rotar 90. grados a la derecha", "qmv/icons/16x16/rotate_90_right.png"},
    {PageMenuEntry::rotate_270, "Rotar 90. a la izquierda", "qmv/icons/16x16/rotate_90_left.png"},
    {PageMenuEntry::rotate_180, "Rotar 180 grados", "qmv/icons/16x16/up_down.png"},
    {PageMenuEntry::deskew, "Enderezar imagen", "qmv/icons/16x16/magic-wand.png"},
};

const EntryLook& LookOf(PageMenuEntry entry) {
  for (const EntryLook& look : kEntryLooks)
    if (look.entry == entry) return look;
  return kEntryLooks[0];
}

}  // namespace

// ---- the thumbnail's menu ----

void qmk_indexview_app::Handle_drop_down_menu_clicked(WImageThumb* thumb, const webui::WMouseEvent& event) {
  check_activity();
  if (!batch || !thumb || !thumb->page || !thumb->document || !areas_->thumbs) return;
  rules::PageMenuState state;
  state.allow_move = settings_->allow_move != 0;
  state.allow_delete = settings_->allow_delete != 0;
  state.document_position = batch->GetFS().find_item_position(thumb->document);
  state.page_position = thumb->document->find_item_position(thumb->page);
  state.selected_pages = static_cast<int>(areas_->thumbs->selected_pages.size());
  page_menu_ = std::make_unique<webui::WPopupMenu>();
  page_menu_->setObjectName("qmk_page_menu");
  for (PageMenuEntry entry : rules::PageMenuEntries(state)) {
    if (entry == PageMenuEntry::separator) {
      page_menu_->addSeparator();
      continue;
    }
    const EntryLook& look = LookOf(entry);
    std::string text = qmk_loc(*app_, look.text);
    if (entry == PageMenuEntry::delete_selected) ReplacePlaceholder(text, "%d", std::to_string(state.selected_pages));
    varn_item* page = thumb->page;
    page_menu_->addItem(look.icon, text)->triggered().connect([this, entry, page](webui::WMenuItem*) {
      RunPageMenuEntry(entry, page);
    });
  }
  page_menu_->setAutoHide(true, 1000);
  page_menu_->popup(event);
}

// The entry runs on the page it was opened for, found again on the strip (the thumbnail may
// have been rebuilt since).
void qmk_indexview_app::RunPageMenuEntry(PageMenuEntry entry, varn_item* page) {
  check_activity();
  if (!batch || !areas_->thumbs || !batch->GetFS().find_item_parent(page, 0)) return;
  const auto found = areas_->thumbs->ui_thumb.find(page);
  WImageThumb* thumb = found == areas_->thumbs->ui_thumb.end() ? nullptr : found->second;
  switch (entry) {
    case PageMenuEntry::join_previous:
      return JoinWithPreviousDocument(page);
    case PageMenuEntry::move_before:
      return MoveSelectedPages(page, false);
    case PageMenuEntry::move_after:
      return MoveSelectedPages(page, true);
    case PageMenuEntry::split:
      return SplitAtPage(page);
    case PageMenuEntry::delete_page:
      return DeletePages({page});
    case PageMenuEntry::delete_selected:
      return DeletePages(areas_->thumbs->selected_pages);
    case PageMenuEntry::delete_document:
      return DeleteDocumentOf(page);
    case PageMenuEntry::ignore:
      return ToggleIgnore(page);
    case PageMenuEntry::rotate_90:
      return ChangePageImage(page, thumb, "UserPageRotate90", 90.0);
    case PageMenuEntry::rotate_270:
      return ChangePageImage(page, thumb, "UserPageRotate270", 270.0);
    case PageMenuEntry::rotate_180:
      return ChangePageImage(page, thumb, "UserPageRotate180", 180.0);
    case PageMenuEntry::deskew:
      return ChangePageImage(page, thumb, "UserPageDeskew", 0.0);
    case PageMenuEntry::separator:
      return;
  }
}

void qmk_indexview_app::LogPageActivity(const std::string& activity, varn_item* document) {
  qmv_user::log_user_activity(app_->client(), app_->user().id(), activity, "", 6,
                              document ? document->get_guid() : batch->GetGuid(), document ? "document" : "batch", 0.0);
}

std::unique_ptr<varn_progress_dialog> qmk_indexview_app::TreeProgress(const std::string& text) {
  return app_->CreateProgressDialog(qmk_loc(*app_, "Progreso"), qmk_loc(*app_, text), 0, 0, false);
}

void qmk_indexview_app::OpenLater(varn_item* document) {
  next_document = document;
  timer_next_document->start();
}

// The strip and the table list the tree again after it changed.
void qmk_indexview_app::RefillStripAndTable(bool clear_selection) {
  if (clear_selection) areas_->thumbs->selected_pages.clear();
  areas_->thumbs->PopulateView();
  if (areas_->table_view) areas_->table_view->PopulateBatch();
}

void qmk_indexview_app::JoinWithPreviousDocument(varn_item* page) {
  varn_fs& tree = batch->GetFS();
  varn_item* document = tree.find_item_parent(page, 0);
  const int position = tree.find_item_position(document);
  if (position <= 0) return;
  varn_item* previous = tree.get_item(position - 1);
  bool moved = true;
  while (moved && document->get_item_count() > 0) moved = tree.move_item_to(document->get_item(0), previous, -1, 1);
  if (!moved) ReportFailure(qmk_loc(*app_, "Unir documento con documento anterior"));
  LogPageActivity("DocJoin", previous);
  RefillStripAndTable(true);
  if (previous->visible) OpenLater(previous);
  UpdateStatusText();
}

// The selected pages go, in their order, to this page's place (before it) or the next one.
void qmk_indexview_app::MoveSelectedPages(varn_item* page, bool after) {
  std::vector<varn_item*> selected = areas_->thumbs->selected_pages;
  if (selected.empty()) return;
  varn_fs& tree = batch->GetFS();
  ProgressScope scope(*app_, nullptr, TreeProgress("Moviendo páginas, espere por favor"), 1);
  canvas->SetPage(page, batch.get());
  if (!after) form->SetPage(page, 1, 0);
  varn_item* target = tree.find_item_parent(page, 0);
  int position = target->find_item_position(page) + (after ? 1 : 0);
  if (scope.dialog()) scope.dialog()->SetText(qmk_loc(*app_, "Moviendo páginas, espere por favor"));
  bool refused = false;
  for (varn_item* moving : selected) {
    if (moving == page || !tree.find_item_parent(moving, 0)) continue;
    if (!tree.move_item_to(moving, target, position, 0)) {
      refused = true;
      continue;
    }
    target = tree.find_item_parent(page, 0);
    // The next page follows the one just moved, so the selection keeps its order.
    position = target->find_item_position(moving) + 1;
  }
  if (refused)
    ReportFailure(qmk_loc(
        *app_, after ? "Mover páginas seleccionadas despues de esta" : "Mover páginas seleccionadas antes que esta"));
  LogPageActivity(after ? "UserMovePagesAfter" : "UserMovePagesBefore", target);
  RefillStripAndTable(true);
  OpenLater(target);
  UpdateStatusText();
}

void qmk_indexview_app::SplitAtPage(varn_item* page) {
  varn_fs& tree = batch->GetFS();
  ProgressScope scope(*app_, nullptr, TreeProgress("Dividiendo documento, espere por favor"), 1);
  canvas->SetPage(nullptr, nullptr);
  varn_item* old_document = tree.find_item_parent(page, 0);
  if (scope.dialog()) scope.dialog()->SetText(qmk_loc(*app_, "Dividiendo documento, espere por favor"));
  if (!batch->SplitDocument(page, 1)) ReportFailure(qmk_loc(*app_, "Dividir como nuevo documento"));
  timer_next_document->stop();
  varn_item* new_document = tree.find_item_parent(page, 0);
  next_document = new_document;
  if (new_document != old_document) {
    LogPageActivity("UserSplitDoc", old_document);
    LogPageActivity("UserSplitNewDoc", new_document);
  }
  RefillStripAndTable(true);
  timer_next_document->start();
  UpdateStatusText();
}

// The document to open once the page is gone: its own, or the previous one when it was its
// only page (none before the first).
varn_item* qmk_indexview_app::DocumentAfterRemoving(varn_item* page) const {
  varn_fs& tree = batch->GetFS();
  varn_item* document = tree.find_item_parent(page, 0);
  const int position = tree.find_item_position(document);
  const int open = rules::DocumentAfterPageRemoval(position, document->get_item_count());
  return open < 0 ? nullptr : tree.get_item(open);
}

void qmk_indexview_app::DeletePages(const std::vector<varn_item*>& pages) {
  const std::vector<varn_item*> deleting = pages;  // the selection list may change meanwhile
  {
    ProgressScope scope(*app_, nullptr, TreeProgress("Borrando, espere por favor"), 1);
    canvas->SetPage(nullptr, nullptr);
    canvas->UpdateView();
    varn_item* open = nullptr;
    bool refused = false;
    for (varn_item* page : deleting) {
      varn_item* document = batch->GetFS().find_item_parent(page, 0);
      if (!document) continue;
      if (scope.dialog())
        scope.dialog()->SetText(qmk_loc(
            *app_, deleting.size() > 1 ? "Eliminando páginas, espere por favor" : "Borrando, espere por favor"));
      open = DocumentAfterRemoving(page);
      LogPageActivity("UserDeletePage", document);
      LogPageActivity("UserDeletePage", nullptr);
      if (!batch->DeletePage(page, 1)) refused = true;
    }
    if (refused) ReportFailure(qmk_loc(*app_, "Borrar esta página"));
    AfterPagesRemoved(open);
  }
  Activation();
}

void qmk_indexview_app::DeleteDocumentOf(varn_item* page) {
  varn_fs& tree = batch->GetFS();
  varn_item* document = tree.find_item_parent(page, 0);
  {
    ProgressScope scope(*app_, nullptr, TreeProgress("Borrando, espere por favor"), 1);
    canvas->SetPage(nullptr, nullptr);
    const int open = rules::DocumentAfterDocumentRemoval(tree.find_item_position(document));
    varn_item* open_document = open < 0 ? nullptr : tree.get_item(open);
    LogPageActivity("UserDeleteDoc", document);
    LogPageActivity("UserDeleteDoc", nullptr);
    if (scope.dialog()) scope.dialog()->SetText(qmk_loc(*app_, "Borrando, espere por favor"));
    bool refused = false;
    for (int p = document->get_item_count() - 1; p >= 0; --p) {
      varn_item* deleting = document->get_item(p);
      const auto thumb = areas_->thumbs->ui_thumb.find(deleting);
      if (!batch->DeletePage(deleting, 1)) {
        refused = true;
        break;
      }
      if (thumb != areas_->thumbs->ui_thumb.end() && thumb->second) thumb->second->set_as_deleted();
    }
    if (refused) ReportFailure(qmk_loc(*app_, "Borrar este documento completo"));
    AfterPagesRemoved(open_document);
  }
  Activation();
}

void qmk_indexview_app::ToggleIgnore(varn_item* page) {
  {
    ProgressScope scope(*app_, nullptr, TreeProgress("Ignorando, espere por favor"), 1);
    canvas->SetPage(nullptr, nullptr);
    canvas->UpdateView();
    varn_item* open = DocumentAfterRemoving(page);
    varn_item* document = batch->GetFS().find_item_parent(page, 0);
    LogPageActivity("UserIgnorePage", document);
    LogPageActivity("UserIgnorePage", nullptr);
    if (scope.dialog()) scope.dialog()->SetText(qmk_loc(*app_, "Ignorando, espere por favor"));
    if (!batch->ToggleIgnorePage(page)) ReportFailure(qmk_loc(*app_, "Marcar para ignorar/no ignorar"));
    AfterPagesRemoved(open);
  }
  Activation();
}

// The strip's window and paging list, the table, then the document to open (or an empty form).
void qmk_indexview_app::AfterPagesRemoved(varn_item* open) {
  areas_->thumbs->PopulateItems(areas_->thumbs->first_shown);
  areas_->thumbs->UpdateRangeBox(-1);
  if (areas_->table_view) areas_->table_view->PopulateBatch();
  if (open && batch->GetFS().find_item_position(open) >= 0)
    OpenLater(open);
  else
    form->SetPage(nullptr, 1, 0);
  UpdateStatusText();
}

// Rotates the page by `angle` degrees clockwise, or straightens it with angle 0, and shows it
// again at once with its new thumbnail.
void qmk_indexview_app::ChangePageImage(varn_item* page, WImageThumb* thumb, const std::string& activity,
                                        double angle) {
  const bool deskew = angle == 0.0;
  ProgressScope scope(
      *app_, nullptr,
      NewProgressDialog(deskew ? "Enderezando imagen, espere por favor" : "Rotando imagen, espere por favor"), 1);
  canvas->SetPage(nullptr, nullptr);
  // A straight page is left alone: the straightening turns nothing then, which is no failure.
  if (deskew)
    batch->DeSkewPage(page, 0, 0);
  else if (!batch->RotatePage(page, angle, 0, 1))
    ReportFailure(qmk_loc(*app_, "Rotar"));
  canvas->SetPage(page, batch.get());
  if (thumb) areas_->thumbs->UpdateThumbnailImage(thumb);
  LogPageActivity(activity, batch->GetFS().find_item_parent(page, 0));
}

// ---- the canvas's right-click menu ----

void qmk_indexview_app::handle_viewer_OnRightMenuPopup(webui::WPopupMenu* menu) {
  if (!menu) return;
  struct Item {
    const char* text;
    const char* icon;
    void (qmk_indexview_app::*slot)();
  };
  static const Item kDocuments[] = {
      {"Documento anterior", "qmv/icons_o/16x16/media_rewind.png", &qmk_indexview_app::Handle_PrevDocument},
      {"Documento siguiente", "qmv/icons_o/16x16/media_fast_forward.png", &qmk_indexview_app::Handle_NextDocument},
  };
  static const Item kPages[] = {
      {"Primera página", "qmv/icons_o/16x16/page_first.png", &qmk_indexview_app::Handle_PageFirst},
      {"Página anterior", "qmv/icons_o/16x16/page_prev.png", &qmk_indexview_app::Handle_PagePrev},
      {"Página siguiente", "qmv/icons_o/16x16/page_next.png", &qmk_indexview_app::Handle_PageNext},
      {"Última página", "qmv/icons_o/16x16/page_last.png", &qmk_indexview_app::Handle_PageLast},
  };
  const auto add = [this, menu](const Item& item) {
    const auto slot = item.slot;
    menu->addItem(item.icon, qmk_loc(*app_, item.text))->triggered().connect([this, slot](webui::WMenuItem*) {
      (this->*slot)();
    });
  };
  menu->addSeparator();
  menu->setAutoHide(true, 1000);
  for (const Item& item : kDocuments) add(item);
  menu->addSeparator();
  for (const Item& item : kPages) add(item);
}
