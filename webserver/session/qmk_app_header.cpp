// qmk_app: the header bar above the dispatched screens, with the main menu and the user's
// menu, and the one handler of both menus.
#include "qmk_app.h"
#include "qmk_edit_account.h"
#include "qmk_loc.h"
#include "qmk_redirect.h"

#include <common/HtmlEscape.h>
#include <core/db/qmk_db.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WMenu.h>
#include <webui/WMenuItem.h>
#include <webui/WMessageBox.h>
#include <webui/WNavigationBar.h>
#include <webui/WPopupMenu.h>
#include <webui/WStackedWidget.h>

#include <array>
#include <string_view>

// Builds the bar above a dispatched screen and turns a click in either of its menus into a screen
// change, a logout or the account dialog. The constant tables pair a translation key with an
// internal path, and that path, stored in the menu item's link, is all the click handler needs to
// choose the action. BuildPageFrame asks for a new bar with each page, so rights, user name and
// language are read afresh. A click on a screen's entry goes through OpenCurrentApp, which
// rebuilds the page together with the menu that was clicked.
struct qmk_app::HeaderEntry {
  std::string_view label;  // Spanish key of the translation
  std::string_view path;
  bool administrators_only;
};

namespace {

using MenuEntry = qmk_app::HeaderEntry;

// Each path must match a key of the dispatcher's route table exactly; a path without a route opens
// a page with nothing under the header. The flag only hides the entry, while the dispatcher tests
// the right itself.
constexpr std::array<MenuEntry, 9> kMainMenu{{
    {"Pizarra", "/Dashboard", false},
    {"Documentos", "/DocumentsView", false},
    {"Lotes", "/Batches", false},
    {"Trabajos", "/Jobs", true},
    {"Usuarios", "/WorkGroups", true},
    {"Entidades", "/Entities", true},
    {"Plantillas", "/DataTemplates", true},
    {"Informes", "/reports2", true},
    {"Administración", "/administration", true},
}};

constexpr std::array<MenuEntry, 2> kUserMenuAdministration{{
    {"Entorno", "/environment", true},
    {"Actividad usuario", "/sysmonitor", true},
}};

// These two paths have no route: the click handler catches them before it dispatches.
constexpr std::array<MenuEntry, 2> kUserMenuEveryone{{
    {"Editar mi cuenta", "/editaccount", false},
    {"Cerrar sesión", "/logout", false},
}};

// Paths of full-page work screens and of the pages that show no header.
constexpr std::array<std::string_view, 5> kPathsWithoutHeader{"/IndexView", "/create_batch", "/preclass_batch",
                                                              "/posclass_batch", "/internalredirect"};

constexpr const char* kDefaultTitle = "Varnex";
// The installation sets the real address in "qmv_ui_header_ref".
constexpr const char* kDefaultTitleLink = "https://www.varnex.example/";

// Compares whole paths, so a longer path that merely starts with one of the listed ones still gets
// the header.
bool ShowsHeader(const std::string& path) {
  if (path == "/bye") return false;
  for (auto without : kPathsWithoutHeader)
    if (path == without) return false;
  return true;
}

std::string MaximumHeight(int pixels) { return "max-height:" + std::to_string(pixels) + "px"; }

}  // namespace

