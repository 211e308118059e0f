/*
 * Keeps the rows of qmv_session_man in step with the live sessions, all keyed by session id.
 * create_session enters a row stamped with the host, program and run that wrote it, and
 * update_session refreshes it and brings back the text that send_stat_to_session left in admstat2.
 * Reading a message does not remove it: it comes back on every update until it is replaced or
 * cleared. Rows go one by one, by age, or by the run stamp, which delete_sessions_of_gone_runs
 * compares with the runs that have ended.
 */
#include "qmk_sessman.h"

#include "client/ProgramRun.h"
#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/varn_ids.h"
#include "log/CoreLog.h"
#include "users/CoreSecrets.h"

qmk_sessman::qmk_sessman(varn_client& client) : client_(client) {}

std::string qmk_sessman::machine_fingerprint(const std::string& machineid) {
  constexpr size_t kFingerprintDigits = 12;
  if (machineid.empty()) return {};
  // Twelve hex digits carry 48 bits of the hash, so the identity cannot be read back from the row.
  return CoreSecrets::Sha256Hex(machineid).substr(0, kFingerprintDigits);
}

int qmk_sessman::create_session(const std::string& sid, const std::string& uid, time_point start, time_point last,
                                const std::string& machineid, const std::string& ip, const std::string& status) {
  if (sid.empty()) return 0;
  return CoreGuard("qmk_sessman::create_session", [&] {
    DbLease db = client_.db();
    std::string user = varn_canonical_id(uid);
    std::tm started = ToLocalTm(start), updated = ToLocalTm(last);
    // Binding admstat2 as NULL also wipes a message left in an older row with the same id, since
    // the upsert replaces that row's columns.
    soci::indicator no_message = soci::i_null;
    std::string message;
    std::string machine = machine_fingerprint(machineid);
    // The run stamp is what delete_sessions_of_gone_runs later matches; a row without it could not
    // be tied to the server that wrote it.
    ProgramRun run = ProgramRun::This(client_);
    db.sql() << db.dialect().Upsert(
        "qmv_session_man", {"sessionid"},
        {"userid", "admstat1", "admstat2", "machineid", "ip", "ldat", "lupt", "host", "program", "run_id"}),
        soci::use(sid, "sessionid"), soci::use(user, "userid"), soci::use(status, "admstat1"),
        soci::use(message, no_message, "admstat2"), soci::use(machine, "machineid"), soci::use(ip, "ip"),
        soci::use(started, "ldat"), soci::use(updated, "lupt"), soci::use(run.host, "host"),
        soci::use(run.program, "program"), soci::use(run.run_id, "run_id");
    return 1;
  });
}

int qmk_sessman::update_session(const std::string& sid, const std::string& uid, time_point start, time_point last,
                                const std::string& status, std::string& message) {
  message.clear();
  return CoreGuard("qmk_sessman::update_session", [&] {
    DbLease db = client_.db();
    std::string user = varn_canonical_id(uid);
    std::tm started = ToLocalTm(start), updated = ToLocalTm(last);
    std::string pending;
    soci::indicator indicator = soci::i_null;
    // One statement writes the row and reads its message, so no send falls in between.
    db.sql() << "UPDATE qmv_session_man SET userid = :u, admstat1 = :s, ldat = :l, lupt = :t "
                "WHERE sessionid = :id RETURNING admstat2",
        soci::use(user, "u"), soci::use(status, "s"), soci::use(started, "l"), soci::use(updated, "t"),
        soci::use(sid, "id"), soci::into(pending, indicator);
    // No row matched the id, so nothing was returned: the caller learns that the session was
    // removed meanwhile.
    if (!db.sql().got_data()) return 0;
    if (indicator == soci::i_ok) message = pending;
    return 1;
  });
}

int qmk_sessman::send_stat_to_session(const std::string& sid, const std::string& username, const std::string& kind,
                                      const std::string& payload) {
  return CoreGuard("qmk_sessman::send_stat_to_session", [&] {
    // Only three empty texts together mean "clear", which stores NULL. Kind "msg", user "ana" and
    // payload "hi" give "msg|ana|hi", while a payload "x" alone gives "||x", still a message.
    bool clear = username.empty() && kind.empty() && payload.empty();
    std::string message = clear ? std::string() : kind + "|" + username + "|" + payload;
    soci::indicator indicator = clear ? soci::i_null : soci::i_ok;
    DbLease db = client_.db();
    soci::statement update = (db.sql().prepare << "UPDATE qmv_session_man SET admstat2 = :m WHERE sessionid = :id",
                              soci::use(message, indicator, "m"), soci::use(sid, "id"));
    update.execute(true);
    // The count of matched rows tells a delivered message from one sent to a session that no
    // longer exists.
    return update.get_affected_rows() > 0 ? 1 : 0;
  });
}

int qmk_sessman::get_stat_to_session(const std::string& sid, std::string& message) {
  message.clear();
  return CoreGuard("qmk_sessman::get_stat_to_session", [&] {
    DbLease db = client_.db();
    std::string pending;
    soci::indicator indicator = soci::i_null;
    db.sql() << "SELECT admstat2 FROM qmv_session_man WHERE sessionid = :id", soci::use(sid, "id"),
        soci::into(pending, indicator);
    if (!db.sql().got_data()) return 0;
    // A NULL message leaves the text empty but still counts as a read row, so 1 with an empty text
    // means "nothing pending".
    if (indicator == soci::i_ok) message = pending;
    return 1;
  });
}

int qmk_sessman::delete_session(const std::string& sid) {
  return CoreGuard("qmk_sessman::delete_session", [&] {
    client_.db().sql() << "DELETE FROM qmv_session_man WHERE sessionid = :id", soci::use(sid, "id");
    return 1;
  });
}

int qmk_sessman::delete_sessions_updated_before(time_point before) {
  return CoreGuard("qmk_sessman::delete_sessions_updated_before", [&] {
    std::tm limit = ToLocalTm(before);
    // The comparison is strict, so a row updated exactly at the limit stays.
    client_.db().sql() << "DELETE FROM qmv_session_man WHERE lupt < :limit", soci::use(limit, "limit");
    return 1;
  });
}

int qmk_sessman::delete_sessions_of_gone_runs() {
  const ProgramRun run = ProgramRun::This(client_);
  // Without a host name, rows of this machine cannot be told from those of another, so nothing is
  // deleted.
  if (run.host.empty()) return 0;
  int removed = 0;
  for (const std::string& gone : ProgramRun::GoneRuns(client_, run, {"qmv_session_man", "host", "program", "run_id"})) {
    DbLease db = client_.db();
    soci::statement remove =
        (db.sql().prepare << "DELETE FROM qmv_session_man WHERE host = :host AND program = :program AND run_id = :run",
         soci::use(run.host, "host"), soci::use(run.program, "program"), soci::use(gone, "run"));
    remove.execute(true);
    // Adds up over the runs: two ended runs with 3 and 2 rows give 5.
    removed += static_cast<int>(remove.get_affected_rows());
  }
  return removed;
}
