#pragma once
// The statements of the document types page: the job's types under a filter code and a search
// text, newest first with their editor's name, and the users who edited a type of the job.
// Every value is bound; the search is a "contains" match without regard to case in which "%",
// "_" and quotes stand for themselves.

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DbDialect;
class DbLease;
class qmk_recordset;

// The filter codes: every type, the types no user took for editing, the types to configure;
// any other code is the id of the user recorded as the types' editor.
inline constexpr const char* kDoctypesAnyUser = "*";
inline constexpr const char* kDoctypesSystem = "*system";
inline constexpr const char* kDoctypesUnconfigured = "*unused";

struct qmk_doctypes_statement {
  std::string sql;
  std::vector<std::pair<std::string, std::string>> texts;  // ":name" → value
  std::vector<std::pair<std::string, std::string>> ids;    // ":name" → an id, bound canonical
};

// Every column of the job's qmv_jobtypes rows with `editusername`, ordered by `created`,
// newest first (then by id, so that equal dates keep one order).
qmk_doctypes_statement qmk_doctypes_list(const DbDialect& dialect, const std::string& job_id,
                                         const std::string& filter_code, const std::string& search);
// The distinct users (`id`, `name`) recorded as the editor of a type of the job.
qmk_doctypes_statement qmk_doctypes_editors(const std::string& job_id);
void qmk_doctypes_bind(qmk_recordset& query, const qmk_doctypes_statement& statement);

// One type of the list as the page shows it: dates as "%Y/%m/%d %H:%M:%S", the state and the
// lock as words, the id without braces.
struct qmk_doctypes_row {
  std::string id, name, version, uses, detectable, parent, editor, created, updated, status, lock;
};
struct qmk_doctypes_totals {
  int records = 0;
  long long uses = 0;  // of the rows handed on
};
// Runs the list and hands on the first `shown` types; every type is counted. Throws
// std::runtime_error with the database's message when the list cannot be read.
qmk_doctypes_totals qmk_doctypes_read(DbLease lease, const qmk_doctypes_statement& statement, int shown,
                                      const std::function<void(const qmk_doctypes_row&)>& row);

// The configuration state of a stored `status`: "0" is read as "toconfigure" and "1" as
// "configured"; any other text as it stands.
std::string qmk_doctypes_state_word(const std::string& status);
// The edit lock of a stored `editstatus`: 1 "checkout" (a user holds the type), else "checkin".
std::string qmk_doctypes_lock_word(const std::string& editstatus);
// A date as the pages show it, "%Y/%m/%d %H:%M:%S"; empty for none.
std::string qmk_doctypes_shown_date(const std::optional<std::tm>& date);
// An id without "{" and "}".
std::string qmk_doctypes_bare_id(std::string id);
