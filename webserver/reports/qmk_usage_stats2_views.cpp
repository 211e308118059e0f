// qmk_usage_stats2: the saved views — the menu's entries, choosing, saving, updating and
// deleting a view, and the view document of the panels.
#include "qmk_report_view_doc.h"
#include "qmk_report_views.h"
#include "qmk_usage_stats2.h"
#include "qmk_usage_stats2_support.h"

#include <webserver/canvas/show_input_text_dialog.h>
#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/session/qmk_helpers.h>

#include <common/GuidString.h>
#include <common/HtmlEscape.h>
#include <core/db/varn_ids.h>
#include <core/users/qmv_user.h>
#include <webui/WButtonGroup.h>
#include <webui/WCheckBox.h>
#include <webui/WDate.h>
#include <webui/WDateEdit.h>
#include <webui/WMenuItem.h>
#include <webui/WMessageBox.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WRadioButton.h>
#include <webui/WSplitButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>

#include <cstdlib>

using qmk_report_screen::App;
using qmk_report_screen::Loc;

namespace {

// Written by select_view with the id of the view in use, or empty text when there is none.
constexpr const char* kCurrentViewParam = "report_view_current_view";
constexpr const char* kCheckIcon = "qmv/icons_o/16X16/check.png";
constexpr const char* kViewsTable = "qmv_report_views";
// The three fixed entries and the separator come before the saved views.
constexpr int kFixedEntries = 4;
// The time part is fixed text, so 1 March 2026 is written as "2026-03-01 00:00". DateOf looks at
// the first ten characters and ignores the rest.
constexpr const char* kDateFormat = "yyyy-MM-dd 00:00";

// The text is escaped here, so callers pass view names and database errors as they are; escaping
// them beforehand would show the entities.
void ShowMessage(const std::string& caption, const std::string& text) {
  webui::WMessageBox::show(caption, HtmlEscaped(text), webui::StandardButton::Ok);
}

void ShowDbError(const char* caption, const std::string& description) {
  ShowMessage(Loc(caption), qmk_fill_text("Source : %s -Description : %s", {kViewsTable, description}));
}

bool Confirmed() { return qmk_confirmed({"Acción", "¿Está seguro?"}); }

// "yyyy-MM-dd…": the year from characters 1 to 4, the month from 6 and 7, the day from 9 and 10.
webui::WDate DateOf(const std::string& text) {
  // Too short to hold a date. The empty date returned is what the isValid checks in ApplyPeriod
  // are there to catch.
  if (text.size() < 10) return {};
  // Positions in substr count from 0: "2026-03-01 00:00" gives 2026 from 0, 3 from 5 and 1 from 8.
  return webui::WDate(std::atoi(text.substr(0, 4).c_str()), std::atoi(text.substr(5, 2).c_str()),
                      std::atoi(text.substr(8, 2).c_str()));
}

}  // namespace

// Made anew for each call from the session's client and the user's id, so no state is carried from
// one operation to the next.
qmk_report_views qmk_usage_stats2::Views() const { return qmk_report_views(App().client(), User().id()); }

// Appends to the menu, so the fixed entries must already be there, and current_view_id must be set
// if the current view is to get its mark. After an error the menu keeps the entries added so far.
void qmk_usage_stats2::PopulateViews() {
  try {
    for (const qmk_report_view_row& view : Views().List()) AddViewEntry(view.id, view.name);
  } catch (const std::exception& error) {
    App().ReportDbError("qmk_usage_stats2::PopulateViews", kViewsTable, error.what());
  }
}

webui::WMenuItem* qmk_usage_stats2::AddViewEntry(const std::string& id, const std::string& name) {
  webui::WMenuItem* entry = views_menu->addItem(name);
  // The object name carries the view's id; select_view and delete_current_view find the entry by
  // it, as names are only for display.
  entry->setObjectName(id);
  if (varn_compare_ids(id, current_view_id)) {
    entry->setIcon(kCheckIcon);
    views_button->actionButton()->setText(name);
  }
  // The id is captured by value, because the entry outlives the row it was read from.
  entry->triggered().connect(bindSafe([this, id] {
    if (qmk_require_administrator(App())) select_view(id);
  }));
  return entry;
}

// Returns a separate list of pointers, so a caller may remove an item from the menu while walking
// through it.
std::vector<webui::WMenuItem*> qmk_usage_stats2::ViewEntries() const {
  const auto& items = views_menu->items();
  // Guards the iterator arithmetic below: with fewer than four items, begin() + kFixedEntries
  // would pass the end.
  if (static_cast<int>(items.size()) <= kFixedEntries) return {};
  return {items.begin() + kFixedEntries, items.end()};
}

