/*
 * Stores the mail rules of a job and applies them to the attachments of one message. Rows are read
 * into a vector, MergeMailRules folds those that meet the sender into one map, and the attachment
 * tests then answer from that map whether a file is left out or starts a new document. Reads and
 * writes of the rule table run inside CoreGuard, so the helpers report failure by throwing. The
 * merge and the attachment tests touch no database and can be used on rows from elsewhere.
 */
#include "qmv_mail_rules.h"

#include "client/varn_client.h"
#include "db/UserAccounts.h"
#include "db/qmk_recordset.h"
#include "image/PageImage.h"
#include "log/CoreLog.h"
#include "users/qmv_user.h"

#include <common/RegExpMatch.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <stdexcept>

namespace {

constexpr const char* kRuleColumns[] = {"att_importonlyregexp", "att_ignorefilesregexp", "att_splitdocifmeets",
                                        "att_joindocifmeets"};

// Makes a sender's own value win over a "*" value in either row order. With "*" giving "b" and the
// sender's row "a", the result is "a": if "*" comes first it is overwritten, if it comes second it
// finds the key filled. Among several matching sender rows the last non-empty value wins.
void MergeRow(const MailRuleMap& row, bool global, MailRuleMap& rules) {
  for (const char* column : kRuleColumns) {
    const std::string& value = row.at(column);
    if (global) {
      auto found = rules.find(column);
      // An empty value is stored too, which creates the key; MailRuleFileNameTest depends on that
      // presence.
      if (found == rules.end() || found->second.empty()) rules[column] = value;
    } else if (!value.empty()) {
      rules[column] = value;
    }
  }
}

// Treats an absent key like an empty value, for the tests where the difference does not matter.
std::string RuleValue(const MailRuleMap& rules, const char* column) {
  const auto found = rules.find(column);
  return found == rules.end() ? std::string() : found->second;
}

// Binds the sender as text and the four optional values, NULL when empty.
void BindRule(qmk_recordset& rs, const qmv_mail_rule& rule) {
  auto optional = [&rs](const char* name, const std::string& value) {
    if (value.empty())
      rs.add_param_null(name);
    else
      rs.add_param(name, value);
  };
  // The parameter names must match the placeholders in both the INSERT and the UPDATE that use
  // this helper.
  rs.add_param("senderregexp", rule.senderregexp);
  optional("att_importonlyregexp", rule.att_importonlyregexp);
  optional("att_ignorefilesregexp", rule.att_ignorefilesregexp);
  optional("att_splitdocifmeets", rule.att_splitdocifmeets);
  optional("att_joindocifmeets", rule.att_joindocifmeets);
}

// A single-row write counts as done only when exactly one row was affected.
int OneRow(long long affected) {
  // Throwing lets the guard around the write turn zero or several affected rows into a failure
  // with this text as the reason.
  if (affected != 1) throw std::runtime_error(std::to_string(affected) + " rows affected, not one");
  return 1;
}

// The rows read one by one, so that a failure keeps those read before it.
void ReadRules(varn_client& client, const std::string& job_id, std::vector<qmv_mail_rule>& rules) {
  qmk_recordset rs(client);
  rs.add_param_id("job_id", job_id);
  if (!rs.do_select("SELECT senderregexp, att_importonlyregexp, att_ignorefilesregexp, att_splitdocifmeets, "
                    "att_joindocifmeets FROM qmv_mail_rules WHERE job_id = :job_id"))
    throw std::runtime_error(rs.last_error());
  for (; !rs.is_eof(); rs.move_next())
    rules.push_back({rs.get_val_string("senderregexp"), rs.get_val_string("att_importonlyregexp"),
                     rs.get_val_string("att_ignorefilesregexp"), rs.get_val_string("att_splitdocifmeets"),
                     rs.get_val_string("att_joindocifmeets")});
}

}  // namespace

int list_qmv_mail_rules(varn_client& client, const std::string& job_id, std::vector<qmv_mail_rule>& rules) {
  // Cleared before the read, so after a failure the vector holds just the rows read in this call.
  rules.clear();
  return CoreGuard("list_qmv_mail_rules", [&] {
    ReadRules(client, job_id, rules);
    return 1;
  });
}

