#pragma once
// The web server's side of one scanning session with the desktop scanning client on the
// operator's computer. Only the browser can reach that client (http://127.0.0.1:9003), so the
// requests of the scanning protocol are functions of our static script
// "qmv/qmk_scan_client.js", called by name; each reply comes back through a scripted signal
// of the controller. The pages come another way: the client posts them to "/vlr_uploadsvc"
// and the session's page receiver hands them over here, in order.
//
// Life: no session → create_scan_session → on_session_start (token, proof) →
// on_session_create (session id, receiver, scanner list asked) → settings dialogs and one
// scan → close_scan_session (cancel, destructor or owner) → no session. Deleting the
// controller closes the session; it may be deleted from inside its own signals' slots.

#include <common/ScanPeerSettings.h>
#include <webui/Signal.h>
#include <webui/SignalConnection.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class qmk_app;
class qlr_receive_image;
class qmk_scan_client_signals;
class varn_img_view;

namespace webui {
class WDialog;
class WProgressBar;
class WPushButton;
class WText;
class WTimer;
}  // namespace webui

class qmk_scan_client {
 public:
  // The protocol version the client should speak.
  static constexpr const char* kProtocolVersion = "1.2";
  // How long the scan's end waits for a missing page, and the step of that wait.
  static constexpr std::chrono::milliseconds kMissingPageWait{10000};
  static constexpr std::chrono::milliseconds kMissingPageStep{500};

  qmk_scan_client(qmk_app& app, webui::WDialog* owner);
  ~qmk_scan_client();
  qmk_scan_client(const qmk_scan_client&) = delete;
  qmk_scan_client& operator=(const qmk_scan_client&) = delete;

  void add_cors_code();
  void create_scan_session();
  void close_scan_session();
  void get_scanner_list();
  bool show_scanner_settings(const std::string& scanner_name);
  bool scan_now(const std::string& scanner_name, bool show_dialog);
  void scanCancelProcess();
  void scanProgress_timer_function();
  void OnResourceFileReceived(const std::string& kind, const std::string& name, const std::string& path,
                              const std::string& params);

  void on_session_start(const std::string& reply);
  void on_session_create(const std::string& reply);
  void on_session_close(const std::string& reply);
  void onScannerListRec(const std::string& reply);
  void onScannerSettingsEnd(const std::string& reply);
  void onScannerScanEnd(const std::string& reply);
  void onGetTransferStatus(const std::string& reply);

  // The reply's bytes as text for the XML parser (the client answers in UTF-8).
  static std::string ConvertMBSToBSTR(const std::string& reply);
  // The progress text: the format's two "%d" and two "%.02f" filled in order.
  static std::string ProgressText(const std::string& format, int received, int total, double sent_kb, double total_kb);

  const std::string& error_text() const { return error_text_; }
  const std::vector<std::string>& scanner_names() const { return scanner_names_; }
  const std::string& default_scanner() const { return default_scanner_; }
  void set_default_scanner(const std::string& name) { default_scanner_ = name; }
  const std::string& session_id() const { return session_id_; }

  // Held by the signals' widget, so that a slot may delete the controller.
  webui::Signal<>& list_received();
  webui::Signal<std::string, std::string, std::string, std::string>& page_received();
  webui::Signal<>& scan_finished();

 private:
  std::string Loc(const std::string& text) const;
  void Run(const std::string& function, std::vector<std::string> arguments);
  void ShowInstallDialog();
  void CloseDialog();
  bool ClearSession();
  void WaitForMissingPages(int total_pages);
  void ShowUploadError(const std::string& text);

  qmk_app& app_;
  webui::WDialog* owner_;
  std::string cda_;
  std::string error_text_;
  std::string session_id_;
  std::unique_ptr<qlr_receive_image> receiver_;
  std::unique_ptr<webui::WDialog> dialog_;
  varn_img_view* preview_ = nullptr;
  webui::WText* status_text_ = nullptr;
  webui::WText* upload_error_ = nullptr;
  webui::WProgressBar* progress_bar_ = nullptr;
  std::unique_ptr<webui::WTimer> timer_;
  webui::WPushButton* cancel_button_ = nullptr;
  std::string last_page_;
  std::string shown_page_;
  qmk_scan_client_signals* signals_ = nullptr;  // in the page's timer area, owned there
  std::vector<webui::SignalConnection> reply_connections_;
  webui::SignalConnection scan_end_connection_;
  webui::SignalConnection transfer_status_connection_;
  std::vector<std::string> scanner_names_;
  std::string default_scanner_;
  int total_files_ = 0;
  int pages_received_ = 0;
  std::unique_ptr<webui::WDialog> install_dialog_;
  ScanPeerSettings peers_ = ScanPeerSettings::Load();
};
