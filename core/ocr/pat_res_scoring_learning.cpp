/*
 * Stores what users decided about candidates as rows of a learning table, and keeps a second table
 * of pattern and document type pairs to be ignored. Both kinds of decision share one insert,
 * AddEntry, in which the parts a kind does not have are empty strings. Each database access runs
 * inside CoreGuard on a connection leased for that call alone, so no state is kept between calls.
 * The two readers collect their rows into a container outside the guard and return that.
 */
#include "pat_res_scoring_learning.h"

#include "../client/varn_client.h"
#include "../db/DbConnection.h"
#include "../db/DbDialect.h"
#include "../db/DbTransaction.h"
#include "../log/CoreLog.h"

#include <soci/soci.h>

namespace {

// The corners as text without spaces, in the array's order: {10, 20, 110, 45} gives
// "10,20,110,45".
std::string RectText(const int rect[4]) {
  return std::to_string(rect[0]) + "," + std::to_string(rect[1]) + "," + std::to_string(rect[2]) + "," +
         std::to_string(rect[3]);
}

}  // namespace

// The guid comes separately from the candidate because the two can differ: a "take" passes the
// candidate's own pattern, an "ignore" passes the guid its caller names.
int pat_res_scoring_learning::AddEntry(const char* where, const std::string& kind, const std::string& guid,
                                       const std::string& pair_key, const std::string& other_guid, long long list_id,
                                       const std::string& document_guid, const std::string& masterkey,
                                       const std::string& type_id, const pat_res_candidate& candidate, int flag) {
  return CoreGuard(where, [&] {
    DbLease db = client_.db();
    // These texts need names of their own: soci::use refers to the variable it is given, and the
    // insert runs only at the end of its full expression.
    const std::string text_rect = RectText(candidate.text_rect), data_rect = RectText(candidate.data_rect);
    // The values are bound by name, while the dialect's Now() is joined in as SQL text because it
    // is an expression for the database to evaluate.
    db.sql() << "INSERT INTO varnsys_pattern_learning (KIND, PATTGUID, PAIR_KEY, OTHER_GUID, ID_PATT_LIST, DOCGUID, "
                "MKVALUE, TYPEID, LABEL, TEXT, RESULT, PAGE, SCORE, TEXT_RECT, DATA_RECT, FLAG, RECDATE) VALUES (:k, "
                ":g, :pk, :o, :l, :d, :m, :t, :lb, :tx, :r, :pg, :s, :tr, :dr, :f, " +
                    db.dialect().Now() + ")",
        soci::use(kind, "k"), soci::use(guid, "g"), soci::use(pair_key, "pk"), soci::use(other_guid, "o"),
        soci::use(list_id, "l"), soci::use(document_guid, "d"), soci::use(masterkey, "m"), soci::use(type_id, "t"),
        soci::use(candidate.label, "lb"), soci::use(candidate.text, "tx"), soci::use(candidate.result, "r"),
        soci::use(candidate.page, "pg"), soci::use(candidate.score, "s"), soci::use(text_rect, "tr"),
        soci::use(data_rect, "dr"), soci::use(flag, "f");
    return 1;
  });
}

int pat_res_scoring_learning::add_user_zaredorudu_entry(const std::string& document_guid, const std::string& masterkey,
                                                        const std::string& type_id, long long list_id,
                                                        const pat_res_candidate& candidate,
                                                        const std::map<std::string, std::string>& rects,
                                                        const std::map<std::string, double>& numbers, int flag1,
                                                        int /*flag2*/, int /*flag3*/) {
  // Rectangles come first, then numbers, each group sorted by name as the maps are. The rectangle
  // a = "1,2,3,4" and the number n = 1.5 give "a=1,2,3,4|n=1.500000", since std::to_string writes
  // six decimals.
  std::string extras;
  for (const auto& [name, rect] : rects) extras += (extras.empty() ? "" : "|") + name + "=" + rect;
  for (const auto& [name, number] : numbers)
    extras += (extras.empty() ? "" : "|") + name + "=" + std::to_string(number);
  // A "take" concerns no pair, so PAIR_KEY carries the extras instead. Code that reads a Decision
  // must look at its kind before it interprets pair_key.
  return AddEntry("pat_res_scoring_learning::add_user_zaredorudu_entry", "take", candidate.pattern_guid, extras, "",
                  list_id, document_guid, masterkey, type_id, candidate, flag1);
}

