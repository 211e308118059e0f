/*
 * Checks what mail import keeps in the database: server configurations with a sealed password, the
 * attachment rules of a job by sender, and the record of messages already imported. The tests run
 * once per engine that CORE_INSTANTIATE_ENGINES supplies, on the client_ of the base fixture. They
 * write through the mail functions and read back through the same functions or, where those would
 * hide the stored form, through plain SQL with Value. Rules belong to a job, so cases that must
 * not see each other's rows use different job ids.
 */
#include "CoreTestDatabase.h"

#include <core/client/varn_client.h>
#include <core/db/qmk_recordset.h>
#include <core/mail/qmk_imap_cfg.h>
#include <core/mail/qmk_imap_imported.h>
#include <core/mail/qmv_mail_rules.h>
#include <core/users/CoreSeal.h>

#include <sys/stat.h>

#include <algorithm>

namespace {

constexpr const char* kJob = "7D1C2A34-0000-4000-8000-000000000001";

class MailStoreTest : public EngineTest {
 protected:
  // Gives the first column of the first row, or "" when there is no row. `sql` must have a :name
  // placeholder. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
  // that returns a value.
  std::string Value(const std::string& sql, const std::string& name) {
    qmk_recordset rs(*client_);
    rs.add_param("name", name);
    EXPECT_TRUE(rs.do_select(sql)) << rs.last_error();
    return rs.is_eof() ? "" : rs.get_val_string(rs.field_name(0));
  }
};

TEST_P(MailStoreTest, AConfigurationIsStoredUnderItsNameWithItsPasswordSealed) {
  qmk_imap_cfg cfg(*client_);
  cfg.job_guid = kJob;
  cfg.server = "imap.example.org";
  cfg.port = 993;
  cfg.cfguser = "facturas";
  cfg.password = "pa55-w0rd";
  cfg.folder = "Entrada";
  cfg.use_ssl = 1;
  cfg.ssl_protocol = 3;
  cfg.check_interval = 60;
  cfg.max_messages = 2;
  cfg.move_to_folder = "Archive";
  cfg.sender_is_owner = 0;
  // cfg.name was left unset: the argument is the name it is stored under, and the loaded object
  // below has it.
  ASSERT_TRUE(cfg.toXml("Facturas proveedores"));

  const std::string sealed =
      Value("SELECT password_sealed FROM qmv_imap_cfgs WHERE name = :name", "Facturas proveedores");
  // rfind from position 0 is a test for "starts with".
  EXPECT_EQ(sealed.rfind("sb1:", 0), 0u);
  EXPECT_EQ(sealed.find("pa55-w0rd"), std::string::npos);
  // The word struct is needed because stat is also the name of a function.
  struct stat info {};
  ASSERT_EQ(stat(CoreSeal::KeyFilePath(client_->station_config().folders.data).c_str(), &info), 0);
  // The mask drops the file-type bits; octal 0600 lets the owner read and write and nobody else.
  EXPECT_EQ(info.st_mode & 0777, 0600);

  // A new object, so the values compared can come only from the store and not from `cfg`.
  qmk_imap_cfg loaded(*client_);
  ASSERT_TRUE(loaded.fromXML("Facturas proveedores"));
  EXPECT_EQ(loaded.name, "Facturas proveedores");
  EXPECT_EQ(loaded.job_guid, kJob);
  EXPECT_EQ(loaded.server, "imap.example.org");
  EXPECT_EQ(loaded.port, 993);
  EXPECT_EQ(loaded.password, "pa55-w0rd");
  EXPECT_EQ(loaded.folder, "Entrada");
  EXPECT_EQ(loaded.use_ssl, 1);
  EXPECT_EQ(loaded.ssl_protocol, 3);
  EXPECT_EQ(loaded.check_interval, 60);
  EXPECT_EQ(loaded.max_messages, 2);
  EXPECT_EQ(loaded.move_to_folder, "Archive");
  EXPECT_EQ(loaded.sender_is_owner, 0);
  // Neither this nor `active` was set above: a configuration gets these values by default.
  EXPECT_EQ(loaded.batch_basename, "MailBatch_%job_batch_counter%");
  EXPECT_EQ(loaded.active, 1);

  loaded.server = "other.example.org";
  ASSERT_TRUE(loaded.toXml("Facturas proveedores"));  // replaces it
  qmk_imap_cfg second(*client_);
  ASSERT_TRUE(second.toXml("Albaranes"));
  std::vector<std::string> names;
  ASSERT_TRUE(qmk_imap_cfg::get_cfgs(*client_, names));
  // Sorted by name, not by time of saving, as "Albaranes" was saved last. One "Facturas
  // proveedores" shows that the second save replaced the first.
  EXPECT_EQ(names, (std::vector<std::string>{"Albaranes", "Facturas proveedores"}));
  EXPECT_TRUE(qmk_imap_cfg::name_exist(*client_, "Albaranes"));
  EXPECT_TRUE(qmk_imap_cfg::delete_cfg(*client_, "Albaranes"));
  EXPECT_FALSE(qmk_imap_cfg::name_exist(*client_, "Albaranes"));
  qmk_imap_cfg missing(*client_);
  EXPECT_FALSE(missing.fromXML("Albaranes"));
}

TEST_P(MailStoreTest, ThePageVariablesOfTheBatchNameAreReplaced) {
  qmk_imap_cfg cfg(*client_);
  cfg.name = "Compras";
  cfg.folder = "INBOX";
  cfg.cfguser = "compras";
  // The first three variables come from the object's fields and the last two from the arguments,
  // which are put in as they are, angle brackets included.
  EXPECT_EQ(
      cfg.ReplaceVarnVars("%imap_cfgname%-%imap_folder%-%imap_cfguser%-%imap_from%-%imap_to%", "a@x.org", "<b@y.org>"),
      "Compras-INBOX-compras-a@x.org-<b@y.org>");
}

TEST_P(MailStoreTest, TheRulesOfASenderOverrideTheGlobalRowInEitherOrder) {
  struct Case {
    const char* label;
    std::vector<qmv_mail_rule> rows;
    std::string sender;
    bool applied;
    MailRuleMap expected;
  };
  // The fields run: sender, import-only, ignore, split, join. "*" as the sender marks the global
  // row.
  const qmv_mail_rule global{"*", "\\.pdf$", "", "", "^join"};
  const qmv_mail_rule ana{"ana@", "", "%img.size%<5000", "^split", ""};
  // The merge goes value by value: the sender's ignore and split are taken, while its empty
  // import-only and join leave the global "\.pdf$" and "^join" in force.
  const MailRuleMap merged{{"att_importonlyregexp", "\\.pdf$"},
                           {"att_ignorefilesregexp", "%img.size%<5000"},
                           {"att_splitdocifmeets", "^split"},
                           {"att_joindocifmeets", "^join"}};
  // When a row applies, the map has all four keys, empty values included; when none does, the
  // result is false and the map stays empty.
  const std::vector<Case> cases = {
      {"global row first", {global, ana}, "ana@example.org", true, merged},
      {"sender row first", {ana, global}, "ana@example.org", true, merged},
      {"other sender: the global row alone",
       {global, ana},
       "luis@example.org",
       true,
       {{"att_importonlyregexp", "\\.pdf$"},
        {"att_ignorefilesregexp", ""},
        {"att_splitdocifmeets", ""},
        {"att_joindocifmeets", "^join"}}},
      {"no global row, other sender", {ana}, "luis@example.org", false, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A job id of its own for each case keeps the rows of one case out of the next. One digit
    // completes the id, which holds for up to ten cases.
    const std::string job = "7D1C2A34-0000-4000-8000-00000000010" + std::to_string(n++);
    for (const qmv_mail_rule& row : c.rows) ASSERT_TRUE(insert_qmv_mail_rule(*client_, job, row));
    MailRuleMap rules;
    EXPECT_EQ(get_qmv_mail_rules(*client_, job, c.sender, rules), c.applied);
    EXPECT_EQ(rules, c.expected);
  }
  // Two of the four cases use ana's own row, so two entries; falling back to the global row, or
  // finding none, logs nothing under this text.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM qmv_user_activity WHERE activity = :name",
                  "IMAP: Sender has custom rulesana@example.org"),
            "2");
}

