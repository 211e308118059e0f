/*
 * Gives a scan service its desktop side: a tray icon with a menu, and a scanner settings dialog
 * that another thread can wait on. Open yields an object only where a display can be used. GTK
 * work is handed to GLib's default main context, which Pump drains, so Pump must be called
 * regularly for the menu and dialogs to respond. Show blocks its caller until the dialog answers,
 * with a promise carrying the answer across.
 */
#include "ClientDesktop.h"

#include "ProtocolReply.h"
#include "ScannerSettingsDialog.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <chrono>
#include <cstdlib>
#include <future>

namespace {

constexpr char kTrayTip[] = "Varnex Cloud Service";
constexpr char kExitQuestion[] =
    "If you choose to close this icon, the Varnex Cloud Scan web app will not be able to scan. Do you wish to "
    "continue?";

// Runs the function on the main loop's thread (the one that pumps it).
void RunOnMainLoop(std::function<void()> function) {
  // The copy on the heap outlives this call; GLib runs it once and then frees it through the
  // destroy callback.
  auto* heap = new std::function<void()>(std::move(function));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// A message box on the main thread; the answer.
int AskBox(GtkMessageType type, GtkButtonsType buttons, const char* title, const std::string& text) {
  // The "%s" keeps percent signs in the text from being read as a format.
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, buttons, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), title);
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  // Runs a nested main loop until the box is answered. Closing the window gives a response other
  // than YES, so the exit question then counts as declined.
  int answer = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  return answer;
}

// A dialog run asked for by a request thread; shared by that thread and the main loop.
struct DialogRun {
  SANE_Handle handle;
  std::string productName;
  // Can be set only once; a second answer from the dialog would throw std::future_error.
  std::promise<bool> answer;
  std::unique_ptr<ScannerSettingsDialog> dialog;
};

}  // namespace

struct ClientDesktop::Tray {
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
  // Belongs to the caller of ShowTrayIcon and must outlive the tray; choosing Exit only raises it.
  std::atomic<bool>* exitFlag = nullptr;

  static void OnAbout(GtkMenuItem*, gpointer) {
    AskBox(GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "About..", std::string("Varnex Cloud Scan service v") + kProtocolVersion);
  }
  static void OnExit(GtkMenuItem*, gpointer self) {
    if (AskBox(GTK_MESSAGE_INFO, GTK_BUTTONS_YES_NO, "Exit..", kExitQuestion) == GTK_RESPONSE_YES)
      *static_cast<Tray*>(self)->exitFlag = true;
  }
};

std::unique_ptr<ClientDesktop> ClientDesktop::Open(int& argc, char**& argv) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // An empty variable counts as unset. The check that follows reports a display that cannot be
  // opened by returning false, where gtk_init would end the program.
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return nullptr;
  if (!gtk_init_check(&argc, &argv)) return nullptr;
  return std::unique_ptr<ClientDesktop>(new ClientDesktop());
}

ClientDesktop::~ClientDesktop() { RemoveTrayIcon(); }

void ClientDesktop::ShowTrayIcon(std::atomic<bool>& exitFlag) {
  // A second call changes nothing, so the first exit flag stays in use.
  if (tray_) return;
  tray_ = std::make_unique<Tray>();
  tray_->exitFlag = &exitFlag;
  tray_->indicator = app_indicator_new("varn-webclient", "scanner", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  app_indicator_set_title(tray_->indicator, kTrayTip);
  tray_->menu = gtk_menu_new();
  GtkWidget* about = gtk_menu_item_new_with_label("About...");
  GtkWidget* exit = gtk_menu_item_new_with_label("Exit");
  g_signal_connect(about, "activate", G_CALLBACK(Tray::OnAbout), tray_.get());
  g_signal_connect(exit, "activate", G_CALLBACK(Tray::OnExit), tray_.get());
  gtk_menu_shell_append(GTK_MENU_SHELL(tray_->menu), about);
  gtk_menu_shell_append(GTK_MENU_SHELL(tray_->menu), gtk_separator_menu_item_new());
  gtk_menu_shell_append(GTK_MENU_SHELL(tray_->menu), exit);
  gtk_widget_show_all(tray_->menu);
  app_indicator_set_menu(tray_->indicator, GTK_MENU(tray_->menu));
  app_indicator_set_status(tray_->indicator, APP_INDICATOR_STATUS_ACTIVE);
}

void ClientDesktop::RemoveTrayIcon() {
  if (!tray_) return;
  app_indicator_set_status(tray_->indicator, APP_INDICATOR_STATUS_PASSIVE);
  g_object_unref(tray_->indicator);
  tray_.reset();
}

void ClientDesktop::Pump() {
  // Does not block: it returns as soon as nothing is ready to dispatch.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Never pumps the main loop itself, so it must not be called on the thread that does: the dialog
// could not take input while this waits.
bool ClientDesktop::Show(SANE_Handle handle, const std::string& productName, const std::function<bool()>& stop) {
  auto run = std::make_shared<DialogRun>();
  run->handle = handle;
  run->productName = productName;
  std::future<bool> answer = run->answer.get_future();
  RunOnMainLoop([run] {
    run->dialog = std::make_unique<ScannerSettingsDialog>(run->handle, run->productName,
                                                          [run](bool confirmed) { run->answer.set_value(confirmed); });
    run->dialog->Present();
  });
  bool cancelAsked = false;
  // The 100 ms timeout exists to poll stop(): a stop raised at 250 ms is noticed at about 300.
  // Cancel is requested once, and the loop still waits for the answer, so the dialog must answer a
  // cancel too.
  while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    if (cancelAsked || !stop()) continue;
    cancelAsked = true;
    RunOnMainLoop([run] {
      if (run->dialog) run->dialog->Cancel();
    });
  }
  bool confirmed = answer.get();
  // The dialog's widgets go on the thread that made them.
  RunOnMainLoop([run] { run->dialog.reset(); });
  return confirmed;
}
