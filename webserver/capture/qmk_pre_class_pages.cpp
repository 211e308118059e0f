// The work toolbar of the classification screen: the selection buttons and the page actions
// on the selected pages (each asked for, shown in a progress dialog page by page, the long
// ones cancellable after the current page), and the page menu of a thumbnail.

#include "qmk_pre_class.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>
#include <webserver/verify/qmk_indexview_widgets.h>
#include <webserver/verify/varn_batch_docs_thumb_big.h>

#include <webserver/verify/qmk_dlg_viewnotes.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_notes.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <webui/WMenuItem.h>
#include <webui/WMessageBox.h>
#include <webui/WMouseEvent.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WToolBar.h>

#include <algorithm>

namespace {

// Works on its own copy of the text and fills {1} before {2}: "(Borrando elemento {1}/{2})" with 2
// and 5 becomes "(Borrando elemento 2/5)".
std::string Numbered(std::string text, int number, int count) {
  ReplacePlaceholder(text, "{1}", std::to_string(number));
  ReplacePlaceholder(text, "{2}", std::to_string(count));
  return text;
}

}  // namespace

// Three buttons share ChangeSelection and differ only in the strip method they hand it. The button
// that selects everything stays out of selection_buttons_, while the two that act on an existing
// selection join the page actions there.
void qmk_pre_class::AddSelectionToolbar2(webui::WToolBar* toolbar) {
  AddButton(toolbar, "", "Seleccionar todas las imágenes", "qmv/icons/16x16/selection.png", "qmk_select_all")
      ->clicked()
      .connect([this] { ChangeSelection(&varn_batch_docs_thumb_big::SelectAll); });
  webui::WPushButton* none =
      AddButton(toolbar, "", "Quitar selección", "qmv/icons/16x16/selection_delete.png", "qmk_select_none");
  none->clicked().connect([this] { ChangeSelection(&varn_batch_docs_thumb_big::DeSelectAll); });
  webui::WPushButton* invert =
      AddButton(toolbar, "", "Invertir selección", "qmv/icons/16x16/selection_replace.png", "qmk_select_invert");
  invert->clicked().connect([this] { ChangeSelection(&varn_batch_docs_thumb_big::ToggleSelection); });
  selection_buttons_.push_back(none);
  selection_buttons_.push_back(invert);
}

// Takes the strip's method as a member pointer, so the check for a missing strip and the status
// refresh stand in one place. Without a strip a click does nothing.
void qmk_pre_class::ChangeSelection(void (varn_batch_docs_thumb_big::*change)()) {
  if (!strip_) return;
  (strip_.get()->*change)();
  UpdateStatusText();
}

// Builds the buttons from a table: the order of the rows is the order on the toolbar, and a new
// action needs one row with a handler that takes no arguments.
void qmk_pre_class::AddActionsToolbar2(webui::WToolBar* toolbar) {
  struct Action {
    const char* tooltip;
    const char* icon;
    const char* name;
    void (qmk_pre_class::*slot)();
  };
  const Action actions[] = {
      {"Dividir documentos en la selección", "qmv/icons/16x16/document_split.png", "qmk_page_split",
       &qmk_pre_class::handle_split_selection},
      {"Eliminar elementos seleccionados", "qmv/icons/16x16/delete2.png", "qmk_page_delete",
       &qmk_pre_class::handle_delete_selection},
      {"Marcar para ignorar/no ignorar", "qmv/icons_o/16x16/eye_ignore.png", "qmk_page_ignore",
       &qmk_pre_class::handle_ignore_selection},
      {"Borrar elementos ignorados", "qmv/icons_o/16x16/delete.png", "qmk_page_delete_ignored",
       &qmk_pre_class::handle_deleteignore_selection},
      {nullptr, nullptr, nullptr, nullptr},
      {"Rotar selección 90. grados a la izquierda", "qmv/icons/16x16/rotate_90_left.png", "qmk_page_rotate_left",
       &qmk_pre_class::handle_rotate_selection_left},
      {"Rotar selección 90. grados a la derecha", "qmv/icons/16x16/rotate_90_right.png", "qmk_page_rotate_right",
       &qmk_pre_class::handle_rotate_selection_right},
      {"Rotate selection 180. deg", "qmv/icons/16x16/up_down.png", "qmk_page_rotate_180",
       &qmk_pre_class::handle_rotate_selection_180},
      {"Enderezar imagenes seleccionadas", "qmv/icons/16x16/magic-wand.png", "qmk_page_deskew",
       &qmk_pre_class::handle_auto_deskew_selection},
      {"Quitar border a las imágenes seleccionadas", "qmv/icons/16x16/cut.png", "qmk_page_crop",
       &qmk_pre_class::handle_auto_crop_selection},
  };
  for (const Action& action : actions) {
    // The row of null pointers marks a separator; the test has to come before AddButton, which
    // would otherwise get null texts.
    if (!action.tooltip) {
      AddSeparator(toolbar);
      continue;
    }
    webui::WPushButton* button = AddButton(toolbar, "", action.tooltip, action.icon, action.name);
    // Copied by value into the lambda: the table is a local array and no longer exists when a
    // click arrives.
    const auto slot = action.slot;
    button->clicked().connect([this, slot] { (this->*slot)(); });
    // Each page action is entered in the list of selection buttons, separators are not.
    selection_buttons_.push_back(button);
  }
}

