#pragma once
// The live-session table: one row per signed-in browser session with its status text and at
// most one pending message "kind|user|payload" that another session leaves for it.

#include <chrono>
#include <string>

class varn_client;

class qmk_sessman {
 public:
  using time_point = std::chrono::system_clock::time_point;

  explicit qmk_sessman(varn_client& client);

  // The first characters of the identity's SHA-256, as rows show it (empty for empty): enough
  // to tell a person's machines apart, never enough to sign in with.
  static std::string machine_fingerprint(const std::string& machineid);

  // Enters (or replaces) the session's row, without a message. The row keeps only the
  // machine identity's fingerprint: the identity signs a remembered session in, so it is a
  // credential that a reader of the table must not get.
  int create_session(const std::string& sid, const std::string& uid, time_point start, time_point last,
                     const std::string& machineid, const std::string& ip, const std::string& status);
  // Writes the row and returns its pending message (empty when none); 0 when the row is gone.
  int update_session(const std::string& sid, const std::string& uid, time_point start, time_point last,
                     const std::string& status, std::string& message);
  // Replaces the row's message; three empty texts clear it. 0 when there is no such row.
  int send_stat_to_session(const std::string& sid, const std::string& username, const std::string& kind,
                           const std::string& payload);
  // Nonzero when the row was read; the message is "kind|user|payload" or empty.
  int get_stat_to_session(const std::string& sid, std::string& message);
  int delete_session(const std::string& sid);
  // Removes the rows last updated before `before`: sessions that stopped updating because
  // their browser went away, or because their server ended without removing them. Nonzero on
  // success.
  int delete_sessions_updated_before(time_point before);
  // At the start of a web server: removes the rows that its earlier runs on this host left (a
  // killed server), never those of another host, another program or a live run. Returns how
  // many rows went.
  int delete_sessions_of_gone_runs();

 private:
  varn_client& client_;
};
