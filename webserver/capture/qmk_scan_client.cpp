/*
 * Drives a scanner at the user's computer from the web session: Run calls functions of the page's
 * script, and their answers return as text through the signals of a helper widget. The calls go
 * from add_cors_code through create_scan_session, on_session_start and on_session_create to the
 * scanner list and scan_now. An empty session_id_ means there is no session, and requests to the
 * scanner are then dropped. Scanned pages take another way, through receiver_, and go on to the
 * owner as page_received; the end of a scan waits for late pages before it is announced.
 */
#include "qmk_scan_client.h"

#include "qlr_receive_image.h"
#include "qlr_scan_sessions.h"

#include <webserver/canvas/varn_img_view.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_loc.h>

#include <common/CURLEncode.h>
#include <common/StringCipher.h>
#include <core/files/Cqel_xmlutils.h>
#include <core/log/CNFLogAv.h>
#include <core/util/StaticFileUrl.h>
#include <webui/JSignal.h>
#include <webui/WAnchor.h>
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WMessageBox.h>
#include <webui/WProgressBar.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WTimer.h>

#include <cstdio>
#include <filesystem>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr const char* kClientMissing = "Woops, there was an error making the request.";
// A translation key whose marks ProgressText fills by text search, not printf, so the translated
// text never serves as a format string.
constexpr const char* kProgressFormat = "Recibidas %d de %d images digitalizadas<br/>(%.02fkb de %.02fkb)";
// The proof is built in a buffer of this many characters; a longer one is refused.
constexpr std::size_t kProofBuffer = 2048;

// The mark must stand at the very start; a reply with a blank before it does not count as XML. A
// reply shorter than five characters simply compares unequal.
bool IsXml(const std::string& reply) { return reply.compare(0, 5, "<?xml") == 0; }

// The reply loaded as XML; false when it is none or does not load.
bool LoadReply(Cqel_xmlutils& xml, const std::string& reply) {
  // The test comes first so that plain error texts, such as the one for a missing client, never
  // reach the parser.
  return IsXml(reply) && xml.loadXML(qmk_scan_client::ConvertMBSToBSTR(reply));
}

// Callers go to the node with GoNode first and pass only the attribute's name. Text that does not
// start with a number gives 0.
int IntAttribute(Cqel_xmlutils& xml, const std::string& name) {
  return std::atoi(xml.NodeAttribValue(pugi::xml_node(), name).c_str());
}

