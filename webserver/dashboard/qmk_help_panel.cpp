/*
 * Draws the help page as rows of the dashboard's content table: the greeting in row 0, the online
 * guide in row 1 and the videos from row 2 on. Populate checks the session, the user and the table
 * first, then holds the dashboard's progress_mutex while it starts the panel and adds the rows.
 * The click handlers call static functions that look the application up again, so they use no
 * state of the panel object. A video click logs the opening, builds a non-modal player dialog and
 * hands its ownership to the application, which drops it once it has finished.
 */
#include "qmk_help_panel.h"

#include "qmk_dashboard_app.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_host_services.h>
#include <webserver/session/qmk_htmldec.h>
#include <webserver/session/qmk_loc.h>

#include <common/CURLEncode.h>
#include <common/FileListing.h>
#include <common/FileUtils.h>
#include <common/PathUtils.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/HtmlEscape.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WDialog.h>
#include <webui/WMediaPlayer.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WText.h>
#include <webui/WTimer.h>

#include <algorithm>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// Joined as it stands right after the slash that HelpAddress makes sure of, so it must not begin
// with one.
constexpr const char* kGuidePage = "qmvdoc/users_guide__operators_.htm?ms=AA==&mw=MjQw&st=MA==&sct=MTkw";

// The icon name enters the markup unescaped, so pass only fixed file names, as the callers here
// do.
std::string IconMarkup(const std::string& icon) {
  return "<h2><img src='" + qmk_res_folder() + "icons_o/32x32/" + icon + "'/></h2>";
}

// Without a running application the text comes back untranslated, in the Spanish it is written in
// here.
std::string Loc(const std::string& text) {
  qmk_app* app = qmk_app::instance();
  return app ? qmk_loc(*app, text) : text;
}

// The result ends in a slash, which VideoNames relies on when it appends its file pattern.
std::string VideoFolder(qmk_app& app) {
  std::string folder = app.GetInstallationFolder();
  AddPathSeparator(folder);
  return folder + "qmv/videos/";
}

}  // namespace

// The bases "docs" and "docs/" both give "docs/" followed by the page; an empty base gives "/"
// followed by the page.
std::string qmk_help_panel::HelpAddress(const std::string& base) {
  std::string address = base;
  if (address.empty() || address.back() != '/') address += '/';
  return address + kGuidePage;
}

// The folder must end in a separator, because the pattern is appended directly. Names sort by
// character code, so "10.mp4" comes before "2.mp4" and capitals before small letters.
std::vector<std::string> qmk_help_panel::VideoNames(const std::string& folder) {
  std::vector<std::string> files, names;
  ListFiles(folder + "*.mp4", files, false, 0, "", "");
  for (const std::string& file : files) names.push_back(GetFileNamePart(file));
  std::sort(names.begin(), names.end());
  return names;
}

int qmk_help_panel::Populate() {
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::PopulateHelp");
  qmk_app* app = dashboard_.App();
  if (!app || !app->has_user() || !dashboard_.content_table) return 0;
  // The in-process panel's refresh runs under this same mutex, so it cannot touch its progress
  // widgets while the panel is being changed here.
  std::lock_guard<qmk_checked_mutex> lock(dashboard_.progress_mutex);
  dashboard_.StartPanel("helpview", dashboard_.marker_helpview);
  AddGreeting();
  AddHelpRow();
  const std::vector<std::string> names = VideoNames(VideoFolder(*app));
  int row = 2;
  // Walks the sorted names backwards: a, b and c give c in row 2, b in row 3 and a in row 4.
  for (auto name = names.rbegin(); name != names.rend(); ++name) AddVideoRow(row++, *name);
  return 1;
}

void qmk_help_panel::AddGreeting() {
  webui::WTable* table = dashboard_.content_table;
  table->elementAt(0, 0)->addNew<webui::WText>(IconMarkup("handshake.png"));
  // Decoded first, then escaped, so that a stored "A&amp;B" is not escaped a second time and shown
  // with its entity.
  const std::string user = webui::escapeHtml(_htmldec_ws(dashboard_.App()->user().get_username()));
  std::string hello = webui::escapeHtml(Loc("Hola {1}, bienvenido a Varnex Web Edition"));
  // Both parts are already escaped, so the name is put in as it is. Only the first "{1}" is
  // filled; a translation without it shows no name.
  if (const size_t at = hello.find("{1}"); at != std::string::npos) hello.replace(at, 3, user);
  table->elementAt(0, 1)
      ->addNew<webui::WText>(
          "<h4>" + hello + "</h4><h4><small>" +
          webui::escapeHtml(Loc("Varnex es una suite para ayudarle a automatizar el procesado de sus documentos")) +
          "</small></h4>")
      ->setObjectName("dashboard_help_greeting");
}

