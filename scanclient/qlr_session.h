#pragma once
// "/qlr_session": session start, create (the handshake) and close, and the registry of the
// pending start tokens and the open scan sessions that the other resources look sessions up in.

#include "ClientState.h"
#include "qlr_scan_session.h"

#include <webui/WResource.h>

#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>

class qlr_session : public webui::WResource {
 public:
  // At most this many start tokens wait at a time; the oldest goes first.
  static constexpr size_t kMaxPendingTokens = 64;

  explicit qlr_session(ClientState& state);
  ~qlr_session() override;

  void handleRequest(const webui::Http::Request& request, webui::Http::Response& response) override;

  // The session named by `sesid` (exact comparison), or none; the session stays alive while
  // the caller holds it.
  std::shared_ptr<qlr_scan_session> FindScanSession(const webui::Http::Request& request);
  // Closes and removes the session named by `sesid`; true when there was one.
  bool CloseScanSession(const webui::Http::Request& request);
  // Closes every session, as at the end of the program.
  void CloseAll();

  ClientState& state() { return state_; }

 private:
  std::string SessionStart();
  // The `session_id` line on success, nothing when the proof is refused.
  std::string SessionCreate(const webui::Http::Request& request);
  bool TakePendingToken(const std::string& token);
  bool ProofMatches(const std::string& token, const std::string& proof) const;
  void Log(const std::string& text) const;

  ClientState& state_;
  std::mutex mutex_;  // the tokens and the sessions list
  std::deque<std::string> pending_tokens_;
  std::list<std::shared_ptr<qlr_scan_session>> sessions_;
};