// Makes a view the current one, loads it into the panels, and reads the report and the chart again
// from them. An empty id means no view: the panels then keep their state and the button offers a
// new view. The administrator check is left to the callers.
int qmk_usage_stats2::select_view(const std::string& id) {
  // The marks follow the chosen view on every call.
  for (webui::WMenuItem* entry : ViewEntries())
    entry->setIcon(!id.empty() && varn_compare_ids(id, entry->objectName()) ? kCheckIcon : "");
  // Must be set before loading, since load_current_view_fromXML takes the id from this member.
  current_view_id = id;
  if (current_view_id.empty()) {
    views_button->actionButton()->setText(Loc("Nueva vista"));
  } else if (!load_current_view_fromXML()) {
    // A view that fails to load is dropped as if none were chosen. The button text has to be set
    // again because the loader may already have put the view's name on it.
    current_view_id.clear();
    views_button->actionButton()->setText(Loc("Nueva vista"));
    for (webui::WMenuItem* entry : ViewEntries()) entry->setIcon("");
  }
  // Stored after the fallback above, so a view that could not be loaded is not remembered as
  // current.
  User().set_param(kCurrentViewParam, current_view_id);
  PopulateActivity();
  PopulateChart();
  return 1;
}

// Writes the state of the panels as a view document. The period goes in as a word instead of the
// button's index, so views do not depend on the order of the buttons.
std::string qmk_usage_stats2::current_view_toXML() const {
  qmk_report_view_state state;
  const std::pair<webui::WRadioButton*, const char*> periods[] = {{period_all, "all"},
                                                                  {period_last24h, "last24"},
                                                                  {period_today, "today"},
                                                                  {period_last_week, "lastweek"},
                                                                  {period_last_month, "lastmonth"},
                                                                  {period_range, "between"}};
  for (const auto& [button, type] : periods)
    if (button->isChecked()) {
      state.period = type;
      break;
    }
  // The dates belong to the range period alone; for the others they are left out, even though the
  // fields still show values.
  if (state.period == "between") {
    state.between_date1 = date_from->date().toString(kDateFormat);
    state.between_date2 = date_to->date().toString(kDateFormat);
  }
  state.users = ViewList(users);
  state.jobs = ViewList(jobs);
  state.obj_types = ViewList(objtypes);
  state.activities = ViewList(activity);
  return qmk_report_view_doc::ToXML(state);
}

// Unlike ReadList, this leaves the items out when "all" is on, so ticks hidden under it are not
// part of the view. Each item pairs the key, used for matching later, with the text shown.
qmk_report_view_state::List qmk_usage_stats2::ViewList(const ListPanel& list) {
  qmk_report_view_state::List read;
  read.all = AllBox(list)->isChecked();
  if (read.all) return read;
  for (int row = 1; row < list.table->rowCount(); ++row) {
    const webui::WCheckBox* box = RowBox(list, row);
    if (box->isChecked()) read.items.emplace_back(RowKey(list, row), box->text());
  }
  return read;
}

// Returns 1 when the view is applied or none is set, and 0 when it cannot be read, is not found,
// has no document or does not parse. The panels are touched only after parsing has succeeded, so a
// failure leaves them as they were.
int qmk_usage_stats2::load_current_view_fromXML() {
  if (current_view_id.empty()) return 1;
  std::optional<qmk_report_view_row> view;
  try {
    view = Views().Find(current_view_id);
  } catch (const std::exception& error) {
    ShowDbError("Error cargando vista", error.what());
    return 0;
  }
  if (view) views_button->actionButton()->setText(view->name);
  if (!view || view->view_xml.empty()) return 0;
  qmk_report_view_state state;
  std::string error;
  if (!qmk_report_view_doc::FromXML(view->view_xml, state, error)) {
    ShowMessage(Loc("Error cargando vista"), error);
    return 0;
  }
  ApplyPeriod(state);
  ApplyList(users, state.users);
  ApplyList(jobs, state.jobs);
  ApplyList(objtypes, state.obj_types);
  ApplyList(activity, state.activities);
  return 1;
}

// Starts from nothing checked and both dates disabled, and enables the dates again only for a
// "between" view.
void qmk_usage_stats2::ApplyPeriod(const qmk_report_view_state& state) {
  period_group->setCheckedButton(nullptr);
  date_from->setDisabled(true);
  date_to->setDisabled(true);
  // The words must stay the same as those current_view_toXML writes, or saved views lose their
  // period.
  const std::pair<const char*, webui::WRadioButton*> periods[] = {{"all", period_all},
                                                                  {"last24", period_last24h},
                                                                  {"today", period_today},
                                                                  {"lastweek", period_last_week},
                                                                  {"lastmonth", period_last_month},
                                                                  {"between", period_range}};
  for (const auto& [type, button] : periods)
    if (state.period == type) period_group->setCheckedButton(button);
  if (state.period != "between") return;
  // A date that does not parse leaves the field at its present value.
  if (const webui::WDate from = DateOf(state.between_date1); from.isValid()) date_from->setDate(from);
  if (const webui::WDate to = DateOf(state.between_date2); to.isValid()) date_to->setDate(to);
  // The end date's lower limit still belongs to the old start date and is renewed here.
  date_to->setBottom(date_from->date());
  date_from->setDisabled(false);
  date_to->setDisabled(false);
}