// Two decimals for the kilobyte figures: 1536 bytes arrive as 1.5 and become "1.50".
std::string Fixed2(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

// The widget that owns the reply signals and the controller's own signals. It sits in the
// page's timer area, so replies also arrive while a modal dialog is open, and it is deleted
// deferred, so a signal outlives a slot that deletes the controller.
class qmk_scan_client_signals : public webui::WContainerWidget {
 public:
  // Not hidden: events of hidden widgets are dropped. Being empty, it shows nothing.
  webui::JSignal<std::string> session_start{this, "on_session_start"};
  webui::JSignal<std::string> session_create{this, "on_session_create"};
  webui::JSignal<std::string> session_close{this, "on_session_close"};
  webui::JSignal<std::string> scanner_list{this, "onScannerListRec"};
  webui::JSignal<std::string> settings_end{this, "onScannerSettingsEnd"};
  webui::JSignal<std::string> scan_end{this, "onScannerScanEnd"};
  webui::JSignal<std::string> transfer_status{this, "onGetTransferStatus"};
  // These three are raised by the server code for the controller's owner; unlike the ones above
  // they have no name that the page's script could call.
  webui::Signal<> list_received;
  webui::Signal<std::string, std::string, std::string, std::string> page_received;
  webui::Signal<> scan_finished;
};

qmk_scan_client::qmk_scan_client(qmk_app& app, webui::WDialog* owner) : app_(app), owner_(owner) {
  CNFLogAv log(kTraceModule, "qmk_scan_client::qmk_scan_client");
  // The page's timer area owns the widget and signals_ only points to it, so the destructor has to
  // remove it there.
  signals_ = app_.timerRoot()->addNew<qmk_scan_client_signals>();
}

qmk_scan_client::~qmk_scan_client() {
  CNFLogAv log(kTraceModule, "qmk_scan_client::~qmk_scan_client");
  // The replies are cut off first, so none can reach a handler while the members below are being
  // taken down.
  for (auto& connection : reply_connections_) connection.disconnect();
  scan_end_connection_.disconnect();
  transfer_status_connection_.disconnect();
  // Still needs session_id_ and the page's script, so it comes before the widget is removed.
  close_scan_session();
  CloseDialog();
  install_dialog_.reset();
  // The owner's slots go too; after this the owner hears nothing more from this controller.
  signals_->list_received.disconnectAll();
  signals_->page_received.disconnectAll();
  signals_->scan_finished.disconnectAll();
  app_.timerRoot()->removeWidget(signals_);
}

webui::Signal<>& qmk_scan_client::list_received() { return signals_->list_received; }
webui::Signal<std::string, std::string, std::string, std::string>& qmk_scan_client::page_received() {
  return signals_->page_received;
}
webui::Signal<>& qmk_scan_client::scan_finished() { return signals_->scan_finished; }

std::string qmk_scan_client::Loc(const std::string& text) const { return qmk_loc(app_, text); }

// Returns the reply unchanged, so the parser gets exactly the text the browser sent.
std::string qmk_scan_client::ConvertMBSToBSTR(const std::string& reply) { return reply; }

// Fills the four marks in a fixed order: received, total, sent, total size. With 2, 5, 1.5 and 4
// the text reads "Recibidas 2 de 5" and "1.50kb de 4.00kb".
std::string qmk_scan_client::ProgressText(const std::string& format, int received, int total, double sent_kb,
                                          double total_kb) {
  const std::pair<const char*, std::string> fills[] = {{"%d", std::to_string(received)},
                                                       {"%d", std::to_string(total)},
                                                       {"%.02f", Fixed2(sent_kb)},
                                                       {"%.02f", Fixed2(total_kb)}};
  std::string text = format;
  std::size_t from = 0;
  for (const auto& [mark, value] : fills) {
    const std::size_t at = text.find(mark, from);
    // A translation that lacks a mark ends the filling there, and the rest of the text stays as it
    // is.
    if (at == std::string::npos) break;
    text.replace(at, std::string(mark).size(), value);
    // The search goes on behind the inserted value, so text just put in is never taken for a mark.
    from = at + value.size();
  }
  return text;
}

// The arguments travel as a JSON array of strings, so numbers and flags are turned into text by
// the caller. The vector is taken by value and emptied into the array.
void qmk_scan_client::Run(const std::string& function, std::vector<std::string> arguments) {
  nlohmann::json list = nlohmann::json::array();
  for (auto& argument : arguments) list.push_back(std::move(argument));
  app_.callJavaScriptFunction(function, list);
}

// Has to run before the first request: it loads the script, connects the reply handlers and only
// then tells the script where to send its replies.
void qmk_scan_client::add_cors_code() {
  CNFLogAv log(kTraceModule, "qmk_scan_client::add_cors_code");
  const webui::WEnvironment& environment = app_.environment();
  cda_ = environment.urlScheme() + "://" + environment.hostName();
  app_.require(url_addLastVersionToFile("qmv/qmk_scan_client.js", app_.GetInstallationFolder()));
  auto connect = [this](webui::JSignal<std::string>& signal, void (qmk_scan_client::*handler)(const std::string&)) {
    return signal.connect([this, handler](const std::string& reply) { (this->*handler)(reply); });
  };
  // Kept together for the destructor. The scan end and the transfer status are held apart because
  // onScannerScanEnd disconnects each at its own moment.
  reply_connections_ = {connect(signals_->session_start, &qmk_scan_client::on_session_start),
                        connect(signals_->session_create, &qmk_scan_client::on_session_create),
                        connect(signals_->session_close, &qmk_scan_client::on_session_close),
                        connect(signals_->scanner_list, &qmk_scan_client::onScannerListRec),
                        connect(signals_->settings_end, &qmk_scan_client::onScannerSettingsEnd)};
  scan_end_connection_ = connect(signals_->scan_end, &qmk_scan_client::onScannerScanEnd);
  transfer_status_connection_ = connect(signals_->transfer_status, &qmk_scan_client::onGetTransferStatus);
  // Gives the script the id of the widget whose signals it must raise, and the scheme and host of
  // this page. Coming last, it finds the handlers already connected.
  Run("qmk_scan_client.declare", {signals_->id(), cda_});
}

// Only sends the request; the session exists once on_session_create has accepted an id.
void qmk_scan_client::create_scan_session() {
  CNFLogAv log(kTraceModule, "qmk_scan_client::create_scan_session");
  Run("qlr_scanner_session_start", {});
}

// Forgets the session on the server side only and returns false when there was none. The client is
// told by close_scan_session, which calls this afterwards.
bool qmk_scan_client::ClearSession() {
  if (session_id_.empty()) return false;
  qlr_scan_sessions::Remove(session_id_);
  receiver_.reset();
  // The core has copied the pages taken into the batch; the spool folder goes with the session.
  std::error_code ignored;
  // The error code keeps a missing or locked folder from throwing. The path is made from
  // session_id_, so the id is cleared after this.
  std::filesystem::remove_all(qlr_scan_sessions::SessionFolder(session_id_), ignored);
  session_id_.clear();
  return true;
}

void qmk_scan_client::close_scan_session() {
  CNFLogAv log(kTraceModule, "qmk_scan_client::close_scan_session");
  if (session_id_.empty()) return;
  // Sent before ClearSession, which empties the id the message needs. The answer is not awaited.
  Run("qlr_scanner_session_close", {session_id_});
  ClearSession();
}

void qmk_scan_client::get_scanner_list() {
  if (session_id_.empty()) return;
  Run("qlr_scanner_get_scanner_list", {session_id_});
}

void qmk_scan_client::scanCancelProcess() {
  CNFLogAv log(kTraceModule, "qmk_scan_client::scanCancelProcess");
  close_scan_session();
}

// May be called with nothing open, and is called before each new dialog. The timer goes first
// because its slot uses the widgets; the dialog owns those, so the plain pointers are set to null
// once it is gone and late replies can test them.
void qmk_scan_client::CloseDialog() {
  if (timer_) timer_->stop();
  timer_.reset();
  if (dialog_) dialog_->hide();
  dialog_.reset();
  preview_ = nullptr;
  status_text_ = nullptr;
  upload_error_ = nullptr;
  progress_bar_ = nullptr;
  cancel_button_ = nullptr;
}

// Answers the start token with a proof, the token and a suffix encrypted with the handshake key,
// and asks for the session with both. A reply that is neither XML with a token nor the exact text
// for a missing client is ignored.
void qmk_scan_client::on_session_start(const std::string& reply) {
  CNFLogAv log(kTraceModule, "qmk_scan_client::on_session_start");
  Cqel_xmlutils xml;
  if (LoadReply(xml, reply) && xml.GoNode("//vlr/session_start_token")) {
    const std::string token = xml.NodeValue(xml.CurrentNode());
    std::string cipher;
    // A cipher text of 2047 characters still passes, one of 2048 is refused. On refusal no session
    // is requested, so session_id_ stays empty.
    if (!EncryptString(token + peers_.handshakeSuffix, cipher, peers_.handshakeKey) || cipher.size() >= kProofBuffer) {
      log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "start token refused: its proof does not fit");
      return;
    }
    // Only the proof is URL-encoded; the token goes along as it was received.
    Run("qlr_scanner_session_create", {CURLEncode().URLEncode(cipher), token});
  }
  if (reply == kClientMissing) ShowInstallDialog();
}