// Null tells BuildPageFrame to leave the bar out. The raw pointers below stay valid because the
// widget tree under the returned header owns what they point to.
std::unique_ptr<webui::WWidget> qmk_app::headerDisplay(const std::string& given_path) {
  const std::string path = given_path.empty() ? internalPath() : given_path;
  if (!ShowsHeader(path) || !has_user()) return nullptr;
  auto header = std::make_unique<webui::WContainerWidget>();
  header->setObjectName("qmk_header");
  header->setStyleClass("qmk-header");
  header->setAttributeValue("style", MaximumHeight(45));
  auto* navigation = header->addNew<webui::WNavigationBar>();
  navigation->setResponsive(false);
  navigation->addStyleClass("navbar-inverse");
  navigation->setAttributeValue("style", MaximumHeight(100));
  auto* contents = header->addNew<webui::WStackedWidget>();
  contents->addStyleClass("contents");

  std::string title, link;
  qmk_db db(client());
  db.qmv_sys_get_param("qmv_ui_header_title", title, kDefaultTitle);
  db.qmv_sys_get_param("qmv_ui_header_ref", link, kDefaultTitleLink);
  navigation->setTitle(title, webui::WLink(link));

  webui::WMenu* main_menu = navigation->addMenu(std::make_unique<webui::WMenu>(contents));
  main_menu->setObjectName("qmk_main_menu");
  AddHeaderEntries(*main_menu, kMainMenu);
  // The dispatcher turns "/" into "/Dashboard" only after the header is built, so the same mapping
  // is needed here to mark the entry.
  SelectHeaderEntry(*main_menu, path == "/" ? "/Dashboard" : path);

  auto popup = std::make_unique<webui::WPopupMenu>();
  popup->setObjectName("qmk_user_popup");
  AddHeaderEntries(*popup, kUserMenuAdministration);
  // Without the administration entries the separator would stand at the top of the menu with
  // nothing above it.
  if (user().IsAdministrator()) popup->addSeparator();
  AddHeaderEntries(*popup, kUserMenuEveryone);
  // Taken before the popup is moved into the user menu, because its signal is connected
  // afterwards.
  webui::WPopupMenu* user_popup = popup.get();
  auto* user_menu = navigation->addMenu(std::make_unique<webui::WMenu>(), webui::AlignmentFlag::Right);
  user_menu->setObjectName("qmk_user_menu");
  user_menu->addMenu(user().get_username(), std::move(popup));

  // Connected after the selection above, which emits itemSelected as well.
  user_popup->itemSelected().connect(
      [this](webui::WMenuItem* item) { Handle_headerDisplay_System_UserMenuClick(item); });
  main_menu->itemSelected().connect(
      [this](webui::WMenuItem* item) { Handle_headerDisplay_System_UserMenuClick(item); });
  return header;
}

// Administrators' entries test the right again as they are added.
void qmk_app::AddHeaderEntries(webui::WMenu& menu, std::span<const HeaderEntry> entries) {
  for (const HeaderEntry& entry : entries) {
    if (entry.administrators_only && !user().IsAdministrator()) continue;
    webui::WMenuItem* item = menu.addItem(qmk_loc(*this, std::string(entry.label)));
    item->setLink(webui::WLink(webui::LinkType::InternalPath, std::string(entry.path)));
  }
}

// A path without an entry in this menu selects nothing here: "/environment", for example, is only
// in the user's menu.
void qmk_app::SelectHeaderEntry(webui::WMenu& menu, const std::string& path) {
  for (webui::WMenuItem* item : menu.items())
    if (item->link().internalPath() == path) return menu.select(item);
}

void qmk_app::Handle_headerDisplay_System_UserMenuClick(webui::WMenuItem* item) {
  if (!item) return;
  const std::string path = item->link().internalPath();
  if (path == "/logout") return AskLogout();
  if (path == "/editaccount") return EditAccount();
  // OpenCurrentApp gets an empty path and reads the internal path, so it has to be set first.
  setInternalPath(path, false);
  OpenCurrentApp("", "");
}

void qmk_app::AskLogout() {
  std::string question = qmk_loc(*this, "¿Desea cerrar la sesión actual: {1}?");
  // The box shows markup, so the user name is escaped; a translation without "{1}" is shown as it
  // stands.
  if (auto at = question.find("{1}"); at != std::string::npos)
    question.replace(at, 3, HtmlEscaped(user().get_username()));
  processEvents();
  const auto answer = webui::WMessageBox::show(qmk_loc(*this, "Cerrar sesión"), "<p>" + question + "</p>",
                                               webui::StandardButton::Yes | webui::StandardButton::Cancel);
  if (answer != webui::StandardButton::Yes) return;
  user().qmv_CloseSession(machine_id);
  UnregisterSession();
  // Must come before quit(), while the session can still send the browser on to the start page.
  qmk_redirect(*this, "/");
  // The page's session ends with this answer, not when the browser's leave beacon comes:
  // an event of the old page replayed afterwards finds no session.
  quit();
}

// Cloud users edit their account on the welcome page, others in a dialog; if that cannot be
// opened, a message box says so.
void qmk_app::EditAccount() {
  if (user().get_usrtype() == "cloud") {
    setInternalPath("/CloudWelcome", false);
    OpenCurrentApp("", "");
    return;
  }
  const std::string title = qmk_loc(*this, "Editar cuenta usuario") + " (" + user().get_username() + ")";
  if (!qmk_open_edit_account(user(), title))
    webui::WMessageBox::show(title, qmk_loc(*this, "Pantalla no disponible."), webui::StandardButton::Ok);
}
