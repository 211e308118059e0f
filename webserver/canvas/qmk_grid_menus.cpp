/*
 * Builds the menus for a whole capture table and for its limit triggers, and holds the canvas
 * steps that these and the column menu use after closing or changing something. A button's code is
 * looked up to get two action codes: one asks the module which trigger is linked, the other sets
 * or removes the link. The table menu sends its actions with the table's id and, for page rules, a
 * number. Menus are kept in canvas->grid_menu until the next one replaces them, and views are
 * updated after a change only if the module handled it.
 */
#include "qmk_grid_menus.h"

#include "qmk_imagew_canvas.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/client/C_LinkedModule.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/xls/varn_linkmodule_action.h>
#include <webserver/session/qmk_helpers.h>
#include <webui/WMenuItem.h>
#include <webui/WMessageBox.h>
#include <webui/WPoint.h>
#include <webui/WPopupMenu.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

constexpr const char* kIcons = "qmv/icons_o/16x16/";
constexpr const char* kCheckIcon = "qmv/icons_o/16x16/check.png";

std::string Icon(const char* name) { return std::string(kIcons) + name; }

// The question of a start or end button, and the action that sets or removes its link.
struct TriggerButton {
  const char* ask;
  const char* set;
};

// The table is needed because the codes follow no single pattern: the start and stop buttons set
// with their own code, the two limit buttons with an "xgrid_set_" one. The pointer leads into a
// static map and stays valid; an unknown code gives null.
const TriggerButton* ButtonOf(const std::string& code) {
  static const std::map<std::string, TriggerButton> buttons = {
      {"xgrid_start_upper_trigger", {"xgrid_get_start_upper_trigger", "xgrid_start_upper_trigger"}},
      {"xgrid_start_left_trigger", {"xgrid_get_start_left_trigger", "xgrid_start_left_trigger"}},
      {"xgrid_stop_trigger", {"xgrid_get_stop_trigger", "xgrid_stop_trigger"}},
      {"xgrid_upperlimit_trigger", {"xgrid_get_upperlimit_trigger", "xgrid_set_upperlimit_trigger"}},
      {"xgrid_lowerlimit_trigger", {"xgrid_get_lowerlimit_trigger", "xgrid_set_lowerlimit_trigger"}},
  };
  const auto found = buttons.find(code);
  return found == buttons.end() ? nullptr : &found->second;
}

// The trigger the module has linked for the button; empty when none or unanswered.
std::string LinkedTrigger(C_LinkedModule* module, const std::string& table, const TriggerButton* button) {
  if (!button) return {};
  varn_linkmodule_action ask;
  ask.object_id = table;
  ask.code = button->ask;
  return qmk_imagew_canvas::SendAction(module, ask) ? ask.reply : std::string();
}

// An empty name removes the link, as both the removal question and the limit menu rely on.
bool SetTrigger(C_LinkedModule* module, const std::string& table, const TriggerButton& button,
                const std::string& name) {
  varn_linkmodule_action set;
  set.object_id = table;
  set.code = button.set;
  set.argument1 = name;
  return qmk_imagew_canvas::SendAction(module, set);
}

// The line triggers of the canvas's type, in the job's order.
std::vector<C_Varnex_Shared_OCR_Trigger*> LineTriggers(qmk_imagew_canvas& canvas) {
  // Keeps the triggers whose action is one of the two line kinds and whose owner is this very
  // type, so others that the job returns are dropped. Without a batch, job or type the list is
  // empty.
  std::vector<C_Varnex_Shared_OCR_Trigger*> found;
  C_Varnex_Job* job = canvas.batch ? canvas.batch->GetJob() : nullptr;
  if (!job || !canvas.doc_type) return found;
  int owned = 0;
  // The call needs the count variable, but it is not used here.
  for (C_Varnex_Shared_OCR_Trigger* trigger : job->GetTriggersVector(canvas.doc_type, nullptr, owned)) {
    const bool line = trigger->Action() == "hrefline" || trigger->Action() == "createfieldposlink";
    if (line && trigger->OwnerType() == canvas.doc_type->GetGuid()) found.push_back(trigger);
  }
  return found;
}