void qmk_scan_client::ShowInstallDialog() {
  install_dialog_ = std::make_unique<webui::WDialog>(Loc("Instalación del plug-in de digitalización"));
  install_dialog_->setObjectName("qmk_scan_install_dialog");
  auto* text = install_dialog_->contents()->addNew<webui::WText>(
      Loc("No se ha detectado el plug-in de digitalización necesario."));
  text->addStyleClass("centered");
  text->setInline(false);
  auto* link = install_dialog_->contents()->addNew<webui::WAnchor>(webui::WLink("./qmv/plugins/varn_webclient.exe"),
                                                                   Loc("Instalar plug-in de digitalización"));
  link->setObjectName("qmk_scan_install_link");
  link->setInline(false);
  link->addStyleClass("centered");
  auto* close = install_dialog_->footer()->addNew<webui::WPushButton>(Loc("Cerrar"));
  close->setObjectName("qmk_scan_install_close");
  close->setIcon(webui::WLink("qmv/icons_o/16x16/delete.png"));
  close->addStyleClass("centered");
  // Hidden at once: the deletion waits for the end of the handler that opened the scan dialog.
  close->clicked().connect([this] {
    install_dialog_->hide();
    install_dialog_.reset();
  });
  install_dialog_->show();
}

// Turns the reply into the working session: the id is registered, then remembered, then given a
// receiver, and the scanner list is requested last because that request needs session_id_.
void qmk_scan_client::on_session_create(const std::string& reply) {
  CNFLogAv log(kTraceModule, "qmk_scan_client::on_session_create");
  // An earlier session is dropped before the reply is examined, so a failed reply leaves no
  // session at all and not the old one.
  ClearSession();
  Cqel_xmlutils xml;
  if (!LoadReply(xml, reply)) return;
  // Another version only brings up a message; the session is set up all the same.
  if (xml.GoNode("//vlr") && xml.NodeAttribValue(pugi::xml_node(), "version") != kProtocolVersion)
    webui::WMessageBox::show(
        Loc("Acción"),
        qmk_fill_text(Loc("Por favor, actualize el Plug-in de digitalización a versión '%s'"), {kProtocolVersion}),
        webui::StandardButton::Ok);
  if (!xml.GoNode("//vlr/session_id")) return;
  const std::string id = xml.NodeValue(xml.CurrentNode());
  // A refused id is never stored, so scan_now and the other requests keep returning at their check
  // for an empty id.
  if (!qlr_scan_sessions::Add(id)) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "scanning session id refused: " + id);
    return;
  }
  session_id_ = id;
  receiver_ = std::make_unique<qlr_receive_image>(session_id_, app_.sessionId());
  receiver_->page_received().connect(
      [this](const std::string& kind, const std::string& name, const std::string& path, const std::string& params) {
        OnResourceFileReceived(kind, name, path, params);
      });
  get_scanner_list();
}

