/*
 * Hands out start tokens, turns a proven token into a scan session and closes sessions again. A
 * token is queued by session_start and taken out by session_create, which checks the proof and
 * registers a session; the page then names it by `sesid`. One mutex guards both lists and is held
 * only for work on them, not while a session closes, since that can wait for a scanner.
 */
#include "qlr_session.h"

#include "HandshakeCipher.h"
#include "ProtocolReply.h"

#include <common/GuidString.h>

// A close waits for the session's upload and scan, so requests run on threads of their own.
qlr_session::qlr_session(ClientState& state) : state_(state) { setServedOnOwnThread(true); }

qlr_session::~qlr_session() {
  beingDeleted();
  // After an earlier CloseAll, as at the end of Run, this finds an empty list.
  CloseAll();
}

void qlr_session::Log(const std::string& text) const { state_.Log(text); }

void qlr_session::handleRequest(const webui::Http::Request& request, webui::Http::Response& response) {
  if (AnswerPreflight(request, response)) return;
  AddCrossOriginHeaders(request, response);
  Log("handleRequest");
  if (!HasParameter(request, "acc")) {
    SetContentType(response, kXmlContentType);
    response.out() << ReplyHead("") << kReplyEnd;
    return;
  }
  const std::string action = Parameter(request, "acc");
  Log("handleRequest " + action);
  SetContentType(response, kXmlContentType);
  if (action == "session_start") {
    response.out() << ReplyHead(action) << "<session_start_token>" << SessionStart() << "</session_start_token>"
                   << kReplyEnd;
  } else if (action == "session_create") {
    response.out() << ReplyHead(action);
    // Missing parameters are named as an error, while a refused proof leaves the reply without a
    // session id or a reason.
    if (!HasParameter(request, "id") || !HasParameter(request, "token"))
      response.out() << "<error text=\"invalid parameters\"/>\n";
    else
      response.out() << SessionCreate(request);
    response.out() << kReplyEnd;
  } else if (action == "session_close") {
    // The reply does not tell whether there was such a session.
    CloseScanSession(request);
    response.out() << ReplyHead(action) << kReplyEnd;
  }
}

std::string qlr_session::SessionStart() {
  std::string token = NewGuidString();
  std::lock_guard lock(mutex_);
  // Dropping one before adding one keeps the size within the limit. A token still waiting when 64
  // newer ones have been added is gone, and its page has to start again.
  if (pending_tokens_.size() >= kMaxPendingTokens) pending_tokens_.pop_front();
  pending_tokens_.push_back(token);
  return token;
}

// Search and removal share one lock, so of two requests with the same token only one gets true.
bool qlr_session::TakePendingToken(const std::string& token) {
  std::lock_guard lock(mutex_);
  for (auto it = pending_tokens_.begin(); it != pending_tokens_.end(); ++it) {
    if (*it != token) continue;
    pending_tokens_.erase(it);
    return true;
  }
  return false;
}

// The proof must decrypt to the token followed directly by the configured suffix: for token "abc"
// and suffix "X", exactly "abcX".
bool qlr_session::ProofMatches(const std::string& token, const std::string& proof) const {
  std::string plain;
  if (!DecryptString(proof, plain, state_.config.peers.handshakeKey)) return false;
  return plain == token + state_.config.peers.handshakeSuffix;
}

std::string qlr_session::SessionCreate(const webui::Http::Request& request) {
  // The parameter names mislead: `id` carries the start token and `token` the encrypted proof.
  const std::string token = Parameter(request, "id");
  // A token allows one attempt, whatever follows.
  if (!TakePendingToken(token) || !ProofMatches(token, Parameter(request, "token"))) return {};
  auto session = std::make_shared<qlr_scan_session>(state_, request.clientAddress(), Parameter(request, "cda"));
  // Copied now, because the move below leaves the session pointer empty.
  std::string id = session->session_id;
  {
    std::lock_guard lock(mutex_);
    sessions_.push_back(std::move(session));
  }
  return "<session_id>" + id + "</session_id>";
}

std::shared_ptr<qlr_scan_session> qlr_session::FindScanSession(const webui::Http::Request& request) {
  const std::string* id = request.getParameter("sesid");
  if (!id) return nullptr;
  std::lock_guard lock(mutex_);
  for (const auto& session : sessions_)
    if (session->session_id == *id) return session;
  return nullptr;
}

bool qlr_session::CloseScanSession(const webui::Http::Request& request) {
  std::shared_ptr<qlr_scan_session> session = FindScanSession(request);
  if (!session) return false;
  {
    std::lock_guard lock(mutex_);
    // Out of the registry before it closes, so that later lookups do not find a session that is
    // shutting down.
    sessions_.remove(session);
  }
  session->Close();
  return true;
}

void qlr_session::CloseAll() {
  std::list<std::shared_ptr<qlr_scan_session>> sessions;
  {
    std::lock_guard lock(mutex_);
    // The swap empties the registry in one step; the slow closes then run without the lock, and
    // lookups are not held up.
    sessions.swap(sessions_);
  }
  for (const auto& session : sessions) session->Close();
}