// A new menu that the canvas keeps until its next capture-table menu.
webui::WPopupMenu* NewGridMenu(qmk_imagew_canvas& canvas) {
  // The old menu is hidden before the assignment destroys it. The returned pointer is good only
  // until the next call, as the canvas owns the menu.
  if (canvas.grid_menu) canvas.grid_menu->hide();
  canvas.grid_menu = std::make_unique<webui::WPopupMenu>();
  canvas.grid_menu->setObjectName("xgrid_menu");
  return canvas.grid_menu.get();
}

void Open(webui::WPopupMenu* menu, int x, int y, qmk_imagew_canvas* canvas) {
  menu->popup(webui::WPoint(x, y));
  menu->aboutToHide().connect([canvas] { grid_menu_closed(canvas); });
}

// After a handled table-menu action.
void AfterTableAction(qmk_imagew_canvas* canvas, const std::string& code, int rule) {
  // The mode is restored before listeners hear of the change. Rules 6 and 7 (all pages but the
  // first or the last) and a duplicated table also get a full view update; the other actions
  // update the objects alone.
  canvas->ReturnToTableMode();
  if (code == "xgrid_readpage" && (rule == 6 || rule == 7)) canvas->UpdateView();
  canvas->OnXGridChanged.emit();
  if (code == "xgrid_DuplicateTable") canvas->UpdateView();
  canvas->UpdateObjectsView();
}

void AddTableAction(webui::WPopupMenu* menu, const char* icon, const char* caption, const std::string& code,
                    C_LinkedModule* module, const std::string& table, qmk_imagew_canvas* canvas) {
  // Captures by value, so the handler has its own copies of the code and table id; module and
  // canvas are plain pointers that must outlive the menu. The rule passed on is 0, which counts
  // only for "xgrid_readpage".
  menu->addItem(Icon(icon), CanvasText(caption))->triggered().connect([=](webui::WMenuItem*) {
    varn_linkmodule_action action;
    action.object_id = table;
    action.code = code;
    if (qmk_imagew_canvas::SendAction(module, action)) AfterTableAction(canvas, code, 0);
  });
}

}  // namespace

// Rules 0 to 7 are fixed choices, and a negative rule stands for one single page. On page 4 the
// current-sheet entry carries -4. Pages must start at 1: page 0 would give that entry rule 0, the
// same as the first page's.
std::vector<grid_page_rule_item> grid_page_rule_items(int current_rule, int page) {
  std::vector<grid_page_rule_item> items = {
      {"Usar en primera página", 0},       {"Usar en última página", 1},         {"Usar en página intermedias", 2},
      {"Usar solo en hoja actual", -page}, {"Usar en todas las hojas", 3},       {"Usar solo en páginas pares", 4},
      {"Usar solo en páginas impares", 5}, {"En todas menos primera página", 6}, {"En todas menos última página", 7},
  };
  // The current-sheet entry is marked for a negative rule, the others on an exact match: rule 2
  // marks just the intermediate pages.
  for (grid_page_rule_item& item : items)
    item.checked = item.rule == -page ? current_rule < 0 : item.rule == current_rule;
  return items;
}

// Updates the whole view, since the menu may close with nothing chosen; grid_table_refresh updates
// only the objects, after a handled change.
void grid_menu_closed(qmk_imagew_canvas* canvas) {
  canvas->ReturnToTableMode();
  canvas->UpdateView();
}

void grid_table_refresh(qmk_imagew_canvas* canvas) {
  canvas->ReturnToTableMode();
  canvas->UpdateObjectsView();
}