// Changes nothing: close_scan_session has already cleared the session without waiting for this
// answer.
void qmk_scan_client::on_session_close(const std::string& /*reply*/) {
  CNFLogAv log(kTraceModule, "qmk_scan_client::on_session_close");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, "scanning session closed");
}

void qmk_scan_client::onScannerListRec(const std::string& reply) {
  CNFLogAv log(kTraceModule, "qmk_scan_client::onScannerListRec");
  // Emptied before the reply is read, so a failed request does not leave the scanners of an
  // earlier one.
  default_scanner_.clear();
  scanner_names_.clear();
  Cqel_xmlutils xml;
  if (!IsXml(reply)) {
    error_text_ = Loc("Instale plug-in cliente para digitalizar");
  } else if (!xml.loadXML(ConvertMBSToBSTR(reply))) {
    error_text_ = qmk_fill_text("%s (%s)", {Loc("Error recuperando lista de escaneres"), xml.GetLastParseError()});
  } else {
    error_text_.clear();
    // If several sources carry the default mark the last one wins; if none does, default_scanner_
    // stays empty.
    std::string marked;
    for (const pugi::xpath_node& source : xml.SelectNodes("/vlr/source")) {
      const std::string name = xml.NodeAttribValue(source.node(), "ProductName");
      scanner_names_.push_back(name);
      if (xml.NodeAttribValue(source.node(), "default") == "true") marked = name;
    }
    default_scanner_ = marked;
  }
  // Raised after a failure too, so the listener has to look at error_text_ to tell an empty list
  // from an error.
  signals_->list_received.emit();
}