// Puts the count into both placeholders, so a question can use {1} alone. An answer other than Yes
// counts as a refusal, and callers return before they have touched the canvas or the batch.
bool qmk_pre_class::Confirm(const std::string& text, const std::string& caption, int count) {
  return webui::WMessageBox::show(Loc(caption), Numbered(Loc(text), count, count),
                                  webui::StandardButton::Yes | webui::StandardButton::Cancel) ==
         webui::StandardButton::Yes;
}

// The common frame: each page of `pages` with its line in the progress dialog; with
// `cancellable`, a cancel ends the loop after the current page.
void qmk_pre_class::RunOnPages(const std::vector<varn_item*>& pages, const std::string& start_text,
                               const std::string& line, bool cancellable, const std::function<void(varn_item*)>& work) {
  // The caller passes start_text already translated, but line as a translation key that is
  // translated and numbered anew for each page. The work runs before this function returns, so the
  // callers' lambdas may capture by reference.
  const int count = static_cast<int>(pages.size());
  // The dialog belongs to this scope and goes with it, also when the work throws.
  const qmk_progress_scope dialog(*app_, Loc("Progreso"), start_text, count, cancellable);
  // Cleared before each run: a cancel left from an earlier one would otherwise stop a cancellable
  // run after its first page.
  cancel_flag_ = 0;
  if (cancellable) dialog->canceled().connect([this] { cancel_flag_ = 1; });
  for (int i = 0; i < count; ++i) {
    dialog->SetText(Numbered(Loc(line), i + 1, count));
    // The position counts the finished pages, so it trails the text by one: for the first of 4
    // pages the line says 1/4 and the position is 0.
    dialog->SetPos(i, count);
    work(pages[i]);
    // Tested after the work, so a page is never left half done and at least one page is processed.
    // Pages changed before the cancel stay changed.
    if (cancellable && cancel_flag_) break;
  }
}

// Deletes in the batch first and then marks the thumbnail, which stays in the strip. The progress
// frame, the titles and the status text are left to the caller, because this runs once per page.
void qmk_pre_class::DeleteOnePage(varn_item* page) {
  batch_->DeletePage(page, 1);
  // Looked up with find because a page can be without a thumbnail; indexing the map would add an
  // empty entry for it.
  auto thumb = strip_->ui_thumb.find(page);
  if (thumb != strip_->ui_thumb.end() && thumb->second) thumb->second->set_as_deleted();
}

// Closes the strip-wide actions that keep the thumbnails in place, ignoring included. The status
// text comes after DeSelectAll so that it is made from the emptied selection.
void qmk_pre_class::AfterDeletion() {
  strip_->UpdateTitles();
  strip_->DeSelectAll();
  UpdateStatusText();
  Activation();
}

