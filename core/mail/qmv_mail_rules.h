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

// The job's rows in the order the database returns them. Nonzero on success.
int list_qmv_mail_rules(varn_client& client, const std::string& job_id, std::vector<qmv_mail_rule>& rules);
// Adds a row (empty optional values stored as NULL); nonzero when one row was added.
int insert_qmv_mail_rule(varn_client& client, const std::string& job_id, const qmv_mail_rule& rule);

// Merges the job's rules for the sender into `rules`: a matching row's non-empty values
// replace earlier ones (and record "IMAP: Sender has custom rules" + sender for the job under
// the system user), a "*" row fills only the keys not yet present. True when a row applied.
// A database error is printed on the console and leaves the rules found so far.
bool get_qmv_mail_rules(varn_client& client, const std::string& job_id, const std::string& sender, MailRuleMap& rules);

// The image file meets "%img.height%", "%img.width%" or "%img.size%" followed by "<" or ">"
// and a whole number (pixels, bytes). Any other text, or a file that cannot be read, does not.
bool TestImageCondition(const std::string& condition, const std::string& image_path);