// Returns false when nothing is linked, without asking anything, so the caller can go on to offer
// a link. True means the question was put, whatever the answer.
bool ask_remove_grid_trigger_link(C_LinkedModule* module, const std::string& table, const std::string& code,
                                  qmk_imagew_canvas* canvas) {
  const TriggerButton* button = ButtonOf(code);
  const std::string linked = LinkedTrigger(module, table, button);
  // A null button also ends here, because LinkedTrigger gives it an empty name; below this line it
  // can be dereferenced.
  if (linked.empty()) return false;
  const webui::StandardButton answer = webui::WMessageBox::show(
      CanvasText("Acción"), qmk_fill_text(CanvasText("¿Quitar enlace a trigger '%s'?"), {linked}),
      webui::StandardButton::Yes | webui::StandardButton::Cancel);
  if (answer == webui::StandardButton::Yes && SetTrigger(module, table, *button, "")) canvas->UpdateObjectsView();
  grid_menu_closed(canvas);
  return true;
}

// Offers the line triggers as limits and marks the linked one. It returns false, before touching
// the open menu, when the canvas has no type or the code is unknown.
bool show_grid_limit_trigger_menu(C_LinkedModule* module, int x, int y, const std::string& table,
                                  const std::string& code, qmk_imagew_canvas* canvas) {
  const TriggerButton* button = ButtonOf(code);
  if (!canvas->doc_type || !button) return false;
  webui::WPopupMenu* menu = NewGridMenu(*canvas);
  const std::string linked = LinkedTrigger(module, table, button);
  const TriggerButton set = *button;
  for (C_Varnex_Shared_OCR_Trigger* trigger : LineTriggers(*canvas)) {
    const std::string name = trigger->trigger_name;
    webui::WMenuItem* item = menu->addItem(qmk_fill_text(CanvasText("Fijar a: %s"), {name}));
    if (name == linked) item->setIcon(kCheckIcon);
    item->triggered().connect([=](webui::WMenuItem*) {
      // Choosing the marked trigger removes the link: with "Total" linked, choosing "Total" sends
      // an empty name, while choosing "Fecha" sends "Fecha".
      if (SetTrigger(module, table, set, name == linked ? std::string() : name)) grid_table_refresh(canvas);
    });
  }
  Open(menu, x, y, canvas);
  return true;
}

int show_grid_table_menu(C_LinkedModule* module, int x, int y, const std::string& table, qmk_imagew_canvas* canvas) {
  webui::WPopupMenu* menu = NewGridMenu(*canvas);
  AddTableAction(menu, "delete.png", "Borrar tabla captura", "xgrid_delete", module, table, canvas);
  AddTableAction(menu, "refresh.png", "Regenerar tabla automáticamente", "xgrid_regenauto", module, table, canvas);
  AddTableAction(menu, "copy.png", "Duplicar tabla", "xgrid_DuplicateTable", module, table, canvas);
  menu->addSeparator();
  varn_linkmodule_action ask;
  ask.object_id = table;
  ask.code = "xgrid_get_i_page";
  // The page rules appear only if the module tells its present one. The reply is a number in text,
  // so "-3" gives rule -3 and marks the current-sheet entry.
  if (qmk_imagew_canvas::SendAction(module, ask)) {
    for (const grid_page_rule_item& rule : grid_page_rule_items(std::atoi(ask.reply.c_str()), canvas->page_number)) {
      webui::WMenuItem* item = menu->addItem(CanvasText(rule.caption));
      if (rule.checked) item->setIcon(kCheckIcon);
      // The current page's entry sends the page shown when it is clicked.
      const bool current_page = rule.caption == "Usar solo en hoja actual";
      const int fixed = rule.rule;
      item->triggered().connect([=](webui::WMenuItem*) {
        // If the menu opens on page 3 and the canvas shows page 5 at the click, the current-sheet
        // entry sends -5; the even-pages entry sends 4 in either case.
        const int sent = current_page ? -canvas->page_number : fixed;
        varn_linkmodule_action action;
        action.object_id = table;
        action.code = "xgrid_readpage";
        action.param = sent;
        // The rule sent is passed on, so that 6 and 7 get their full view update.
        if (qmk_imagew_canvas::SendAction(module, action)) AfterTableAction(canvas, action.code, sent);
      });
    }
  }
  Open(menu, x, y, canvas);
  return 0;
}