// Items are found by their key: ids without regard to braces and case, activities by name.
void qmk_usage_stats2::ApplyList(ListPanel& list, const qmk_report_view_state::List& state) {
  // Clears the whole list first, so ticks from the previous view do not mix with the new one. A
  // list that the document lacks stays unticked.
  AllBox(list)->setChecked(false);
  for (int row = 1; row < list.table->rowCount(); ++row) RowBox(list, row)->setChecked(false);
  if (!state.present) return;
  AllBox(list)->setChecked(state.all);
  for (int row = 1; row < list.table->rowCount(); ++row) {
    webui::WCheckBox* box = RowBox(list, row);
    box->setDisabled(state.all);
    if (list.icons_follow) list.table->elementAt(row, 0)->widget(0)->setDisabled(state.all);
    // Under "all" the rows stay unticked, as they were cleared above and the document holds no
    // items to restore.
    if (state.all) continue;
    const std::string key = RowKey(list, row);
    // The search goes from the rows to the stored items, so an item whose user or job is no longer
    // listed matches nothing and is passed over.
    for (const auto& item : state.items)
      if (list.keyed_by_name ? varn_compare_ids(key, item.first) != 0 : key == item.first) box->setChecked(true);
  }
}

// Returns 1 once the view is stored and selected, and 0 if the dialog is cancelled, the name is
// taken or the insert fails. In those cases the menu and the current view stay unchanged.
int qmk_usage_stats2::save_view_as() {
  std::string name;
  if (!show_input_text_dialog(Loc("Salvar vista como"), Loc("Nombre"), "", name, "(.*?)")) return 0;
  const std::string id = NewGuidString();
  try {
    if (!Views().Insert(id, name, current_view_toXML())) {
      ShowMessage(Loc("La vista ya existe"), name);
      return 0;
    }
  } catch (const std::exception& error) {
    ShowDbError("Error creando vista", error.what());
    return 0;
  }
  // The entry must exist before select_view runs, as that sets the check mark on entries already
  // in the menu. At this point current_view_id is still the previous one.
  AddViewEntry(id, name);
  views_button->actionButton()->setText(name);
  // Reads the new view back from the database and applies it, so the panels show what was really
  // stored.
  select_view(id);
  return 1;
}

// Overwrites the current view's document with the state of the panels; the name stays. It needs a
// current view, which Handle_SaveView makes sure of. It returns 0 only if the user declines.
int qmk_usage_stats2::update_view() {
  if (!Confirmed()) return 0;
  try {
    if (Views().Update(current_view_id, current_view_toXML()) == 1)
      ShowMessage(Loc("Atención"), Loc("Vista actualizada"));
  } catch (const std::exception& error) {
    ShowDbError("Error creando vista", error.what());
  }
  return 1;
}

int qmk_usage_stats2::delete_current_view() {
  if (current_view_id.empty() || !Confirmed()) return 0;
  try {
    // Unless exactly one view was deleted, the menu and the current view are left as they are.
    if (Views().Delete(current_view_id) != 1) return 1;
  } catch (const std::exception& error) {
    ShowDbError("Error eliminando vista", error.what());
    return 1;
  }
  ShowMessage(Loc("Atención"), Loc("Vista eliminada"));
  for (webui::WMenuItem* entry : ViewEntries())
    if (varn_compare_ids(entry->objectName(), current_view_id)) {
      views_menu->removeItem(entry);
      // The ids are unique to an entry, so the search ends here, and the removed pointer is not
      // used again.
      break;
    }
  current_view_id.clear();
  // Resets the button text, stores the empty id and reads the report again; the filter of the
  // deleted view stays on the panels.
  select_view("");
  return 1;
}

// Without a current view there is nothing to overwrite, so saving asks for a name and creates one.
// The check for an administrator is made here because the functions called do not make it.
void qmk_usage_stats2::Handle_SaveView() {
  if (!qmk_require_administrator(App())) return;
  if (current_view_id.empty())
    save_view_as();
  else
    update_view();
}

void qmk_usage_stats2::Handle_SaveViewAs() {
  if (qmk_require_administrator(App())) save_view_as();
}

void qmk_usage_stats2::Handle_DeleteView() {
  if (qmk_require_administrator(App())) delete_current_view();
}
