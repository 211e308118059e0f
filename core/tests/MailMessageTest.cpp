/*
 * Exercises the way an incoming mail is read and how the mailbox rules decide what becomes of its
 * attachments. Rule rows are first merged for one sender into a map of four attachment columns;
 * separate functions then take that map to test file names, to test image measures, and to choose
 * between starting a new document and joining the current one. Other tests cover the sealing of
 * secrets under a folder's key, the parsing of MIME structures into bodies, attachments and
 * carried messages, and the check that a rule's expressions compile.
 */
#include <core/mail/IMessage.h>
#include <core/mail/qmv_mail_rules.h>
#include <core/users/CoreSeal.h>

#include <tests/support/TempFolder.h>
#include <tests/support/TestMailbox.h>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>

namespace {

// Sealing depends on a key that belongs to the folder, so the same folder must be passed to Seal
// and Open. Open gives no value for an altered text, for a text that was never sealed and for one
// sealed under another folder. The empty string is the exception: it opens to an empty string.
TEST(CoreSealTest, ASealedTextOpensOnlyUnchangedAndUnderItsKey) {
  TempFolder folder;
  std::optional<std::string> sealed = CoreSeal::Seal(folder.Path(), "clave secreta");
  ASSERT_TRUE(sealed);
  EXPECT_NE(*CoreSeal::Seal(folder.Path(), "clave secreta"), *sealed);  // a new nonce each time
  EXPECT_EQ(CoreSeal::Open(folder.Path(), *sealed), "clave secreta");
  EXPECT_EQ(CoreSeal::Open(folder.Path(), ""), "");

  std::string altered = *sealed;
  // The replacement always differs from the character it replaces, since an 'A' becomes 'B' and
  // anything else becomes 'A'. The length stays the same, so the refusal comes from the content.
  altered[altered.size() - 3] = altered[altered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(CoreSeal::Open(folder.Path(), altered));
  EXPECT_FALSE(CoreSeal::Open(folder.Path(), "clave secreta"));
  TempFolder other;
  std::filesystem::create_directories(other.Path());
  // Sealing something here first gives the second folder a key of its own, so the refusal below
  // comes from a different key and not from a missing one.
  ASSERT_TRUE(CoreSeal::Seal(other.Path(), "x"));  // another installation, another key
  EXPECT_FALSE(CoreSeal::Open(other.Path(), *sealed));
}

TEST(MailRulesTest, ImageConditionsCompareHeightWidthAndSize) {
  TempFolder folder;
  // OpenCV takes rows before columns, so this image is 40 high and 60 wide. That is why a height
  // below 50 holds for it. A single colour also compresses to a very small PNG.
  cv::Mat small(40, 60, CV_8UC3, cv::Scalar(255, 255, 255));
  const std::string signature = (folder / "firma.png").string();
  ASSERT_TRUE(cv::imwrite(signature, small));
  // Random pixels hardly compress, so the PNG stays close to its raw 400 x 300 x 3 = 360000 bytes,
  // far above the 5000 used in the conditions.
  cv::Mat noise(400, 300, CV_8UC3);
  cv::randu(noise, 0, 255);
  const std::string scan = (folder / "scan.png").string();
  ASSERT_TRUE(cv::imwrite(scan, noise));
  // The size cases below mean something only if the two files lie on opposite sides of 5000 bytes,
  // so the test stops here if an encoder ever changes that.
  ASSERT_LT(std::filesystem::file_size(signature), 5000u);
  ASSERT_GT(std::filesystem::file_size(scan), 300000u);

  struct Case {
    const char* condition;
    const std::string& image;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"%img.size%<5000", signature, true},
      {"%img.size%<5000", scan, false},
      {"%img.size%>5000", scan, true},
      {"%img.height%<50", signature, true},
      {"%img.height%>50", signature, false},
      {"%img.width%>200", scan, true},
      {"%img.width%<200", scan, false},
      {"%img.size%=5000", signature, false},
      {"%img.size%<abc", signature, false},
      {"\\.png$", signature, false},
      {"%img.size%<5000", folder.Path() + "/missing.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + " on " + c.image);
    EXPECT_EQ(TestImageCondition(c.condition, c.image), c.holds);
  }
}

// The merged value of each attachment column, in the order of kColumns.
std::vector<std::string> Merged(const MailRuleMap& rules) {
  std::vector<std::string> values;
  for (const char* column :
       {"att_importonlyregexp", "att_ignorefilesregexp", "att_splitdocifmeets", "att_joindocifmeets"}) {
    const auto found = rules.find(column);
    // A missing key and an empty value must stay distinguishable, because MailRuleFileNameTest
    // tests names when the import-only key is present, even with an empty value, and skips them
    // when it is absent.
    values.push_back(found == rules.end() ? "(absent)" : found->second);
  }
  return values;
}

// Global rows, whose sender is "*", write all four columns, empty ones included, and among them
// the first non-empty value holds. Rows whose expression matches the sender write only their
// non-empty columns and win over global ones wherever they stand; among these the last value
// holds. The result is true when at least one row of either kind applied.
TEST(MailRulesTest, MatchingRowsOverrideTheGlobalRowsColumnByColumnInAnyOrder) {
  struct Case {
    const char* label;
    std::vector<qmv_mail_rule> rows;
    const char* sender;
    bool applied;
    std::vector<std::string> expected;
    std::vector<std::string> matched;
  };
  const qmv_mail_rule global{"*", "\\.pdf$", "^firma", "", "^anexo"};
  const qmv_mail_rule ana{"^ana@", "", "", "^factura", ""};
  const qmv_mail_rule domain{"@example\\.org$", "\\.tif$", "", "", ""};
  const std::vector<Case> cases = {
      {"the global row alone gives its values to every sender",
       {global},
       "luis@otra.com",
       true,
       {"\\.pdf$", "^firma", "", "^anexo"},
       {}},
      {"a matching row overrides only its non-empty columns, global row first",
       {global, ana},
       "ana@example.com",
       true,
       {"\\.pdf$", "^firma", "^factura", "^anexo"},
       {"^ana@"}},
      {"the same with the matching row first",
       {ana, global},
       "ana@example.com",
       true,
       {"\\.pdf$", "^firma", "^factura", "^anexo"},
       {"^ana@"}},
      {"of two matching rows the later non-empty value holds",
       {domain, {"ana", "\\.png$", "", "", ""}},
       "ana@example.org",
       true,
       {"\\.png$", "(absent)", "(absent)", "(absent)"},
       {"@example\\.org$", "ana"}},
      {"of two global rows the first non-empty value holds, a later one fills the empty ones",
       {{"*", "", "^a", "", ""}, {"*", "^b", "^c", "", ""}},
       "x@y.z",
       true,
       {"^b", "^a", "", ""},
       {}},
      {"a matching row without an import-only value leaves that key absent",
       {ana},
       "ana@example.com",
       true,
       {"(absent)", "(absent)", "^factura", "(absent)"},
       {"^ana@"}},
      {"no global row and no match: nothing applies",
       {ana, domain},
       "luis@otra.com",
       false,
       {"(absent)", "(absent)", "(absent)", "(absent)"},
       {}},
      {"the expression is case-sensitive",
       {ana},
       "ANA@example.com",
       false,
       {"(absent)", "(absent)", "(absent)", "(absent)"},
       {}},
      {"\".*\" is an expression that matches every sender, not the defaults: only its non-empty values count",
       {{".*", "", "", "", "^x"}},
       "",
       true,
       {"(absent)", "(absent)", "(absent)", "^x"},
       {".*"}},
      {"an invalid expression matches nothing",
       {{"(", "\\.pdf$", "", "", ""}},
       "(",
       false,
       {"(absent)", "(absent)", "(absent)", "(absent)"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The map starts empty for each case, so an "(absent)" in the result shows that the merge
    // wrote nothing for that column.
    MailRuleMap rules;
    std::vector<std::string> matched;
    // The matched list receives the sender expressions of the matching rows in row order. Global
    // rows are not listed, so the merge can return true with an empty list.
    EXPECT_EQ(MergeMailRules(c.rows, c.sender, rules, &matched), c.applied);
    EXPECT_EQ(Merged(rules), c.expected);
    EXPECT_EQ(matched, c.matched);
  }
}

// The import-only key works as a switch for both file name tests. When present, its value is tried
// first and a name that does not match it is left out; only then is the ignore value tried. An
// empty import-only value lets every name through to the ignore test. A condition on an image's
// measures in the ignore column is passed over here and belongs to MailRuleIgnoresImage.
TEST(MailRulesTest, FileNameTestsRunOnlyWithAnImportOnlyEntry) {
  struct Case {
    const char* label;
    MailRuleMap rules;
    const char* name;
    std::string expression;  // empty: imported
    // Tells the two refusals apart: false when the name failed the import-only value, true when it
    // met the ignore value. With "\.pdf$" and "^firma", "foto.jpg" gives "\.pdf$" and false, while
    // "firma.pdf" gives "^firma" and true.
    bool matches;
  };
  const std::vector<Case> cases = {
      {"no rules: imported", {}, "factura.pdf", "", false},
      {"an ignore value without an import-only entry tests no file name",
       {{"att_ignorefilesregexp", "\\.pdf$"}},
       "factura.pdf",
       "",
       false},
      {"an empty import-only entry (from a global row) runs the ignore test",
       {{"att_importonlyregexp", ""}, {"att_ignorefilesregexp", "\\.pdf$"}},
       "factura.pdf",
       "\\.pdf$",
       true},
      {"a name that does not match the import-only value is left out",
       {{"att_importonlyregexp", "\\.pdf$"}, {"att_ignorefilesregexp", ""}},
       "foto.jpg",
       "\\.pdf$",
       false},
      {"a name that matches import-only and not ignore is imported",
       {{"att_importonlyregexp", "\\.pdf$"}, {"att_ignorefilesregexp", "^firma"}},
       "factura.pdf",
       "",
       false},
      {"a name that matches import-only and ignore is left out by the ignore value",
       {{"att_importonlyregexp", "\\.pdf$"}, {"att_ignorefilesregexp", "^firma"}},
       "firma.pdf",
       "^firma",
       true},
      {"the match is found anywhere and is case-sensitive",
       {{"att_importonlyregexp", "pdf"}},
       "Factura.PDF",
       "pdf",
       false},
      {"an image condition is not a file name that matches",
       {{"att_importonlyregexp", ""}, {"att_ignorefilesregexp", "%img.size%<5000"}},
       "logo.png",
       "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const MailRuleIgnore ignored = MailRuleFileNameTest(c.rules, c.name);
    EXPECT_EQ(ignored.expression, c.expression);
    // The result converts to true when the attachment is left out, which goes together with a
    // non-empty expression.
    EXPECT_EQ(static_cast<bool>(ignored), !c.expression.empty());
    if (ignored) EXPECT_EQ(ignored.matches, c.matches);
  }
}

// Unlike the file name tests, this one needs no import-only key. The extension passed in decides
// whether the attachment counts as an image, and the file at the path gives the measures, so the
// same PNG can stand in for "jpeg" and "tif".
TEST(MailRulesTest, AnImageConditionLeavesOutOnlyImagesThatMeetIt) {
  TempFolder folder;
  const std::string logo = (folder / "logo.png").string();
  ASSERT_TRUE(cv::imwrite(logo, cv::Mat(40, 60, CV_8UC3, cv::Scalar(255, 255, 255))));
  ASSERT_LT(std::filesystem::file_size(logo), 5000u);
  const std::string pdf = (folder / "small.pdf").string();
  // The nine bytes written would meet a limit of 5000, so only the extension keeps this file from
  // being ignored. The unnamed stream closes at the end of the statement, so the file is complete
  // before it is used.
  std::ofstream(pdf) << "%PDF-1.4\n";
  struct Case {
    const char* label;
    std::string ignore;
    const char* extension;
    const std::string& path;
    bool ignored;
  };
  const std::vector<Case> cases = {
      {"a small png", "%img.size%<5000", "png", logo, true},
      {"every image extension counts", "%img.width%<100", "jpeg", logo, true},
      {"tif", "%img.height%<100", "tif", logo, true},
      {"the condition does not hold", "%img.size%>5000", "png", logo, false},
      {"a pdf is no image whatever its size", "%img.size%<5000", "pdf", pdf, false},
      {"a file-name expression is no image condition", "\\.png$", "png", logo, false},
      {"the condition must start the value", " %img.size%<5000", "png", logo, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(MailRuleIgnoresImage({{"att_ignorefilesregexp", c.ignore}}, c.extension, c.path), c.ignored);
  }
  EXPECT_FALSE(MailRuleIgnoresImage({}, "png", logo));
}

// The mailbox's choice selects which column is consulted. With one document for the whole mail,
// only a match of the split value starts a new one; with one document per attachment, only a match
// of the join value prevents it. An empty or absent value leaves the mailbox's choice in force.
// With both values set, "anexo.pdf" joins under either choice and "nuevo.pdf" starts under either.
TEST(MailRulesTest, FurtherAttachmentsSplitOrJoinByTheMailboxsChoice) {
  struct Case {
    const char* label;
    bool as_one_doc;
    MailRuleMap rules;
    const char* name;
    bool starts;
  };
  const MailRuleMap both{{"att_splitdocifmeets", "^nuevo"}, {"att_joindocifmeets", "^anexo"}};
  const std::vector<Case> cases = {
      {"one document, no split value: joins", true, {}, "nuevo.pdf", false},
      {"one document, the split value matches: starts", true, both, "nuevo.pdf", true},
      {"one document, the split value does not match: joins", true, both, "anexo.pdf", false},
      {"one document, an empty split value: joins", true, {{"att_splitdocifmeets", ""}}, "nuevo.pdf", false},
      {"one per attachment, no join value: starts", false, {}, "anexo.pdf", true},
      {"one per attachment, the join value matches: joins", false, both, "anexo.pdf", false},
      {"one per attachment, the join value does not match: starts", false, both, "nuevo.pdf", true},
      {"one per attachment, an empty join value: starts", false, {{"att_joindocifmeets", ""}}, "anexo.pdf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(MailRuleStartsDocument(c.rules, c.as_one_doc, c.name), c.starts);
  }
}

TEST(MailMessageTest, HeadersBodyAndAttachmentsAreRead) {
  test_mailbox::Mail mail;
  mail.from = "pedido@example.org";
  // The angle brackets are part of the header but not of the id that GetMessageId returns.
  mail.message_id = "<abc.123@example.org>";
  // The second attachment also gives its content type and is marked inline. It is still counted
  // among the attachments and is told apart only by GetIsInline.
  mail.attachments = {{"factura.pdf", "%PDF-1.4 x"}, {"logo.jpg", "jpeg", "image/jpeg", true}};
  IMessage message(test_mailbox::Build(mail));
  EXPECT_EQ(message.GetFromAddr(), "pedido@example.org");
  EXPECT_EQ(message.GetToAddr(), "Entrada <entrada@example.org>");
  EXPECT_EQ(message.GetSubject(), "Facturas");
  EXPECT_EQ(message.GetMessageId(), "abc.123@example.org");
  EXPECT_EQ(message.GetAltBodyText(), "Buenos dias\r\nadjunto las facturas");
  IAttachments attachments = message.GetAttachments();
  ASSERT_EQ(attachments.GetCount(), 2);
  EXPECT_EQ(attachments.GetItem(0)->GetFilename(), "factura.pdf");
  EXPECT_FALSE(attachments.GetItem(0)->GetIsInline());
  EXPECT_EQ(attachments.GetItem(1)->GetFilename(), "logo.jpg");
  EXPECT_TRUE(attachments.GetItem(1)->GetIsInline());
  TempFolder folder;
  ASSERT_TRUE(attachments.GetItem(0)->SaveFile(folder.Path(), "a.pdf"));
  EXPECT_EQ(ReadWholeFile(folder.Path() + "/a.pdf"), "%PDF-1.4 x");
  // Positions count from 0, and removing the PDF leaves the inline image as the single item.
  // Saving the message afterwards must still write exactly what raw() returns.
  attachments.Remove(0);
  EXPECT_EQ(attachments.GetCount(), 1);
  ASSERT_TRUE(message.SaveMessage(folder.Path() + "/m.msg"));
  EXPECT_EQ(ReadWholeFile(folder.Path() + "/m.msg"), message.raw());
}

// Any MIME structure reads without an error: its body texts, its attachments by name, the
// messages it carries and whether it is a report.
TEST(MailMessageTest, EveryStructureReadsWithItsBodiesAttachmentsAndCarriedMessages) {
  // The rest must begin with the Content-Type header and bring its own blank line before the body,
  // since the shared headers end without one.
  auto raw = [](const std::string& from, const std::string& rest) {
    return "From: " + from + "\r\nTo: entrada@example.org\r\nSubject: S\r\nMIME-Version: 1.0\r\n" + rest;
  };
  test_mailbox::Mail inner;
  inner.subject = "Dentro";
  inner.text = "texto de dentro";
  inner.attachments = {{"dentro.pdf", "%PDF-1.4 x"}};
  // This message has an attachment of its own, dentro.pdf, which must not appear in the attachment
  // list of the mail around it. It serves as the forwarded, the digest and the returned message
  // below.
  const std::string forwarded = test_mailbox::Build(inner);
  struct Case {
    const char* label;
    std::string raw;
    std::string body;
    std::vector<std::string> attachments;
    size_t carried;
    bool report;
    std::string from = "ana@example.org";
  };
  // In text/enriched a doubled "<" stands for a literal one, so "<bold>hola</bold> <<x>" reads as
  // "hola <x>". Inside a multipart the line break before a boundary belongs to the boundary, which
  // is why "mira" is expected without one while the single-part bodies keep theirs.
  const std::vector<Case> cases = {
      {"a bare text type", raw("ana@example.org", "Content-Type: text\r\n\r\nhola\r\n"), "hola\r\n", {}, 0, false},
      {"text/enriched loses its commands",
       raw("ana@example.org", "Content-Type: text/enriched\r\n\r\n<bold>hola</bold> <<x>\r\n"),
       "hola <x>\r\n",
       {},
       0,
       false},
      {"a text/enriched part beside an attachment",
       raw("ana@example.org",
           "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: "
           "text/enriched\r\n\r\n<italic>x</italic>"
           "\r\n--b\r\nContent-Type: text/csv; name=\"t.csv\"\r\n\r\na;b\r\n--b--\r\n"),
       "x",
       {"t.csv"},
       0,
       false},
      {"an unknown charset keeps its bytes",
       raw("ana@example.org", "Content-Type: text/plain; charset=x-no-such-charset\r\n\r\nabc\r\n"),
       "abc\r\n",
       {},
       0,
       false},
      {"a forwarded message is carried, not an attachment",
       raw("ana@example.org",
           "Content-Type: multipart/mixed; boundary=f\r\n\r\n--f\r\nContent-Type: text/plain\r\n\r\n"
           "mira\r\n--f\r\nContent-Type: message/rfc822\r\n\r\n" +
               forwarded + "\r\n--f--\r\n"),
       "mira",
       {},
       1,
       false},
      {"a digest's entries are messages by default",
       raw("ana@example.org", "Content-Type: multipart/digest; boundary=d\r\n\r\n--d\r\n\r\n" + forwarded +
                                  "\r\n--d\r\n\r\n" + forwarded + "\r\n--d--\r\n"),
       "",
       {},
       2,
       false},
      {"a delivery report gives its words and no attachment of the returned message",
       raw("mailer-daemon@example.org",
           "Content-Type: multipart/report; report-type=delivery-status; boundary=r\r\n\r\n--r\r\nContent-Type: "
           "text/plain\r\n\r\nnot delivered\r\n--r\r\nContent-Type: message/delivery-status\r\n\r\nAction: failed\r\n"
           "--r\r\nContent-Type: message/rfc822\r\n\r\n" +
               forwarded + "\r\n--r--\r\n"),
       "not delivered",
       {},
       0,
       true,
       "mailer-daemon@example.org"},
      {"a sender without a domain is kept as written",
       raw("foo", "Content-Type: text/plain\r\n\r\nx\r\n"),
       "x\r\n",
       {},
       0,
       false,
       "foo"},
      {"a named sender without a domain",
       raw("Foo Bar <foo>", "Content-Type: text/plain\r\n\r\nx\r\n"),
       "x\r\n",
       {},
       0,
       false,
       "Foo Bar <foo>"},
      {"a broken multipart without its boundary",
       raw("ana@example.org", "Content-Type: multipart/mixed\r\n\r\nsolo texto\r\n"),
       "",
       {},
       0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    IMessage message(c.raw);
    EXPECT_EQ(message.GetFromAddr(), c.from);
    const std::string body = message.GetAltBodyText();
    // The body is compared only over the length of the expected text, so more text may follow it,
    // and an empty expectation asks nothing of the body.
    EXPECT_EQ(body.substr(0, c.body.size()), c.body);
    std::vector<std::string> names;
    IAttachments attachments = message.GetAttachments();
    for (int i = 0; i < attachments.GetCount(); ++i) names.push_back(attachments.GetItem(i)->GetFilename());
    EXPECT_EQ(names, c.attachments);
    // A forwarded message counts once and a digest of two counts twice, but the message returned
    // inside a delivery report is not counted at all.
    const auto carried = message.GetInnerMessages();
    EXPECT_EQ(carried.size(), c.carried);
    // Each carried message is readable in its own right, with its own subject and its one
    // attachment, so nested parts are not lost when they are kept out of the outer list.
    for (const auto& mail : carried) {
      EXPECT_EQ(mail->GetSubject(), "Dentro");
      EXPECT_EQ(mail->GetAttachments().GetCount(), 1);
    }
    EXPECT_EQ(message.IsReport(), c.report);
  }
}

}  // namespace

// A rule is stored only when its expressions compile; "*" as the sender is no expression.
TEST(MailRuleCheck, TheFirstExpressionThatDoesNotCompileIsNamed) {
  // The columns are checked in field order, sender first, and the one that fails is returned as
  // written. The bad examples are an unclosed group, a range that runs backwards and an unfinished
  // group opening. An image condition in the ignore column passes.
  struct Case {
    qmv_mail_rule rule;
    const char* invalid;
  } cases[] = {
      {{"*", "\\.pdf$", "%img.size%<5000", "", ""}, ""},
      {{"proveedor@", "", "", "^factura", "anexo$"}, ""},
      {{"([unclosed", "", "", "", ""}, "([unclosed"},
      {{"*", "\\.pdf$", "[z-a]", "", ""}, "[z-a]"},
      {{"a@", "", "", "", "(?<"}, "(?<"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invalid);
    std::string error;
    EXPECT_EQ(qmv_mail_rule_invalid_expression(c.rule, error), c.invalid);
    // The error text is filled exactly when an expression is returned, so a caller can rely on
    // either one. MergeMailRules, in contrast, gives no error for a bad sender expression and
    // treats the row as not matching.
    EXPECT_EQ(error.empty(), std::string(c.invalid).empty()) << error;
  }
}
