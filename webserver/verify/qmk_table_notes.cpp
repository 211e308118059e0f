/*
 * Lists an object's notes in a table, one row each, with a state button on the left and the
 * author, date and text on the right. CreateTable has to run first, because Populate fills the
 * table it made, clearing it before each fill. Editors get a state menu on the button, other users
 * a disabled button. A choice in the menu writes the state through the core and updates that
 * button alone, without reading the list again.
 */
#include "qmk_table_notes.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/batch/qmk_notes.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>
#include <webui/WMenuItem.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WText.h>

#include <ctime>

namespace {

struct StateAction {
  const char* label;
  const char* state;
};

constexpr StateAction kStateActions[] = {
    {"Marcar como resuelto", "SOLVED"},
    {"Marcar como pendiente", "PENDING"},
    {"Marcar como advertencia", "WARNING"},
    {"Marcar como información", "INFO"},
};

std::string NoteDate(const std::tm& when) {
  // A real date has a day of 1 to 31, so day 0 with year 0 marks a zeroed structure and gives an
  // empty text. tm_year counts from 1900: 124 prints as 2024.
  if (when.tm_year == 0 && when.tm_mday == 0) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &when);
  return text;
}

webui::WText* AddBlockText(webui::WContainerWidget* box, const std::string& markup) {
  auto* text = box->addNew<webui::WText>(markup, webui::TextFormat::XHTML);
  text->setInline(false);
  return text;
}

}  // namespace

// PENDING has no branch of its own: it gets the unchecked box, as does an empty or unknown state.
std::string qmk_table_notes::StateIcon(const std::string& state) {
  if (state == "SOLVED") return "qmv/icons_o/24x24/checkbox.png";
  if (state == "WARNING") return "qmv/icons_o/24x24/about.png";
  if (state == "INFO") return "qmv/icons_o/24x24/information.png";
  return "qmv/icons_o/24x24/checkbox_unchecked.png";
}

std::string qmk_table_notes::AuthorHeading(const std::string& author) {
  // The heading is shown as XHTML, so the name is escaped; "A<B" would otherwise open a tag.
  return "<h4><img src='qmv/icons_o/24x24/user.png'/>" + HtmlEscaped(author) + "</h4>";
}

std::string qmk_table_notes::DateHeading(const std::string& date) { return "<h5>" + HtmlEscaped(date) + "</h5>"; }

std::unique_ptr<webui::WWidget> qmk_table_notes::CreateTable() {
  auto scroll = std::make_unique<webui::WScrollArea>();
  auto owned = std::make_unique<webui::WTable>();
  // The plain pointer is taken before ownership moves to the scroll area, and is valid only while
  // that widget tree lives.
  table = owned.get();
  table->setObjectName("notes_table");
  scroll->setWidget(std::move(owned));
  return scroll;
}

int qmk_table_notes::Populate(const std::string& table_name, const std::string& object_id) {
  qmk_app* app = qmk_app::instance();
  // A missing table or session also returns 1, so the result does not tell whether notes were
  // shown.
  if (!table || !app) return 1;
  table->clear();
  std::vector<qmk_note> notes;
  qmk_notes::get_notes(app->client(), table_name, object_id, notes);
  const bool editor = app->has_user() && app->user().IsEditor();
  int row = 0;
  for (const qmk_note& note : notes) {
    auto* line = table->elementAt(row++, 0)->addNew<webui::WContainerWidget>();
    line->setStyleClass("qmk-note");
    auto* layout = line->setLayout(std::make_unique<webui::WHBoxLayout>());
    auto left = std::make_unique<webui::WContainerWidget>();
    auto* button = left->addNew<webui::WPushButton>();
    button->setObjectName("note_state");
    button->setIcon(webui::WLink(StateIcon(note.state)));
    button->setAttributeValue("data-state", note.state);
    if (editor)
      AddStateMenu(button, table_name, note.id);
    else
      button->disable();
    layout->addWidget(std::move(left), 0);
    auto right = std::make_unique<webui::WContainerWidget>();
    AddBlockText(right.get(), AuthorHeading(note.author));
    AddBlockText(right.get(), DateHeading(NoteDate(note.datetime)));
    // The note's own markup passes the kit's allow-list.
    AddBlockText(right.get(), note.text)->setObjectName("note_text");
    layout->addWidget(std::move(right), 1);
  }
  return 1;
}

void qmk_table_notes::AddStateMenu(webui::WPushButton* button, const std::string& table_name,
                                   const std::string& note_id) {
  qmk_app* app = qmk_app::instance();
  const std::string user_name = app->user().get_username();
  // Table, note and user are captured by value because the entries fire after this function has
  // returned; the session is looked up anew at each click.
  auto set_state = [table_name, note_id, user_name, button](const std::string& state, const std::string& icon) {
    if (qmk_app* session = qmk_app::instance())
      qmk_notes::set_note_status(session->client(), table_name, note_id, state, user_name);
    button->setIcon(webui::WLink(icon));
    button->setAttributeValue("data-state", state);
  };
  auto menu = std::make_unique<webui::WPopupMenu>();
  for (const StateAction& action : kStateActions) {
    const std::string state = action.state;
    menu->addItem(qmk_loc(*app, action.label))->triggered().connect([set_state, state](webui::WMenuItem*) {
      set_state(state, StateIcon(state));
    });
  }
  menu->addSeparator();
  menu->addItem(qmk_loc(*app, "Borrar nota"))->triggered().connect([set_state](webui::WMenuItem*) {
    qmk_app* session = qmk_app::instance();
    if (!session) return;
    if (!qmk_confirmed({"Acción", "¿Está seguro?"})) return;
    // Deleting is one more state written to the note, and its row stays until the next Populate.
    // The icon is given here because StateIcon would return the unchecked box for DELETED.
    set_state("DELETED", "qmv/icons_o/24x24/delete.png");
  });
  button->setMenu(std::move(menu));
}