int pat_res_scoring_learning::add_user_zaredorudu_entry_to_ignore(const std::string& guid, const std::string& pair_key,
                                                                  long long list_id, const pat_res_candidate& candidate,
                                                                  const std::string& other_guid, int flag) {
  // Document, master key and type stay empty, so the row is tied to the pattern table alone.
  return AddEntry("pat_res_scoring_learning::add_user_zaredorudu_entry_to_ignore", "ignore", guid, pair_key, other_guid,
                  list_id, "", "", "", candidate, flag);
}

int pat_res_scoring_learning::add_user_ignoreitag_ondoctype(const std::string& guid, const std::string& type_id) {
  return CoreGuard("pat_res_scoring_learning::add_user_ignoreitag_ondoctype", [&] {
    DbLease db = client_.db();
    // The bind names repeat the column names given to InsertIfAbsent. The number of rows written
    // is not looked at, so the result does not tell a new pair from an existing one.
    db.sql() << db.dialect().InsertIfAbsent("varnsys_pattignoreontype_ln", {"PATTGUID", "TYPEID"}, {}),
        soci::use(guid, "PATTGUID"), soci::use(type_id, "TYPEID");
    return 1;
  });
}

int pat_res_scoring_learning::delete_user_zaredorudu_entry_ignores_by_type(const std::string& guid,
                                                                           const std::string& type_id) {
  return CoreGuard("pat_res_scoring_learning::delete_user_zaredorudu_entry_ignores_by_type", [&] {
    DbLease db = client_.db();
    // A named statement is needed here because the affected row count is asked for after the
    // execution.
    soci::statement statement =
        (db.sql().prepare << "DELETE FROM varnsys_pattignoreontype_ln WHERE PATTGUID = :g AND TYPEID = :t",
         soci::use(guid, "g"), soci::use(type_id, "t"));
    // The argument true makes the execution exchange data, which passes the bound guid and type to
    // the database.
    statement.execute(true);
    return statement.get_affected_rows() > 0 ? 1 : 0;
  });
}

std::set<std::string> pat_res_scoring_learning::IgnoredOnType(const std::string& type_id) {
  std::set<std::string> ignored;
  if (type_id.empty()) return ignored;
  CoreGuard("pat_res_scoring_learning::IgnoredOnType", [&] {
    DbLease db = client_.db();
    // The rowset fetches while it is iterated, so the loop has to stay inside the guard, where the
    // lease is still held.
    soci::rowset<std::string> rows =
        (db.sql().prepare << "SELECT PATTGUID FROM varnsys_pattignoreontype_ln WHERE TYPEID = :t",
         soci::use(type_id, "t"));
    for (const std::string& guid : rows) ignored.insert(guid);
    return 1;
  });
  return ignored;
}

std::vector<pat_res_scoring_learning::Decision> pat_res_scoring_learning::Decisions(long long list_id) {
  std::vector<Decision> decisions;
  CoreGuard("pat_res_scoring_learning::Decisions", [&] {
    DbLease db = client_.db();
    soci::rowset<soci::row> rows =
        (db.sql().prepare << "SELECT KIND, PATTGUID, PAIR_KEY, OTHER_GUID, MKVALUE, TYPEID FROM "
                             "varnsys_pattern_learning WHERE ID_PATT_LIST = :l ORDER BY ID",
         soci::use(list_id, "l"));
    for (const soci::row& row : rows) {
      Decision decision;
      // The pointers follow the column order of the SELECT: index 0 is KIND, index 3 is
      // OTHER_GUID. A change to one list needs the same change to the other.
      std::string* const texts[] = {&decision.kind,       &decision.guid,      &decision.pair_key,
                                    &decision.other_guid, &decision.masterkey, &decision.type_id};
      // The default in get turns NULL into an empty string, where the form without it would throw.
      // Some databases store the empty strings that AddEntry writes as NULL.
      for (std::size_t column = 0; column < std::size(texts); ++column)
        *texts[column] = row.get<std::string>(column, std::string());
      decisions.push_back(std::move(decision));
    }
    return 1;
  });
  return decisions;
}