std::string qmv_mail_rule_invalid_expression(const qmv_mail_rule& rule, std::string& error) {
  const std::string* expressions[] = {&rule.senderregexp, &rule.att_importonlyregexp, &rule.att_ignorefilesregexp,
                                      &rule.att_splitdocifmeets, &rule.att_joindocifmeets};
  for (const std::string* expression : expressions) {
    // The addresses are compared so that "*" is excused in the sender field only; in another field
    // it is compiled like any expression. Empty values are skipped, so an empty return can only
    // mean that nothing failed.
    if (expression->empty() || (expression == &rule.senderregexp && *expression == "*")) continue;
    const RegExpMatcher compiled(*expression);
    if (compiled.valid()) continue;
    error = compiled.error();
    return *expression;
  }
  error.clear();
  return {};
}

int insert_qmv_mail_rule(varn_client& client, const std::string& job_id, const qmv_mail_rule& rule) {
  std::string reason;
  // For callers that need no explanation: the reason is dropped and only the result is passed on.
  return insert_qmv_mail_rule(client, job_id, rule, reason);
}

int insert_qmv_mail_rule(varn_client& client, const std::string& job_id, const qmv_mail_rule& rule,
                         std::string& reason) {
  return CoreGuard("insert_qmv_mail_rule", reason, [&] {
    qmk_recordset rs(client);
    rs.add_param_id("job_id", job_id);
    BindRule(rs, rule);
    return OneRow(rs.execute_or_throw(
        "INSERT INTO qmv_mail_rules (job_id, senderregexp, att_importonlyregexp, att_ignorefilesregexp, "
        "att_splitdocifmeets, att_joindocifmeets) VALUES (:job_id, :senderregexp, :att_importonlyregexp, "
        ":att_ignorefilesregexp, :att_splitdocifmeets, :att_joindocifmeets)"));
  });
}

int update_qmv_mail_rule(varn_client& client, const std::string& job_id, const std::string& old_sender,
                         const qmv_mail_rule& rule, std::string& reason) {
  return CoreGuard("update_qmv_mail_rule", reason, [&] {
    qmk_recordset rs(client);
    BindRule(rs, rule);
    rs.add_param_id("job_id", job_id);
    // The old sender has its own parameter because the same statement may change senderregexp,
    // which is also the column that finds the row.
    rs.add_param("old_sender", old_sender);
    return OneRow(rs.execute_or_throw(
        "UPDATE qmv_mail_rules SET senderregexp = :senderregexp, att_importonlyregexp = :att_importonlyregexp, "
        "att_ignorefilesregexp = :att_ignorefilesregexp, att_splitdocifmeets = :att_splitdocifmeets, "
        "att_joindocifmeets = :att_joindocifmeets WHERE job_id = :job_id AND senderregexp = :old_sender"));
  });
}

int delete_qmv_mail_rule(varn_client& client, const std::string& job_id, const std::string& sender,
                         std::string& reason) {
  return CoreGuard("delete_qmv_mail_rule", reason, [&] {
    qmk_recordset rs(client);
    rs.add_param_id("job_id", job_id);
    rs.add_param("sender", sender);
    // The sender is compared as literal text, not matched as an expression: passing "*" removes
    // the "*" row and leaves the other rows alone.
    return OneRow(rs.execute_or_throw("DELETE FROM qmv_mail_rules WHERE job_id = :job_id AND senderregexp = :sender"));
  });
}

bool get_qmv_mail_rules(varn_client& client, const std::string& job_id, const std::string& sender, MailRuleMap& rules) {
  std::vector<qmv_mail_rule> rows;
  std::string reason;
  int listed = CoreGuard("get_qmv_mail_rules", reason, [&] {
    ReadRules(client, job_id, rows);
    return 1;
  });
  // No return here: the rows read before the failure are still merged below.
  if (!listed)
    std::printf("\n***************\n\t\t\tlog_user_activity %s\n\t\t\tSource : %s\n\t\t\tDescription : %s \n",
                "get_qmv_mail_rules", "qmv_mail_rules", reason.c_str());
  // A sender without a domain meets no sender's rule: only the rows for every sender apply.
  if (sender.find('@') == std::string::npos)
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [](const qmv_mail_rule& row) { return row.senderregexp != "*"; }),
        rows.end());
  std::vector<std::string> matched;
  // The merge runs before the activity records are written, and `matched` never contains "*", so a
  // message that meets only "*" rows records nothing.
  const bool applied = MergeMailRules(rows, sender, rules, &matched);
  for (const std::string& expression : matched)
    qmv_user::log_user_activity(client, UserAccounts::kSystemAccountId, "IMAP: Sender has custom rules" + sender,
                                "Matching regexp: " + expression, 6, job_id, "job", 0);
  return applied;
}

