/*
 * Carries out the page's scanner requests: it finds the session, picks the action from `acc` and
 * writes the XML reply. List, settings and scan hold the session's twain_mutex and so run one at a
 * time within a session. The transfer status does not take that mutex, so it can answer while a
 * scan runs. Settings and scan also mark the shared scanner state busy, which a closing session
 * and the ending program wait on.
 */
#include "qlr_scanner.h"

#include "ProtocolReply.h"
#include "ScanTransfers.h"
#include "qlr_session.h"

#include <common/HtmlEscape.h>

#include <thread>

namespace {

constexpr auto kQueueWait = std::chrono::milliseconds(100);

}  // namespace

qlr_scanner::qlr_scanner(qlr_session& sessions) : sessions_(sessions) { setServedOnOwnThread(true); }

qlr_scanner::~qlr_scanner() { beingDeleted(); }

void qlr_scanner::handleRequest(const webui::Http::Request& request, webui::Http::Response& response) {
  if (AnswerPreflight(request, response)) return;
  AddCrossOriginHeaders(request, response);
  // Holding the pointer keeps the session object alive through the action, even when a close takes
  // it out of the registry meanwhile.
  std::shared_ptr<qlr_scan_session> session = sessions_.FindScanSession(request);
  if (!session) {
    response.out() << ReplyHead("get_version") << "\t<error text=\"invalid session id\"/>\n" << kReplyEnd;
    return;
  }
  if (!HasParameter(request, "acc")) {
    response.out() << ReplyHeadWithError("invalid_method") << kReplyEnd;
    return;
  }
  // An action that matches no branch leaves the body empty, unlike a missing one, which gets an
  // error.
  const std::string action = Parameter(request, "acc");
  const std::string scanner = Parameter(request, "scanner");
  SetContentType(response, kXmlContentType);
  if (action == "get_scanner_list") {
    GetScannerList(*session, response.out());
  } else if (action == "show_scanner_settings") {
    // The outcome is not reported: the reply is the same when the operator cancels or the device
    // does not open.
    ShowScannerSettings(*session, scanner);
    response.out() << ReplyHead("get_version") << kReplyEnd;
  } else if (action == "scan_now") {
    ScanNow(*session, scanner, Parameter(request, "ui") == "1", response.out());
  } else if (action == "get_transfer_status") {
    GetTransferStatus(*session, response.out());
  }
}

void qlr_scanner::GetScannerList(qlr_scan_session& session, std::ostream& out) {
  std::lock_guard lock(session.twain_mutex);
  TwainApp& twain = *session.twain;
  out << ReplyHead("get_version");
  // When the list cannot be opened the reply simply has no sources. Ids start at 1, so a default
  // of 0 marks none.
  if (twain.OpenDSM()) {
    const int defaultId = twain.GetDefaultSource();
    for (const TwainSource& source : twain.sources()) {
      out << "\t<source ProductName=\"" << HtmlEscaped(source.ProductName) << "\"";
      if (source.Id == defaultId) out << " default=\"true\"";
      out << "/>\n";
    }
    twain.CloseDSM();
  }
  out << kReplyEnd;
}

void qlr_scanner::ShowScannerSettings(qlr_scan_session& session, const std::string& scanner) {
  // Made before the lock and destroyed after it, so the idle wait also covers an action still
  // queueing for the mutex.
  ScannerBusy busy(session.state.idle);
  std::lock_guard lock(session.twain_mutex);
  TwainApp& twain = *session.twain;
  if (!twain.OpenDSM()) return;
  const int id = twain.FindSource(scanner);
  // FindSource gives 0 when no device matches, but OpenSource takes 0 as the default device; the
  // test keeps an unknown name from opening another scanner.
  if (id > 0 && twain.OpenSource(id)) {
    twain.EnableSourceUIOnly();
    twain.CloseSource();
  }
  twain.CloseDSM();
}

void qlr_scanner::ScanNow(qlr_scan_session& session, const std::string& scanner, bool showDialog, std::ostream& out) {
  ScannerBusy busy(session.state.idle);
  page_count_ = 0;
  out << ReplyHead("scan_now");
  // The reply uses this local count, because a scan in another session can overwrite page_count_.
  int pages = 0;
  bool started = false;
  {
    // Held for the scan alone: during the upload wait below, the session's list and settings
    // requests can get the mutex.
    std::lock_guard lock(session.twain_mutex);
    started = RunScanSequence(session, scanner, showDialog, pages);
    page_count_ = pages;
  }
  if (!started) {
    out << kReplyEnd;
    return;
  }
  while (!session.QueueEmpty() && !session.closing && !session.state.exitFlag) std::this_thread::sleep_for(kQueueWait);
  // The wait also ends when the session closes or the program exits, so totalpages counts scanned
  // pages, not stored ones.
  out << "<scanresult status=\"ok\" totalpages=\"" << pages << "\"/>\n" << kReplyEnd;
}

void qlr_scanner::GetTransferStatus(qlr_scan_session& session, std::ostream& out) {
  out << ReplyHead("get_version") << "\t<sessionstatus total_bytes=\"" << session.total_bytes.load()
      << "\" total_bytes_sent=\"" << session.total_bytes_sent.load() << "\" total_files=\""
      << session.total_files.load() << "\" transfered_files=\"" << session.transfered_files.load() << "\"";
  // What the scan dialog shows of a page the web server did not store.
  const std::string error = session.last_error_text();
  if (!error.empty()) out << " last_error=\"" << HtmlEscaped(error) << "\"";
  out << "/>\n" << kReplyEnd;
}
