#pragma once
// The object of one browser session: at once its web application and the core library's
// client, so every screen reaches the core through it. It owns the signed-in user, the
// live-session table manager, the language and the screen table that the dispatcher fills.

#include <webserver/dialogs/qmk_dialog_keeper.h>
#include <webserver/dialogs/qmk_page_host.h>
#include <webserver/dialogs/qmk_seloption_state.h>
#include "qmk_open_batch.h"
#include "qmk_screen.h"

#include <core/client/varn_client.h>
#include <webui/WApplication.h>
#include <webui/WMessageBox.h>

#include <array>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace webui {
class WDialog;
class WLineEdit;
class WMenu;
class WMenuItem;
class WObject;
class WTimer;
class WVBoxLayout;
class WWidget;
}  // namespace webui

class qmk_sessman;
class varn_progress_dialog;
class qmv_user;

class qmk_app : public webui::WApplication, public varn_client, public qmk_page_host {
 public:
  explicit qmk_app(const webui::WEnvironment& environment);
  ~qmk_app() override;

  // The session of the calling thread; null outside a session or for another application.
  static qmk_app* instance();

  // True when the database fits this program; otherwise the error screen is shown.
  bool CheckDatabaseVersion();

  // Builds the first view: checks, machine identity, account pages, action links, sign-in.
  void createUI();
  // True when the request carried "acc" (whatever then happened).
  bool check_acc();
  // True when the session is signed in; false when an error screen or the login form shows.
  bool CheckLogin();
  // Applies the signed-in user's parameters (last batch, language).
  void LoadUserParams();

  // Switches to the screen of `path` (empty: the current internal path); `target` is the
  // path that "/internalredirect" opens after its delay.
  void OpenCurrentApp(const std::string& path, const std::string& target);
  // Deletes every screen controller and clears the screen-open flag.
  void DeleteScreens() override;
  bool IsEnding() const override { return terminating != 0; }
  void FollowPath(const std::string& path, bool reload) override;
  // Stops the session timer and removes the session's live-session row and map entry.
  void UnregisterSession();
  // Ends the session on the server as signing out does, without asking: its row goes, its
  // browser returns to the login page, and an event of its page replayed afterwards finds no
  // session. For a session an administrator ended, or whose row is gone.
  void EndKilledSession();
  // Ends the live session of that id in this server at once (on its own strand).
  static void EndSessionById(const std::string& session_id);
  // Enters the signed-in session in the session table and the session map (once); the
  // dispatcher does so after building a screen, a screen that lists the sessions before.
  void RegisterSession();

  // The header bar of a screen for `path`; null when the path has none.
  std::unique_ptr<webui::WWidget> headerDisplay(const std::string& path);

  // The session timer's slot: the periodic session-table update.
  void on_session_timer();
  // The redirect timer's slot: opens the stored redirect target.
  void handle_redirect_timeout();

  // The self-test thread's body.
  static int checkalive_thread();

  // Switches the UI language, reloads the translation table and stores the cookie.
  void SwitchLanguage(const std::string& language);
  // Stores a cookie of this web server (lifetime in seconds; 0 clears it).
  void SetSessionCookie(const std::string& name, const std::string& value, int lifetime);
  // A fresh random machine identity, stored in its cookie and used from now on.
  void RenewMachineId();

  // The language of a new session: the cookie "qmk_lang" when sent (empty gives
  // "english"), else "spanish" for a browser locale starting with "es-", else "english".
  static std::string LanguageFromBrowser(const std::string* cookie, const std::string& locale);
  // The kit's locale for a UI language ("spanish" or "english"): the browser's when it is of
  // that language (so "es-MX" keeps its region), else the bare language ("es", "en").
  static std::string LocaleOfLanguage(const std::string& language, const std::string& browser_locale);
  // The server's computer name, as sign-in records show it.
  static std::string ComputerName();

