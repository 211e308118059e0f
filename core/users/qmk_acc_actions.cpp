/*
 * Keeps mailed action codes in one table and moves each through creation, opening and completion.
 * Only create_acc ever holds a new code in the clear; the other methods hash the code they are
 * given and find the row by its digest. The limits are tested inside the UPDATE statements, and
 * the number of changed rows tells whether the call was granted, so simultaneous callers are
 * decided by the database.
 */
#include "qmk_acc_actions.h"

#include "CoreSecrets.h"
#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/varn_ids.h"
#include "log/CoreLog.h"

namespace {

// 20 bytes: 160 bits, beyond guessing.
constexpr size_t kCodeBytes = 20;

// Executes the prepared statement and gives the number of rows it touched; with a condition in its
// WHERE clause, zero means refused.
long long Changed(soci::statement& statement) {
  statement.execute(true);
  return statement.get_affected_rows();
}

}  // namespace

qmk_acc_actions::qmk_acc_actions(varn_client& client) : client_(client) {}

int qmk_acc_actions::create_acc(const std::string& action, const std::string& param, const std::string& mode, int count,
                                const std::string& email, const std::string& uid, const std::string& object_kind,
                                const std::string& object_key, std::string& code) {
  // Cleared first and set only after the insert, so a caller never receives a code that has no
  // row.
  code.clear();
  if (count < 1 || action.empty()) return 0;
  return CoreGuard("qmk_acc_actions::create_acc", [&] {
    DbLease db = client_.db();
    std::string fresh = CoreSecrets::RandomHex(kCodeBytes);
    std::string hash = CoreSecrets::Sha256Hex(fresh);
    std::string user = varn_canonical_id(uid);
    auto now = std::chrono::system_clock::now();
    std::tm created = ToLocalTm(now), expires = ToLocalTm(now + lifetime_);
    // Expired rows are removed whenever a code is created, and their log of openings goes with
    // them.
    db.sql() << "DELETE FROM qmv_acc_actions WHERE expires < :now", soci::use(created, "now");
    // openings starts as an empty text and not as NULL, because appending to NULL with || would
    // give NULL in standard SQL.
    db.sql() << "INSERT INTO qmv_acc_actions (code_hash, action, param, mode, max_count, open_count, spent, email, "
                "usr_id, obj_kind, obj_key, created, expires, openings) VALUES (:h, :a, :p, :m, :c, 0, 0, :e, :u, "
                ":k, :o, :cr, :ex, '')",
        soci::use(hash, "h"), soci::use(action, "a"), soci::use(param, "p"), soci::use(mode, "m"),
        soci::use(count, "c"), soci::use(email, "e"), soci::use(user, "u"), soci::use(object_kind, "k"),
        soci::use(object_key, "o"), soci::use(created, "cr"), soci::use(expires, "ex");
    code = fresh;
    return 1;
  });
}

int qmk_acc_actions::load_acc(const std::string& code) {
  // After a refused load the count reads zero, but the other members keep the values of the record
  // loaded before, so the return value must be checked first.
  openings_left_ = 0;
  if (code.empty()) return 0;
  return CoreGuard("qmk_acc_actions::load_acc", [&] {
    std::string hash = CoreSecrets::Sha256Hex(code);
    // The opening is claimed before the record is read, so a refused code loads nothing.
    if (!ClaimOpening(hash)) return 0;
    LoadRecord(hash);
    return 1;
  });
}

int qmk_acc_actions::ClaimOpening(const std::string& hash) {
  std::tm now = NowLocalTm();
  DbLease db = client_.db();
  // With max_count 2 the first two calls raise open_count to 1 and 2; the third finds 2 < 2 false,
  // changes no row and returns 0.
  soci::statement claim =
      (db.sql().prepare << "UPDATE qmv_acc_actions SET open_count = open_count + 1 WHERE code_hash = :h "
                           "AND spent = 0 AND open_count < max_count AND expires > :now",
       soci::use(hash, "h"), soci::use(now, "now"));
  return Changed(claim) == 1 ? 1 : 0;
}

void qmk_acc_actions::LoadRecord(const std::string& hash) {
  int max_count = 0, open_count = 0;
  soci::indicator i_param, i_mode, i_email, i_user, i_kind, i_key;
  client_.db().sql() << "SELECT action, param, mode, email, usr_id, obj_kind, obj_key, max_count, open_count "
                        "FROM qmv_acc_actions WHERE code_hash = :h",
      soci::use(hash, "h"), soci::into(action_), soci::into(param_, i_param), soci::into(mode_, i_mode),
      soci::into(email_, i_email), soci::into(user_id_, i_user), soci::into(object_kind_, i_kind),
      soci::into(object_key_, i_key), soci::into(max_count), soci::into(open_count);
  // A column that is NULL becomes an empty text, so nothing from an earlier load remains in that
  // member. The action has no indicator because create_acc never stores it empty.
  for (auto [text, indicator] : {std::pair{&param_, i_param},
                                 {&mode_, i_mode},
                                 {&email_, i_email},
                                 {&user_id_, i_user},
                                 {&object_kind_, i_kind},
                                 {&object_key_, i_key}}) {
    if (indicator != soci::i_ok) text->clear();
  }
  // The current opening is already counted here: a code with three openings reports 2 after its
  // first load.
  openings_left_ = max_count - open_count;
}

int qmk_acc_actions::update_acc_counter(const std::string& code, const std::string& text) {
  return CoreGuard("qmk_acc_actions::update_acc_counter", [&] {
    std::string hash = CoreSecrets::Sha256Hex(code);
    DbLease db = client_.db();
    // Neither expiry nor the spent flag is tested, so an opening can be logged for any code whose
    // row still exists.
    soci::statement update =
        (db.sql().prepare << "UPDATE qmv_acc_actions SET openings = openings || :t WHERE code_hash = :h",
         soci::use(text, "t"), soci::use(hash, "h"));
    return Changed(update) == 1 ? 1 : 0;
  });
}

int qmk_acc_actions::set_acc_completed(const std::string& code) {
  return CoreGuard("qmk_acc_actions::set_acc_completed", [&] {
    std::string hash = CoreSecrets::Sha256Hex(code);
    std::tm now = NowLocalTm();
    DbLease db = client_.db();
    // In a mode other than "single" spent stays 0, so such a code can complete repeatedly until it
    // expires. The openings are not compared here: whoever took the last one can still complete
    // the action.
    soci::statement update =
        (db.sql().prepare << "UPDATE qmv_acc_actions SET spent = CASE WHEN mode = 'single' THEN 1 ELSE 0 END "
                             "WHERE code_hash = :h AND spent = 0 AND expires > :now",
         soci::use(hash, "h"), soci::use(now, "now"));
    // Completing a spent, expired or unknown code fails, so a single code completes once.
    return Changed(update) == 1 ? 1 : 0;
  });
}