// True means only that the request went out; the dialog stays until onScannerSettingsEnd. False
// means there is no session, and nothing is opened.
bool qmk_scan_client::show_scanner_settings(const std::string& scanner_name) {
  CNFLogAv log(kTraceModule, "qmk_scan_client::show_scanner_settings");
  if (session_id_.empty()) return false;
  CloseDialog();
  dialog_ = std::make_unique<webui::WDialog>(Loc("Configuración del escaner"));
  dialog_->setObjectName("qmk_scan_settings_dialog");
  dialog_->addStyleClass("centered");
  auto* text = dialog_->contents()->addNew<webui::WText>(Loc("Esperando fin de configuración del escaner"));
  text->setInline(false);
  auto* cancel = dialog_->contents()->addNew<webui::WPushButton>(Loc("Cancelar"));
  cancel->setObjectName("qmk_scan_settings_cancel");
  cancel->setIcon(webui::WLink("qmv/icons_o/16x16/delete.png"));
  cancel->setInline(false);
  cancel->addStyleClass("centered");
  // Cancelling ends the whole scanning session, not just the settings, and calls the end handler
  // itself so that the dialog closes without an answer from the client.
  cancel->clicked().connect([this] {
    scanCancelProcess();
    onScannerSettingsEnd("");
  });
  dialog_->show();
  Run("qlr_scanner_show_scanner_settings", {session_id_, CURLEncode().URLEncode(scanner_name)});
  return true;
}

void qmk_scan_client::onScannerSettingsEnd(const std::string& /*reply*/) {
  CNFLogAv log(kTraceModule, "qmk_scan_client::onScannerSettingsEnd");
  CloseDialog();
}

// Builds the progress dialog first and sends the request last, so that the first replies already
// find their widgets. False means no session; true says only that the scan was requested.
bool qmk_scan_client::scan_now(const std::string& scanner_name, bool show_dialog) {
  CNFLogAv log(kTraceModule, "qmk_scan_client::scan_now");
  if (session_id_.empty()) return false;
  total_files_ = 0;
  // Counts the pages of this scan alone, because WaitForMissingPages compares it with the total
  // reported at the end.
  pages_received_ = 0;
  CloseDialog();
  dialog_ = std::make_unique<webui::WDialog>(Loc("Digitalización"));
  dialog_->setObjectName("qmk_scan_progress_dialog");
  dialog_->addStyleClass("centered");
  status_text_ = dialog_->contents()->addNew<webui::WText>(ProgressText(Loc(kProgressFormat), 0, 0, 0, 0));
  status_text_->setObjectName("qmk_scan_progress_text");
  status_text_->setInline(false);
  status_text_->addStyleClass("centered");
  // The desktop client's word on a page the web server did not store; shown while it lasts.
  upload_error_ = dialog_->contents()->addNew<webui::WText>("", webui::TextFormat::Plain);
  upload_error_->setObjectName("qmk_scan_upload_error");
  upload_error_->setInline(false);
  upload_error_->addStyleClass("centered text-danger");
  upload_error_->hide();
  auto* frame = dialog_->contents()->addNew<webui::WContainerWidget>();
  frame->setMargin(webui::WLength(0));
  frame->addStyleClass("d-flex justify-content-center");
  preview_ = frame->addNew<varn_img_view>();
  preview_->setObjectName("qmk_scan_preview");
  preview_->resize(webui::WLength(400), webui::WLength(400));
  preview_->setAttributeValue("style", "border: 1px inset lightgray;");
  cancel_button_ = dialog_->contents()->addNew<webui::WPushButton>(Loc("Cancelar"));
  cancel_button_->setObjectName("qmk_scan_cancel");
  cancel_button_->setIcon(webui::WLink("qmv/icons_o/16x16/delete.png"));
  cancel_button_->addStyleClass("centered");
  cancel_button_->clicked().connect([this] { scanCancelProcess(); });
  progress_bar_ = dialog_->contents()->addNew<webui::WProgressBar>();
  progress_bar_->setObjectName("qmk_scan_progress_bar");
  progress_bar_->setWidth(webui::WLength(400));
  progress_bar_->addStyleClass("centered");
  dialog_->show();
  timer_ = std::make_unique<webui::WTimer>();
  // Once a second the timer asks for the transfer status and brings the preview up to date.
  timer_->setInterval(std::chrono::milliseconds(1000));
  timer_->timeout().connect([this](const webui::WMouseEvent&) { scanProgress_timer_function(); });
  timer_->start();
  Run("qlr_scanner_scan_now", {session_id_, CURLEncode().URLEncode(scanner_name), show_dialog ? "1" : "0"});
  return true;
}