void qmk_help_panel::AddHelpRow() {
  webui::WTable* table = dashboard_.content_table;
  table->elementAt(1, 0)->addNew<webui::WText>(IconMarkup("help_earth.png"));
  table->elementAt(1, 0)->setStyleClass("centered");
  table->elementAt(1, 1)
      ->addNew<webui::WText>(
          "<h4>" + webui::escapeHtml(Loc("Ir a 'Ayuda en línea'")) + "</h4><h4><small>" +
          webui::escapeHtml(Loc("Visite ayuda en línea para recibir instrucciones para usar este software")) +
          "</small></h4>")
      ->setObjectName("dashboard_help_online");
  for (int column = 0; column < 2; ++column) {
    webui::WTableCell* cell = table->elementAt(1, column);
    cell->decorationStyle().setCursor(webui::Cursor::PointingHand);
    // Both cells of the row get the handler, so a click on the icon works like one on the text.
    cell->clicked().connect(dashboard_.bindSafe([] { OpenOnlineHelp(); }));
  }
}

void qmk_help_panel::AddVideoRow(int row, const std::string& file_name) {
  webui::WTable* table = dashboard_.content_table;
  table->elementAt(row, 0)->addNew<webui::WText>(IconMarkup("film.png"));
  table->elementAt(row, 0)->setStyleClass("centered");
  table->elementAt(row, 1)
      ->addNew<webui::WText>("<h4>" + webui::escapeHtml(Loc("Video tutorial")) + "</h4><h4>" +
                             webui::escapeHtml(GetFileTitlePart(file_name)) + "</h4>")
      ->setObjectName("dashboard_help_video");
  for (int column = 0; column < 2; ++column) {
    webui::WTableCell* cell = table->elementAt(row, column);
    cell->decorationStyle().setCursor(webui::Cursor::PointingHand);
    // The name is captured by value, because the click comes long after this method and its
    // reference argument are gone.
    cell->clicked().connect(dashboard_.bindSafe([file_name] { VideoDialog(file_name); }));
  }
}

void qmk_help_panel::OpenOnlineHelp() {
  // Does nothing when no application is current.
  if (qmk_app* app = qmk_app::instance()) app->openWindow(HelpAddress(qmk_host().settings.doc_server));
}

// Returns 1 without an application too, so the result does not tell whether a dialog was opened.
int qmk_help_panel::VideoDialog(const std::string& file_name) {
  qmk_app* app = qmk_app::instance();
  if (!app) return 1;
  auto dialog = std::make_unique<webui::WDialog>(Loc("Reproductor de video"));
  dialog->setObjectName("dashboard_video_dialog");
  dialog->setModal(false);
  const std::string title = GetFileTitlePart(file_name);
  // Only the title is encoded; folder and extensions stay literal. The video and its poster share
  // this stem: "Intro.mp4" plays from "Intro.mp4" and shows "Intro.jpg" until then.
  const std::string address = "./qmv/videos/" + CURLEncode().URLEncode(title);
  std::string machine;
  GetComputerNameString(machine);
  // Written before the player exists, so the entry records the opening of the dialog, not that the
  // video was played.
  qmv_user::log_user_activity(
      *app, app->user().id(), "Video opened",
      qmk_fill_text("Video open on machine: %s\r\nVideo: %s\r\nUser: %s\r\nIP Address: %s",
                    {machine, file_name, app->user().get_username(), app->environment().clientAddress()}),
      5, "", "", 0);
  auto* player =
      dialog->contents()->addNew<webui::WContainerWidget>()->addNew<webui::WMediaPlayer>(webui::MediaType::Video);
  player->setObjectName("dashboard_video_player");
  player->addSource(webui::MediaEncoding::M4V, webui::WLink(address + ".mp4"));
  player->setPoster(webui::WLink(address + ".jpg"));
  player->setTitle(title);
  auto* close = dialog->footer()->addNew<webui::WPushButton>(Loc("Cerrar"));
  close->setObjectName("dashboard_video_close");
  close->setIcon(webui::WLink("qmv/icons_o/24x24/error.png"));
  // The handlers need the plain pointer, since the unique_ptr is empty after the move at the end.
  webui::WDialog* shown = dialog.get();
  // Shared by the button and the Escape key. The player is stopped first, while it surely exists:
  // rejecting the dialog leads to the finished handler, which drops the dialog and the player
  // inside it.
  const auto end = [shown, player] {
    player->stop();
    shown->reject();
  };
  close->clicked().connect(end);
  dialog->contents()->escapePressed().connect(end);
  shown->finished().connect([app, shown](webui::DialogCode) { app->DropDialog(shown); });
  dialog->show();
  // The dialog is not modal, so this method returns while it is still open; without handing it
  // over, the unique_ptr would destroy it here.
  app->KeepDialog(std::move(dialog));
  return 1;
}