  varn_client& client() { return *this; }
  qmv_user& user() { return *user_; }
  qmk_sessman& sessman() { return *sessman_; }
  bool has_user() const { return user_ != nullptr; }
  // The session-table status text: the internal path, and "|batch=" + the open batch.
  std::string SessionStatusText() const;

  static constexpr int kCookieLifetime = 300000;

  // ---- Session state read and written by the screens ----
  std::unique_ptr<webui::WTimer> session_timer;  // 10000 ms; started by the dispatcher
  int screen_open = 0;                           // 1 while a dispatched screen stands
  // The path of the screen shown ("/" opens "/Dashboard"), which the session table shows.
  std::string shown_path;
  std::mutex session_lock;                        // the session's row, timer and map entry
  std::string last_session_message;               // delivered by the session table
  int terminating = 0;                            // set from the start of destruction on
  std::string machine_id;                         // cookie "qmk_machineid"
  std::unique_ptr<webui::WTimer> redirect_timer;  // single shot 1500 ms, made on first use
  std::string redirect_target;
  std::string return_path;      // where to go after a batch ("/Dashboard")
  std::string document_filter;  // the one document the workspace shows
  qmk_open_batch open_batch;    // the batch an action link opens in the workspace
  qmk_open_batch held_batch;    // the batch the workspace holds, shown in the session table
  std::string workspace_mode;   // "data_entry" or "template_config"
  std::string origin_marker;    // "fromimaplink" for an action-link session
  // The document type whose documents alone the workspace shows when it opens (a
  // "doctype_review" link, a pending note of a document type); the dashboard empties it.
  std::string doctype_review;
  std::string confined_path;  // the one path an action-link session may open
  // Batch creation context, set by the dashboard: the job ("name@id") and the name typed for
  // the new batch ("" when the job does not let users name batches).
  std::string batch_job_text;
  std::string create_batch_name;
  // One controller per screen-table slot, built by the dispatcher.
  std::array<std::unique_ptr<qmk_screen>, static_cast<size_t>(qmk_screen_slot::count)> screens;

  // The capture-table cell editor of the workspace: the open editor (null when none) and its
  // cell (model row and column, the module's row key and item id), its text when it opened,
  // and a keyboard move's target that waits for the table's reload.
  std::string xgrid_edit_text;
  webui::WLineEdit* xgrid_editor = nullptr;  // not owned: the table view's editor
  int xgrid_edit_row = -1;
  int xgrid_edit_column = -1;
  int xgrid_edit_irow = -1;
  int xgrid_edit_itemid = -1;
  int xgrid_next_row = -1;
  int xgrid_next_column = -1;
  int xgrid_move_pending = 0;

  // Progress routing.
  int progress_counter = 0;
  int progress_step = 10;
  std::mutex progress_lock;
  webui::WDialog* progress_dialog = nullptr;  // not owned: a page widget

  // ---- Session services: state icons, progress routing, host callbacks, session table ----
 public:
  static std::string Get_BatchStatusIcon(const std::string& state);
  static std::string Get_DocumentStatusIcon(const std::string& state);
  // Translated; empty for an unknown state.
  std::string Get_DocumentStatusTooltip(const std::string& state) const;

  // The caller owns the dialog; it detaches it (SetProgressApp with none) before deleting it.
  std::unique_ptr<varn_progress_dialog> CreateProgressDialog(const std::string& title, const std::string& message,
                                                             double minimum, double maximum, bool cancellable);
  // Hides and drops the dialog: inside a dialog's exec() a dropped widget is deleted only when
  // the outermost handler ends, so it is hidden at once.
  static void CloseProgressDialog(std::unique_ptr<varn_progress_dialog>& dialog);
  // Routes the core's status texts to the dialog (none: to the console and the log only).
  void SetProgressApp(int total, varn_progress_dialog* dialog);