TEST_P(MailStoreTest, ASecondRuleForTheSameSenderIsRefusedAndEmptyValuesAreNull) {
  ASSERT_TRUE(insert_qmv_mail_rule(*client_, kJob, {"ana@", "", "", "", ""}));
  // Refused although its values differ: the job and the sender alone make a rule unique.
  EXPECT_FALSE(insert_qmv_mail_rule(*client_, kJob, {"ana@", "x", "", "", ""}));
  // IS NULL does not match an empty string, so the count proves how the empty value was stored.
  EXPECT_EQ(
      Value("SELECT COUNT(*) FROM qmv_mail_rules WHERE senderregexp = :name AND att_importonlyregexp IS NULL", "ana@"),
      "1");
}

TEST_P(MailStoreTest, ARuleIsRewrittenWholeUnderItsOldSenderAndRemovedByItsSender) {
  constexpr const char* kOtherJob = "7D1C2A34-0000-4000-8000-000000000002";
  ASSERT_TRUE(insert_qmv_mail_rule(*client_, kJob, {"ana@", "\\.pdf$", "^firma", "^nuevo", "^anexo"}));
  ASSERT_TRUE(insert_qmv_mail_rule(*client_, kJob, {"*", "", "", "", ""}));
  // The same sender under another job is no duplicate, and this row must outlast all that follows.
  ASSERT_TRUE(insert_qmv_mail_rule(*client_, kOtherJob, {"ana@", "", "", "", ""}));
  std::string reason;
  EXPECT_FALSE(insert_qmv_mail_rule(*client_, kJob, {"ana@", "", "", "", ""}, reason));
  EXPECT_FALSE(reason.empty());
  // Each rule becomes one string, so "*||||" is the global row with four empty values. Sorting
  // makes the comparison independent of the order in which the rows are listed.
  const auto rows = [this](const char* job) {
    std::vector<qmv_mail_rule> rules;
    EXPECT_TRUE(list_qmv_mail_rules(*client_, job, rules));
    std::vector<std::string> texts;
    for (const qmv_mail_rule& r : rules)
      texts.push_back(r.senderregexp + "|" + r.att_importonlyregexp + "|" + r.att_ignorefilesregexp + "|" +
                      r.att_splitdocifmeets + "|" + r.att_joindocifmeets);
    std::sort(texts.begin(), texts.end());
    return texts;
  };

  // The whole row is rewritten under its old sender; cleared values are stored as NULL.
  ASSERT_TRUE(update_qmv_mail_rule(*client_, kJob, "ana@", {"luis@", "", "^firma", "", ""}, reason)) << reason;
  // "\.pdf$", "^nuevo" and "^anexo" are gone because the update replaces the row; unlike the
  // lookup by sender, it does not merge.
  EXPECT_EQ(rows(kJob), (std::vector<std::string>{"*||||", "luis@||^firma||"}));
  // A NULL reads back as empty text, so the list above cannot show it.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM qmv_mail_rules WHERE senderregexp = :name AND att_importonlyregexp IS NULL "
                  "AND att_splitdocifmeets IS NULL AND att_joindocifmeets IS NULL",
                  "luis@"),
            "1");
  EXPECT_EQ(rows(kOtherJob), (std::vector<std::string>{"ana@||||"}));  // another job's rule of the sender

  struct Refused {
    const char* label;
    const char* job;
    const char* old_sender;
    qmv_mail_rule rule;
  };
  // By now kJob has "*" and "luis@", and kOtherJob has "ana@": the first and last cases find no
  // row to change, and the second would make two rows for "*".
  const std::vector<Refused> refused = {
      {"no row under the old sender", kJob, "ana@", {"ana@", "x", "", "", ""}},
      {"a sender the job already has", kJob, "luis@", {"*", "x", "", "", ""}},
      {"the old sender under another job", kOtherJob, "luis@", {"luis@", "x", "", "", ""}},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.label);
    // Emptied each time, or the text of an earlier refusal would satisfy the check.
    reason.clear();
    EXPECT_FALSE(update_qmv_mail_rule(*client_, c.job, c.old_sender, c.rule, reason));
    EXPECT_FALSE(reason.empty());
  }
  // The refused updates must have changed nothing.
  EXPECT_EQ(rows(kJob), (std::vector<std::string>{"*||||", "luis@||^firma||"}));

  EXPECT_FALSE(delete_qmv_mail_rule(*client_, kOtherJob, "luis@", reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(delete_qmv_mail_rule(*client_, kJob, "luis@", reason)) << reason;
  // Deleting a rule that is gone is an error with a reason, not a silent success.
  EXPECT_FALSE(delete_qmv_mail_rule(*client_, kJob, "luis@", reason));
  EXPECT_EQ(rows(kJob), (std::vector<std::string>{"*||||"}));
  EXPECT_EQ(rows(kOtherJob), (std::vector<std::string>{"ana@||||"}));
}

TEST_P(MailStoreTest, AnImportedMessageIsRecordedOnce) {
  const ImapMessageKey key{"Facturas", "INBOX", 1700000000u, 7u};
  EXPECT_EQ(qmk_imap_imported::is_imported(*client_, key), 0);
  ASSERT_TRUE(qmk_imap_imported::record(*client_, key, kJob));
  // Recording the same message again succeeds, so a repeated import need not look first.
  ASSERT_TRUE(qmk_imap_imported::record(*client_, key, kJob));
  EXPECT_EQ(qmk_imap_imported::is_imported(*client_, key), 1);
  // The key counts as a whole: a change in one number or in the folder makes it another message.
  EXPECT_EQ(qmk_imap_imported::is_imported(*client_, {"Facturas", "INBOX", 1700000001u, 7u}), 0);
  EXPECT_EQ(qmk_imap_imported::is_imported(*client_, {"Facturas", "Archive", 1700000000u, 7u}), 0);
}

// A TEST_P has no engine to run on until it is instantiated here.
CORE_INSTANTIATE_ENGINES(MailStoreTest);

}  // namespace
