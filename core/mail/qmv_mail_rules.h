#pragma once
// The mail rules of a job (table qmv_mail_rules, one row per job and sender expression) and
// how they apply to one message: the rows whose sender expression is "*" or matches the
// sender merge into a rule map, and an ignore value may be an image condition instead of a
// file-name expression.

#include <map>
#include <string>
#include <vector>

class varn_client;

// Column name → regular expression; a key may be present with an empty value.
using MailRuleMap = std::map<std::string, std::string>;

struct qmv_mail_rule {
  std::string senderregexp;
  std::string att_importonlyregexp;
  std::string att_ignorefilesregexp;
  std::string att_splitdocifmeets;
  std::string att_joindocifmeets;
};

// The first of the rule's expressions that does not compile (the sender "*" stands for every
// sender and is no expression), with the compiler's reason in `error`; empty when all compile.
std::string qmv_mail_rule_invalid_expression(const qmv_mail_rule& rule, std::string& error);

// The job's rows in the order the database returns them. Nonzero on success.
int list_qmv_mail_rules(varn_client& client, const std::string& job_id, std::vector<qmv_mail_rule>& rules);
// Adds a row (empty optional values stored as NULL); nonzero when one row was added. A sender
// expression the job already has is refused by the table's key. `reason` tells why a call
// failed: the database's message (without the bound values), or that no row was affected.
int insert_qmv_mail_rule(varn_client& client, const std::string& job_id, const qmv_mail_rule& rule);
int insert_qmv_mail_rule(varn_client& client, const std::string& job_id, const qmv_mail_rule& rule,
                         std::string& reason);
// Rewrites the whole row of the job addressed by `old_sender` (the new sender included; empty
// optional values stored as NULL); nonzero when exactly one row was rewritten.
int update_qmv_mail_rule(varn_client& client, const std::string& job_id, const std::string& old_sender,
                         const qmv_mail_rule& rule, std::string& reason);
// Removes the job's row of the sender expression; nonzero when exactly one row was removed.
int delete_qmv_mail_rule(varn_client& client, const std::string& job_id, const std::string& sender,
                         std::string& reason);

// Merges the rows, in their order, for the sender: a "*" row fills every key that is absent or
// empty (an empty value included), a row whose expression matches the sender somewhere gives
// its non-empty values; other rows are skipped. The expressions of the matching rows other
// than "*" are added to `matched` when given. True when a row applied.
bool MergeMailRules(const std::vector<qmv_mail_rule>& rows, const std::string& sender, MailRuleMap& rules,
                    std::vector<std::string>* matched = nullptr);

// Why the file-name tests of the rules leave an attachment out: the expression and whether the
// file name matched it (an ignore value) or not (an import-only value). Empty: imported.
struct MailRuleIgnore {
  std::string expression;
  bool matches = false;
  explicit operator bool() const { return !expression.empty(); }
};

// The file-name tests, which run only when the rules hold an import-only entry: a name that does
// not match a non-empty import-only value is left out, else one that matches a non-empty ignore
// value.
MailRuleIgnore MailRuleFileNameTest(const MailRuleMap& rules, const std::string& file_name);

// A downloaded attachment whose extension (lower case) names an image is left out when the
// ignore value is an image condition ("%img." …) that holds for the file.
bool MailRuleIgnoresImage(const MailRuleMap& rules, const std::string& extension, const std::string& path);

// Whether an imported attachment after the first of its message starts a new document: with
// all attachments as one document only when the split value matches its name, else unless the
// join value matches it.
bool MailRuleStartsDocument(const MailRuleMap& rules, bool attachments_as_one_doc, const std::string& file_name);

// Merges the job's rules for the sender into `rules`: a matching row's non-empty values
// replace earlier ones (and record "IMAP: Sender has custom rules" + sender for the job under
// the system user), a "*" row fills only the keys not yet present; a sender without a domain
// meets no row but the "*" ones. True when a row applied.
// A database error is printed on the console and leaves the rules found so far.
bool get_qmv_mail_rules(varn_client& client, const std::string& job_id, const std::string& sender, MailRuleMap& rules);

// The image file meets "%img.height%", "%img.width%" or "%img.size%" followed by "<" or ">"
// and a whole number (pixels, bytes). Any other text, or a file that cannot be read, does not.
bool TestImageCondition(const std::string& condition, const std::string& image_path);
