#include <core/mail/IMessage.h>
#include <core/mail/qmv_mail_rules.h>
#include <core/users/CoreSeal.h>

#include <tests/support/TempFolder.h>
#include <tests/support/TestMailbox.h>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>

namespace {

TEST(CoreSealTest, ASealedTextOpensOnlyUnchangedAndUnderItsKey) {
  TempFolder folder;
  std::optional<std::string> sealed = CoreSeal::Seal(folder.Path(), "clave secreta");
  ASSERT_TRUE(sealed);
  EXPECT_NE(*CoreSeal::Seal(folder.Path(), "clave secreta"), *sealed);  // a new nonce each time
  EXPECT_EQ(CoreSeal::Open(folder.Path(), *sealed), "clave secreta");
  EXPECT_EQ(CoreSeal::Open(folder.Path(), ""), "");

  std::string altered = *sealed;
  altered[altered.size() - 3] = altered[altered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(CoreSeal::Open(folder.Path(), altered));
  EXPECT_FALSE(CoreSeal::Open(folder.Path(), "clave secreta"));
  TempFolder other;
  std::filesystem::create_directories(other.Path());
  ASSERT_TRUE(CoreSeal::Seal(other.Path(), "x"));  // another installation, another key
  EXPECT_FALSE(CoreSeal::Open(other.Path(), *sealed));
}

TEST(MailRulesTest, ImageConditionsCompareHeightWidthAndSize) {
  TempFolder folder;
  cv::Mat small(40, 60, CV_8UC3, cv::Scalar(255, 255, 255));
  const std::string signature = (folder / "firma.png").string();
  ASSERT_TRUE(cv::imwrite(signature, small));
  cv::Mat noise(400, 300, CV_8UC3);
  cv::randu(noise, 0, 255);
  const std::string scan = (folder / "scan.png").string();
  ASSERT_TRUE(cv::imwrite(scan, noise));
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

TEST(MailMessageTest, HeadersBodyAndAttachmentsAreRead) {
  test_mailbox::Mail mail;
  mail.from = "pedido@example.org";
  mail.message_id = "<abc.123@example.org>";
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
  attachments.Remove(0);
  EXPECT_EQ(attachments.GetCount(), 1);
  ASSERT_TRUE(message.SaveMessage(folder.Path() + "/m.msg"));
  EXPECT_EQ(ReadWholeFile(folder.Path() + "/m.msg"), message.raw());
}

}  // namespace