bool MergeMailRules(const std::vector<qmv_mail_rule>& rows, const std::string& sender, MailRuleMap& rules,
                    std::vector<std::string>* matched) {
  bool applied = false;
  for (const qmv_mail_rule& row : rows) {
    const bool global = row.senderregexp == "*";
    if (!global && !RegExpMatch(row.senderregexp, sender)) continue;
    // Set even when the row's four values are all empty, so true does not promise that the map
    // gained a usable value.
    applied = true;
    if (!global && matched) matched->push_back(row.senderregexp);
    MergeRow({{"att_importonlyregexp", row.att_importonlyregexp},
              {"att_ignorefilesregexp", row.att_ignorefilesregexp},
              {"att_splitdocifmeets", row.att_splitdocifmeets},
              {"att_joindocifmeets", row.att_joindocifmeets}},
             global, rules);
  }
  return applied;
}

// The import-only test goes first, so its refusal is reported even when the ignore value would
// match as well. With import-only "\.pdf$", the name "scan.txt" gives that expression and false.
MailRuleIgnore MailRuleFileNameTest(const MailRuleMap& rules, const std::string& file_name) {
  const auto only = rules.find("att_importonlyregexp");
  // Presence of the key counts, not its value: an empty import-only value lets every name pass
  // that test but still leads on to the ignore test.
  if (only == rules.end()) return {};
  if (!only->second.empty() && !RegExpMatch(only->second, file_name)) return {only->second, false};
  const std::string ignore = RuleValue(rules, "att_ignorefilesregexp");
  if (!ignore.empty() && RegExpMatch(ignore, file_name)) return {ignore, true};
  return {};
}

bool MailRuleIgnoresImage(const MailRuleMap& rules, const std::string& extension, const std::string& path) {
  static const char* const kImages[] = {"tiff", "tif", "png", "jpg", "jpeg"};
  // The comparison is exact, so an extension in capitals or with a leading dot is not taken for an
  // image.
  if (std::find(std::begin(kImages), std::end(kImages), extension) == std::end(kImages)) return false;
  const std::string ignore = RuleValue(rules, "att_ignorefilesregexp");
  // The prefix check comes first, so the file is not opened for an ordinary file-name expression.
  return ignore.rfind("%img.", 0) == 0 && TestImageCondition(ignore, path);
}

bool MailRuleStartsDocument(const MailRuleMap& rules, bool attachments_as_one_doc, const std::string& file_name) {
  const std::string split = RuleValue(rules, "att_splitdocifmeets");
  const std::string join = RuleValue(rules, "att_joindocifmeets");
  // An empty split value never splits here, while in the other mode below an empty join value
  // always starts a new document. With join "_p[0-9]", "scan_p2.tif" stays with the document
  // before it.
  if (attachments_as_one_doc) return !split.empty() && RegExpMatch(split, file_name);
  return join.empty() || !RegExpMatch(join, file_name);
}

bool TestImageCondition(const std::string& condition, const std::string& image_path) {
  static const char* const kMeasures[] = {"%img.height%", "%img.width%", "%img.size%"};
  for (const char* measure : kMeasures) {
    const std::string prefix = measure;
    // Besides the measure, the text needs an operator and at least one more character.
    // "%img.size%" has 10 characters, so the condition must have 12 or more.
    if (condition.compare(0, prefix.size(), prefix) != 0 || condition.size() < prefix.size() + 2) continue;
    const char op = condition[prefix.size()];
    if (op != '<' && op != '>') return false;
    long long limit = 0;
    const char* first = condition.data() + prefix.size() + 1;
    const char* last = condition.data() + condition.size();
    auto [end, error] = std::from_chars(first, last, limit);
    // The number must fill the rest of the text and fit into a long long: "%img.size%<100" passes
    // with limit 100, while "100px", a leading blank or an overflowing number makes the condition
    // false.
    if (error != std::errc() || end != last) return false;
    long long value = 0;
    if (prefix == "%img.size%") {
      std::error_code size_error;
      auto size = std::filesystem::file_size(image_path, size_error);
      if (size_error) return false;
      value = static_cast<long long>(size);
    } else {
      // The headers give the size: an attachment is never decoded to be measured.
      const PageImageInfo image = ReadPageImageInfo(image_path);
      // Without this, a picture that could not be measured would count as 0 pixels and meet every
      // "<" condition with a positive limit.
      if (image.width == 0 || image.height == 0) return false;
      value = prefix == "%img.height%" ? image.height : image.width;
    }
    // Both comparisons are strict, so a value equal to the limit meets neither "<" nor ">".
    return op == '<' ? value < limit : value > limit;
  }
  return false;
}