void qmk_pre_class::handle_delete_selection() {
  if (!strip_ || strip_->selected_pages.empty()) return;
  // A copy in reverse order, the page selected last coming first. The loop therefore does not
  // depend on the strip's own list while the pages are being deleted.
  std::vector<varn_item*> pages(strip_->selected_pages.rbegin(), strip_->selected_pages.rend());
  if (!Confirm("¿Desea eliminar '{1}' elementos?", "Borrar elementos", static_cast<int>(pages.size()))) return;
  // The canvas lets go of its page before the loop, since that page may be among those deleted. It
  // happens after the question, so a refusal leaves the shown page alone.
  if (canvas_) canvas_->SetPage(nullptr, nullptr);
  RunOnPages(pages, Loc("Borrando elementos...."), "(Borrando elemento {1}/{2})", false,
             [this](varn_item* page) { DeleteOnePage(page); });
  AfterDeletion();
}

// The candidates are the pages of the whole strip, not just the selected ones, and the flag is
// tested inside the loop. The progress therefore counts every page: with 20 thumbnails and 2
// flagged pages it runs to 20/20 and deletes 2.
void qmk_pre_class::handle_deleteignore_selection() {
  if (!strip_ || strip_->selected_pages.empty()) return;
  if (!Confirm("¿Está seguro?", "Acción", 0)) return;
  std::vector<varn_item*> pages;
  // Walks the strip from its last thumbnail to its first and leaves out thumbnails without a page,
  // so the work function below never gets null.
  for (auto thumb = strip_->thumbs.rbegin(); thumb != strip_->thumbs.rend(); ++thumb)
    if ((*thumb)->page) pages.push_back((*thumb)->page);
  if (canvas_) canvas_->SetPage(nullptr, nullptr);
  RunOnPages(pages, Loc("Borrando elementos...."), "(Borrando elemento {1}/{2})", false, [this](varn_item* page) {
    // Pages in state 1 are passed over, as in handle_ignore_selection, and only a flag value of
    // exactly "1" leads to a deletion.
    if (page->get_state() != 1 && page->get_FieldValue("sysval_flagged", "") == "1") DeleteOnePage(page);
  });
  AfterDeletion();
}

// Starts without a question, unlike the deletions. Each selected page is toggled by itself
// according to its own state, not set to one common value, and the selection is cleared at the
// end.
void qmk_pre_class::handle_ignore_selection() {
  if (!strip_ || strip_->selected_pages.empty()) return;
  std::vector<varn_item*> pages(strip_->selected_pages.rbegin(), strip_->selected_pages.rend());
  RunOnPages(pages, Loc("Ignorando elementos...."), "(Ignorando elemento {1}/{2})", false, [this](varn_item* page) {
    if (page->get_state() != 1) batch_->ToggleIgnorePage(page);
  });
  AfterDeletion();
}

// The page's image changed: the canvas and the thumbnail show it again.
void qmk_pre_class::ChangeImages(const std::string& question, const std::string& caption, const std::string& start,
                                 const std::string& line, const std::function<void(varn_item*)>& change) {
  if (!strip_ || strip_->selected_pages.empty()) return;
  // Copied before the question is asked, so the number shown there and the pages then processed
  // come from the same list.
  const std::vector<varn_item*> pages = strip_->selected_pages;
  if (!Confirm(question, caption, static_cast<int>(pages.size()))) return;
  // Without a start text the dialog opens with the line of the first page: rotating 3 pages starts
  // as "(Rotando elemento 1/3)". The true makes these runs the cancellable ones.
  RunOnPages(pages, start.empty() ? Numbered(Loc(line), 1, static_cast<int>(pages.size())) : Loc(start), line, true,
             [this, &change](varn_item* page) {
               // Emptied before each page, not once before the loop, because the previous round
               // has put its own page on the canvas.
               if (canvas_) canvas_->SetPage(nullptr, nullptr);
               change(page);
               // Set again after the change so that the canvas takes up the new image. At the end,
               // or after a cancel, it shows the page processed last, whichever page was open
               // before.
               if (canvas_) canvas_->SetPage(page, batch_.get());
               auto thumb = strip_->ui_thumb.find(page);
               if (thumb != strip_->ui_thumb.end() && thumb->second) strip_->UpdateThumbnailImage(thumb->second);
             });
}

// Leaves the start text empty, so ChangeImages makes it from the line of the first page. The
// selection stays, and a second rotation can follow on the same pages.
void qmk_pre_class::rotate_selection(double angle) {
  ChangeImages("¿Desea rotar '{1}' elementos?", "Rotar elementos", "", "(Rotando elemento {1}/{2})",
               [this, angle](varn_item* page) { batch_->RotatePage(page, angle, 0, 1); });
}