// The request's answer arrives later in onGetTransferStatus, so the figures shown belong to an
// earlier tick.
void qmk_scan_client::scanProgress_timer_function() {
  if (progress_bar_ && progress_bar_->isHidden()) progress_bar_->show();
  if (!session_id_.empty()) Run("qlr_scanner_get_transfer_status", {session_id_});
  // The image is loaded only when the path has changed. If three pages arrive within one tick, the
  // preview shows just the third.
  if (preview_ && !last_page_.empty() && last_page_ != shown_page_) {
    shown_page_ = last_page_;
    preview_->SetImage(last_page_);
    preview_->ZoomAll();
  }
}

void qmk_scan_client::onGetTransferStatus(const std::string& reply) {
  Cqel_xmlutils xml;
  if (!LoadReply(xml, reply) || !xml.GoNode("//vlr/sessionstatus")) return;
  const int total_bytes = IntAttribute(xml, "total_bytes");
  const int bytes_sent = IntAttribute(xml, "total_bytes_sent");
  total_files_ = IntAttribute(xml, "total_files");
  const int files_sent = IntAttribute(xml, "transfered_files");
  // The answer may come after the dialog was closed; the file total is kept even then, and only
  // the display is skipped.
  if (!progress_bar_) return;
  // Bar and text both count in kilobytes: 1536000 bytes give a range from 0 to 1500.
  progress_bar_->setRange(0, total_bytes / 1024.0);
  progress_bar_->setValue(bytes_sent / 1024.0);
  if (status_text_)
    status_text_->setText(
        ProgressText(Loc(kProgressFormat), files_sent, total_files_, bytes_sent / 1024.0, total_bytes / 1024.0));
  if (upload_error_) ShowUploadError(xml.NodeAttribValue(pugi::xml_node(), "last_error"));
}

void qmk_scan_client::ShowUploadError(const std::string& text) {
  // The status arrives every second, mostly with the same word, so an unchanged text leaves the
  // widget alone. An empty one hides it again.
  if (text == upload_error_->text()) return;
  upload_error_->setText(text);
  upload_error_->setHidden(text.empty());
}

void qmk_scan_client::OnResourceFileReceived(const std::string& kind, const std::string& name, const std::string& path,
                                             const std::string& params) {
  CNFLogAv log(kTraceModule, "qmk_scan_client::OnResourceFileReceived");
  last_page_ = path;
  signals_->page_received.emit(kind, name, path, params);
  // Counted after the owner's slots have run, so a page that the wait below counts has already
  // been handed on.
  ++pages_received_;
}

// Keeps the session's events running until the announced pages are in, or until no page has come
// for longer than kMissingPageWait. The limit applies to silence, not to the whole wait, so a slow
// but steady transfer is not cut off. With a total of 0 it returns at once.
void qmk_scan_client::WaitForMissingPages(int total_pages) {
  auto idle = std::chrono::milliseconds(0);
  int seen = pages_received_;
  while (pages_received_ < total_pages && idle <= kMissingPageWait) {
    app_.processEventsFor(kMissingPageStep);
    if (!session_id_.empty()) Run("qlr_scanner_get_transfer_status", {session_id_});
    app_.processEvents();
    // A new page sets the silence back to zero; a round without one adds a step. At 3 of 5 pages,
    // the arrival of the fourth starts the full waiting time again.
    idle = pages_received_ == seen ? idle + kMissingPageStep : std::chrono::milliseconds(0);
    seen = pages_received_;
  }
}

void qmk_scan_client::onScannerScanEnd(const std::string& reply) {
  CNFLogAv log(kTraceModule, "qmk_scan_client::onScannerScanEnd");
  // Disconnected first because the wait below processes events, and a second end reply would enter
  // this function again. Another scan's end is heard only after add_cors_code has connected the
  // signal anew.
  scan_end_connection_.disconnect();
  Cqel_xmlutils xml;
  if (LoadReply(xml, reply) && xml.GoNode("//vlr/scanresult")) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
               "scan ended: " + xml.NodeAttribValue(pugi::xml_node(), "status"));
    // The transfer status is still connected here, so the progress display keeps moving during the
    // wait. A reply without a scan result skips it.
    WaitForMissingPages(IntAttribute(xml, "totalpages"));
  }
  transfer_status_connection_.disconnect();
  CloseDialog();
  // The owner may delete this controller here: nothing of it is touched afterwards.
  signals_->scan_finished.emit();
}
