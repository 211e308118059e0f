// The page thumbnail's menu, held by `qmk_indexview_page_menu` (the screen's side of it is
// `PageMenuScreen`), and the canvas right-click menu's document and page walking.

#include "qmk_indexview_app.h"

#include "qmk_indexview_areas.h"
#include "qmk_indexview_page_menu.h"
#include "qmk_indexview_settings.h"
#include "varn_inputform.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <webui/WMenuItem.h>
#include <webui/WPopupMenu.h>
#include <webui/WTimer.h>

// What the page menu asks of the screen.
class qmk_indexview_app::PageMenuScreen : public qmk_indexview_page_menu::Screen {
 public:
  // Keeps a reference to the workspace and owns nothing of it, so the workspace has to outlive the
  // menu.
  explicit PageMenuScreen(qmk_indexview_app& screen) : screen_(screen) {}

  qmk_app& app() override { return *screen_.app_; }
  // The accessors look their object up at each call and lend a plain pointer. The menu thus sees
  // the batch and form of the moment, and has to expect null when there is none.
  C_Varnex_Batch* batch() override { return screen_.batch.get(); }
  qmk_imagew_canvas* canvas() override { return screen_.canvas; }
  varn_inputform* form() override { return screen_.form.get(); }
  varn_batch_docs_thumb_big* thumbs() override { return screen_.areas_->thumbs.get(); }
  qmk_batch_tableview* table() override { return screen_.areas_->table_view.get(); }
  void Activity() override { screen_.check_activity(); }
  void UpdateStatus() override { screen_.UpdateStatusText(); }
  void Activation() override { screen_.Activation(); }
  void ReportFailure(const std::string& what) override { screen_.ReportFailure(what); }
  // The document is stored before the timer starts, since handle_set_new_document reads it when
  // the timer fires. A second call before that replaces the first document.
  void OpenLater(varn_item* document) override {
    screen_.next_document = document;
    screen_.timer_next_document->start();
  }
  // Stops the pending opening only; next_document itself is not cleared here.
  void CancelOpenLater() override { screen_.timer_next_document->stop(); }

 private:
  qmk_indexview_app& screen_;
};

// The menu becomes the owner of its screen adapter, and the caller the owner of the menu.
std::unique_ptr<qmk_indexview_page_menu> qmk_indexview_app::MakePageMenu() {
  return std::make_unique<qmk_indexview_page_menu>(std::make_unique<PageMenuScreen>(*this));
}

// The move and delete settings are read at each opening, so a changed setting counts from the next
// menu on. Any nonzero value allows the action.
void qmk_indexview_app::Handle_drop_down_menu_clicked(WImageThumb* thumb, const webui::WMouseEvent& event) {
  check_activity();
  page_menu_->Open(thumb, event, settings_->allow_move != 0, settings_->allow_delete != 0);
}

// ---- the canvas's right-click menu ----

void qmk_indexview_app::handle_viewer_OnRightMenuPopup(webui::WPopupMenu* menu) {
  if (!menu) return;
  struct Item {
    const char* text;
    const char* icon;
    void (qmk_indexview_app::*slot)();
  };
  // The tables are built once and hold untranslated texts. qmk_loc translates them each time a
  // menu is filled, so the language is that of the current session.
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
    // The member pointer is copied out so that the handler, which runs after this method has
    // returned, does not hold on to `item`.
    const auto slot = item.slot;
    menu->addItem(item.icon, qmk_loc(*app_, item.text))->triggered().connect([this, slot](webui::WMenuItem*) {
      (this->*slot)();
    });
  };
  // The separator sets these entries apart from whatever the menu holds already.
  menu->addSeparator();
  menu->setAutoHide(true, 1000);
  for (const Item& item : kDocuments) add(item);
  menu->addSeparator();
  for (const Item& item : kPages) add(item);
}