// Angles count clockwise, so a quarter turn to the left is passed as 270. The entries of the page
// menu use the same three values.
void qmk_pre_class::handle_rotate_selection_left() { rotate_selection(270); }
void qmk_pre_class::handle_rotate_selection_right() { rotate_selection(90); }
void qmk_pre_class::handle_rotate_selection_180() { rotate_selection(180); }

// Goes through ChangeImages and so brings the question, the cancel and the refresh of canvas and
// thumbnail with it; only the call on the batch is its own.
void qmk_pre_class::handle_auto_crop_selection() {
  ChangeImages("¿Desea eliminar los bordes a '{1}' elementos?", "Atención", "Recortando elementos",
               "(Recortando elemento {1}/{2})", [this](varn_item* page) { batch_->CropPage(page, 0); });
}

void qmk_pre_class::handle_auto_deskew_selection() {
  ChangeImages("¿Desea enderezar '{1}' elemento(s)?", "Enderezar elementos", "Enderezando",
               "(Enderezando elemento {1}/{2})", [this](varn_item* page) { batch_->DeSkewPage(page, 0, 0); });
}

// Changes which document the pages belong to and not their images, so it rebuilds the strip
// instead of refreshing thumbnails. The run cannot be cancelled.
void qmk_pre_class::handle_split_selection() {
  if (!strip_ || strip_->selected_pages.empty()) return;
  const std::vector<varn_item*> pages = strip_->selected_pages;
  if (!Confirm("¿Desea dividir '{1}' elemento(s)?", "Dividir elementos", static_cast<int>(pages.size()))) return;
  if (canvas_) canvas_->SetPage(nullptr, nullptr);
  RunOnPages(pages, Loc("Dividiendo elementos"), "(Dividiendo elemento {1}/{2})", false,
             [this](varn_item* page) { batch_->SplitDocument(page, 1); });
  // A strip built again starts without a selection: pages shown selected that its list does
  // not hold would take no action.
  strip_->DeSelectAll();
  // The thumbnails carry the captions and menus of the documents they were built for, so they are
  // built again from the changed batch.
  strip_->PopulateView();
  UpdateStatusText();
}

// One page's change in a progress dialog without cancel.
void qmk_pre_class::RunOnPage(const std::string& text, const std::function<void()>& work) {
  // Declared first so that the dialog is up while the canvas is emptied and the work runs. The
  // canvas stays empty afterwards; a caller whose page lives on sets it again, as SplitAtPage
  // does.
  const qmk_progress_scope progress(*app_, Loc("Progreso"), Loc(text), 1);
  if (canvas_) canvas_->SetPage(nullptr, nullptr);
  work();
}

// Moves the items of the page's document into the one before it, so the document at position 3
// empties into the one at position 2. The loop takes item 0 until the count is zero and relies on
// each move taking that item out of the document.
void qmk_pre_class::JoinWithPrevious(varn_item* page) {
  varn_fs& tree = batch_->GetFS();
  varn_item* document = tree.find_item_parent(page, 0);
  const int position = document ? tree.find_item_position(document) : -1;
  // The first document, at position 0, has no predecessor. The menu tests this too, but the tree
  // is asked again here because the entry is chosen later than the menu was built.
  varn_item* previous = position > 0 ? tree.get_item(position - 1) : nullptr;
  if (!previous) return;
  while (document->get_item_count() > 0) tree.move_item_to(document->get_item(0), previous, -1, 1);
  strip_->DeSelectAll();
  strip_->PopulateView();
  UpdateStatusText();
}

// Moves the selected pages, from whatever document they are in, next to the target inside the
// target's document. It does nothing without a selection, or when the target has no parent
// document.
void qmk_pre_class::MoveSelectionTo(varn_item* target, bool after) {
  if (strip_->selected_pages.empty()) return;
  varn_fs& tree = batch_->GetFS();
  varn_item* destination = tree.find_item_parent(target, 0);
  if (!destination) return;
  const std::vector<varn_item*> pages = strip_->selected_pages;
  RunOnPage("Moviendo páginas, espere por favor", [&] {
    for (varn_item* page : pages) {
      // The target may be selected itself; it is the reference point of the move and stays where
      // it is.
      if (page == target) continue;
      // Asked again for each page because the previous move may have shifted the target. With the
      // target at 2 and pages A and B coming from another document to stand before it, A goes to
      // 2, the target shifts to 3 and B goes to 3.
      const int position = destination->find_item_position(target);
      tree.move_item_to(page, destination, after ? position + 1 : position, 0);
    }
  });
  strip_->DeSelectAll();
  strip_->PopulateView();
  UpdateStatusText();
}