  void AddStatusText(const std::string& text, int position, int total) override;
  // A database error in the common five-line form ("log_user_activity" with the method, the
  // error's source and description), printed to the console and passed to AddStatusText.
  void ReportDbError(const std::string& method, const std::string& source, const std::string& description);
  long MsgBox(const std::string& caption, const std::string& text, long type, long reserved) override;
  short dlg_seloption_prepare(const std::string& title, const std::string& text) override;
  std::string dlg_seloption_show() override;
  short dlg_seloption_add_column(const std::string& title, const std::string& format) override;
  short dlg_seloption_add_row(const std::string& value) override;
  void dlg_seloption_setrowtext(short row, short column, const std::string& text) override;
  void dlg_seloption_setparam(const std::string& name, const std::string& value) override;

  void OnSessionTimer();
  void update_session_app_timer();
  void HandleSessionMessage(const std::string& own_id, const std::string& message);
  // 1 with the holder's session id and user name when a live session has the batch open.
  int batch_locked_by_user(const std::string& batch_key, std::string& session_id, std::string& user_name);
  // Asks the holder for the batch and, with `show`, waits for the answer in a dialog.
  int RequestBatch(const std::string& session_id, const std::string& user_name, const std::string& batch_key, int show);

  qmk_seloption_state seloption;

  // The one slot of both header menus: logout, account, or the entry's screen.
  void Handle_headerDisplay_System_UserMenuClick(webui::WMenuItem* item);
  struct HeaderEntry;
  // Shows a box with an Ok button over the screen without waiting for it (a handler that
  // calls this goes on); `text` is markup, so callers escape what is text.
  void ShowNotice(const std::string& caption, const std::string& text, webui::Icon icon, const std::string& name);
  // Keeps a non-modal dialog for the session until DropDialog (which may come from one of its
  // own slots: it is destroyed at the end of that event).
  void KeepDialog(std::unique_ptr<webui::WDialog> dialog);
  void DropDialog(webui::WDialog* dialog);

 private:
  void AddHeaderEntries(webui::WMenu& menu, std::span<const HeaderEntry> entries);
  void SelectHeaderEntry(webui::WMenu& menu, const std::string& path);
  void AskLogout();
  void EditAccount();
  void ShowInstantMessage(const std::string& sender, const std::string& text);
  void AskForBatch(const std::string& own_id, const std::string& requester);
  void AnswerBatchRequest(const std::string& own_id, bool accept);
  void RefreshAfterBatchRequest();
  qmk_dialog_keeper session_dialogs_;
  // ---- end of session services ----

 private:
  void BuildSession();
  void SetUpLanguage();
  // Sets the UI language, loads its translation table and the kit's locale to match.
  void ApplyLanguage(const std::string& language);
  void SetUpStyleSheets();
  bool StartsSelfTest() const;
  void ShowDatabaseError();
  void LogLogout();
  void ReadMachineId();
  bool CheckProxyUser();
  bool OpenActionRecord(const std::string& code);
  void ApplyActionLanguage(const std::string& user_id);
  // Switches to the user's own language ("ui_language" "english" or "spanish"); any other
  // value keeps the session's.
  void ApplyUserLanguage(qmv_user& user);
  bool SignInActionUser(const std::string& code, const std::string& action, const std::string& user_id,
                        const std::string& object_key);
  void EndSession();
  webui::WVBoxLayout* BuildPageFrame(const std::string& path, std::unique_ptr<webui::WVBoxLayout>& layout);
  void DispatchPath(const std::string& path, const std::string& target, std::unique_ptr<webui::WVBoxLayout>& layout);
  bool OpenScreen(qmk_screen_slot slot, int argument, webui::WVBoxLayout* layout);
  bool OpenCloudWelcome(std::unique_ptr<webui::WVBoxLayout>& layout);
  void StartRedirect(const std::string& target, webui::WVBoxLayout* layout);

  std::unique_ptr<qmk_sessman> sessman_;
  std::unique_ptr<qmv_user> user_;
  // The login form of this page; it lives until the page is rebuilt or the session ends,
  // so a late click on its widgets never reaches a deleted object.
  std::unique_ptr<webui::WObject> login_screen_;
};