// Every thumbnail follows the new document: its captions, its menu and the document its
// menu acts on, so the strip is built again.
void qmk_pre_class::SplitAtPage(varn_item* page) {
  RunOnPage("Dividiendo documento, espere por favor", [&] { batch_->SplitDocument(page, 1); });
  // RunOnPage has emptied the canvas; the page still exists after the split and is shown again.
  if (canvas_) canvas_->SetPage(page, batch_.get());
  strip_->DeSelectAll();
  strip_->PopulateView();
  UpdateStatusText();
}

// The document the page is in when the entry is chosen.
void qmk_pre_class::DeleteDocumentPages(varn_item* page) {
  varn_item* document = batch_->GetFS().find_item_parent(page, 0);
  if (!document) return;
  RunOnPage("Borrando, espere por favor", [&] {
    // Runs from the last index down so that the indexes still to come stay valid even if a
    // deletion takes the item out of the document. With 3 pages the order is 2, 1, 0; an empty
    // document starts at -1 and skips the loop.
    for (int i = document->get_item_count() - 1; i >= 0; --i) DeleteOnePage(document->get_item(i));
  });
  strip_->UpdateTitles();
  UpdateStatusText();
  Activation();
}

// The counterpart of ChangeImages for the page menu: one page, no question and no cancel. The
// canvas is emptied before the change and set afterwards so that it takes up the new image.
void qmk_pre_class::ChangeOneImage(varn_item* page, const std::string& text, const std::function<void()>& change) {
  const qmk_progress_scope progress(*app_, Loc("Progreso"), Loc(text), 1);
  if (canvas_) canvas_->SetPage(nullptr, nullptr);
  change();
  if (canvas_) canvas_->SetPage(page, batch_.get());
  auto thumb = strip_->ui_thumb.find(page);
  if (thumb != strip_->ui_thumb.end() && thumb->second) strip_->UpdateThumbnailImage(thumb->second);
}

void qmk_pre_class::Handle_drop_down_menu_clicked(WImageThumb* thumb, const webui::WMouseEvent& event) {
  // With the batch and the strip checked here, the handlers behind the entries use both directly.
  if (!thumb || !thumb->page || !batch_ || !strip_) return;
  // The entries capture the page and not the thumbnail, because several of them build the strip
  // again.
  varn_item* page = thumb->page;
  // The tree decides, not the thumbnail: a thumbnail's document is the one it was built with.
  varn_item* document = batch_->GetFS().find_item_parent(page, 0);
  // Held in a member so that the menu outlives this call; assigning the new one destroys the
  // previous menu.
  page_menu_ = std::make_unique<webui::WPopupMenu>();
  page_menu_->setObjectName("qmk_page_menu");
  // Translates the text, so callers pass the key. The action is copied into the item's handler and
  // may therefore hold only values that outlive this function, such as the page pointer.
  auto add = [this](const char* icon, const char* text, const char* name, std::function<void()> action) {
    webui::WMenuItem* item = page_menu_->addItem(icon, Loc(text));
    item->setObjectName(name);
    item->triggered().connect([action](webui::WMenuItem*) { action(); });
  };
  std::string allow;
  qmk_job::get_param(app_->client(), batch_->GetJob()->GetGuid(), "input_allow_add_to_batches", allow, "1", 0);
  // Joining and moving are offered only when the job's parameter reads exactly "1"; another value
  // leaves out the whole block with its separator.
  if (allow == "1") {
    if (document && batch_->GetFS().find_item_position(document) > 0)
      add("qmv/icons_o/16x16/arrow_left.png", "Unir documento con documento anterior", "qmk_menu_join",
          [this, page] { JoinWithPrevious(page); });
    add("qmv/icons/16x16/arrow_left_blue.png", "Mover páginas seleccionadas antes que esta", "qmk_menu_move_before",
        [this, page] { MoveSelectionTo(page, false); });
    add("qmv/icons/16x16/arrow_right_blue.png", "Mover páginas seleccionadas despues de esta", "qmk_menu_move_after",
        [this, page] { MoveSelectionTo(page, true); });
    page_menu_->addSeparator();
  }
  // A page at position 0 already starts its document, so there is nothing to split off before it.
  if (document && document->find_item_position(page) > 0)
    add("qmv/icons/16x16/document_split.png", "Dividir como nuevo documento", "qmk_menu_split",
        [this, page] { SplitAtPage(page); });
  // Deletes at once, without a question. The title, status and activation steps match
  // AfterDeletion, but the selection is kept.
  add("qmv/icons/16x16/delete2.png", "Borrar esta página", "qmk_menu_delete_page", [this, page] {
    RunOnPage("Borrando, espere por favor", [&] { DeleteOnePage(page); });
    strip_->UpdateTitles();
    UpdateStatusText();
    Activation();
  });
  if (document)
    add("qmv/icons/16x16/delete2.png", "Borrar todas las páginas de este documento", "qmk_menu_delete_document",
        [this, page] { DeleteDocumentPages(page); });
  add("qmv/icons_o/16x16/eye_ignore.png", "Marcar para ignorar/no ignorar", "qmk_menu_ignore", [this, page] {
    RunOnPage("Ignorando, espere por favor", [&] { batch_->ToggleIgnorePage(page); });
    strip_->UpdateTitles();
    Activation();
  });
  page_menu_->addSeparator();
  const std::pair<const char*, double> rotations[] = {
      {"Rotar 90. grados a la derecha", 90}, {"Rotar 90. a la izquierda", 270}, {"Rotar 180 grados", 180}};
  // Parallel to rotations: icon i belongs to angle i, so both lists must keep the same order and
  // length.
  const char* icons[] = {"qmv/icons/16x16/rotate_90_right.png", "qmv/icons/16x16/rotate_90_left.png",
                         "qmv/icons/16x16/up_down.png"};
  for (int i = 0; i < 3; ++i) {
    const double angle = rotations[i].second;
    // The object name carries the angle, such as qmk_menu_rotate_270. The temporary string behind
    // c_str() lives until the call to add ends, which is long enough because add uses the name
    // only during the call.
    add(icons[i], rotations[i].first, ("qmk_menu_rotate_" + std::to_string(static_cast<int>(angle))).c_str(),
        [this, page, angle] {
          ChangeOneImage(page, "Rotando imagen, espere por favor", [&] { batch_->RotatePage(page, angle, 0, 1); });
        });
  }
  add("qmv/icons/16x16/magic-wand.png", "Enderezar imagen", "qmk_menu_deskew", [this, page] {
    ChangeOneImage(page, "Enderezando imagen, espere por favor", [&] { batch_->DeSkewPage(page, 0, 0); });
  });
  add("qmv/icons/16x16/cut.png", "Recortar bordes", "qmk_menu_crop", [this, page] {
    ChangeOneImage(page, "Recortando bordes, espere por favor", [&] { batch_->CropPage(page, 0); });
  });
  if (document) {
    page_menu_->addSeparator();
    // Counted once while the menu is built, so the number in the entry is that of the moment of
    // opening.
    const int notes = qmk_notes::get_notes_count(app_->client(), "qmv_notes_document", document->get_guid());
    std::string count = Loc("%d notas");
    // Filled after the translation, since the key contains the mark: 3 notes give "Notas del
    // documento (3 notas)".
    ReplacePlaceholder(count, "%d", std::to_string(notes));
    const std::string text = Loc("Notas del documento") + " (" + count + ")";
    // Added directly and not through add, which would look up the finished text, number included,
    // as a translation key.
    webui::WMenuItem* item = page_menu_->addItem("qmv/icons_o/16x16/note_text.png", text);
    item->setObjectName("qmk_menu_notes");
    item->triggered().connect([this, document](webui::WMenuItem*) {
      qmk_dlg_viewnotes dialog(Loc("Notas del documento"));
      dialog.batch = batch_.get();
      dialog.ShowDialog("qmv_notes_document", document->get_guid(), 1);
    });
  }
  page_menu_->popup(event);
}
