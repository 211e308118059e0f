/*
 * Checks three web helpers by what they return: the e-mail check against a table of good and bad
 * addresses, the version added to a static file's URL, and the encoding of text for HTML. The URL
 * tests write real files into a temporary folder, because the version has to change with a file's
 * size and its modification time. Their steps must stay in order, since later expectations compare
 * with a URL taken before the file was changed.
 */
#include <core/util/HtmlText.h>
#include <core/util/MailAddress.h>
#include <core/util/StaticFileUrl.h>
#include <gtest/gtest.h>

#include <tests/support/TempFolder.h>

#include <filesystem>
#include <string>

namespace {

// Four labels of 60 characters and ".org": 247 characters.
std::string LongDomain() {
  // 60 characters keep each label under the limit of 63, so just the total length decides the
  // cases that use this domain.
  const std::string label(60, 'b');
  return label + "." + label + "." + label + "." + label + ".org";
}

}  // namespace

// The length cases sit at the limits: 64 characters before the @ pass and 65 fail; "ana@" plus the
// long domain makes 251 and passes. The case with a NUL gives its length, 17, because a plain
// literal would end at the NUL and test "ana" again.
TEST(MailAddress, AcceptsOnlyWellFormedAddresses) {
  struct Case {
    std::string address;
    int valid;
  } cases[] = {
      {"ana@example.org", 1},
      {"ana.lopez+capture@mail.example.co.uk", 1},
      {"o'brien_2@sub-domain.example.com", 1},
      {"A.B@EXAMPLE.ES", 1},
      {"info@xn--espaa-rta.xn--p1ai", 1},
      {std::string(64, 'a') + "@example.org", 1},
      {"", 0},
      {"ana", 0},
      {"ana@", 0},
      {"@example.org", 0},
      {"ana@example", 0},
      {"ana@@example.org", 0},
      {"ana@b@example.org", 0},
      {"ana lopez@example.org", 0},
      {"ana@example.org ", 0},
      {".ana@example.org", 0},
      {"ana.@example.org", 0},
      {"an..a@example.org", 0},
      {"ana@example..org", 0},
      {"ana@.example.org", 0},
      {"ana@-example.org", 0},
      {"ana@example-.org", 0},
      {"ana@example.o", 0},
      {"ana@example.123", 0},
      {"ana@exa_mple.org", 0},
      {"\"ana\"@example.org", 0},
      {"Ana <ana@example.org>", 0},
      {"ana@example.org\r\nBcc: x@example.org", 0},
      {std::string("ana\0x@example.org", 17), 0},
      {"añá@example.org", 0},
      {std::string(65, 'a') + "@example.org", 0},
      {"ana@" + std::string(64, 'b') + ".org", 0},
      {"ana@" + LongDomain(), 1},
      {"anaanaana@" + LongDomain(), 0},  // 257 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(nf_IsValidEmail(c.address), c.valid);
  }
}

TEST(StaticFileUrl, VersionFollowsTheFile) {
  TempFolder web;
  web.Write("qmv/qmv_styles_v1.css", "body {}");
  const std::string url = url_addLastVersionToFile("qmv/qmv_styles_v1.css", web.Path());
  // rfind with position 0 can match just at the start, so this tests the prefix and leaves the
  // version itself open.
  ASSERT_EQ(url.rfind("qmv/qmv_styles_v1.css?v=", 0), 0u) << url;
  EXPECT_EQ(url_addLastVersionToFile("qmv/qmv_styles_v1.css", web.Path() + "/"), url);
  EXPECT_EQ(url_addLastVersionToFile("qmv/qmv_styles_v1.css", web.Path()), url) << "stable while unchanged";

  web.Write("qmv/qmv_styles_v1.css", "body { margin: 0 }");
  EXPECT_NE(url_addLastVersionToFile("qmv/qmv_styles_v1.css", web.Path()), url) << "size changed";

  const auto file = web / "qmv/qmv_styles_v1.css";
  // The new content has the same size as the old, so the time alone must change the version.
  // Moving the time by a whole hour keeps the test independent of how finely the file system
  // stores times.
  const auto size = std::filesystem::file_size(file);
  const std::string before = url_addLastVersionToFile("qmv/qmv_styles_v1.css", web.Path());
  web.Write("qmv/qmv_styles_v1.css", std::string(size, 'x'));
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::hours(1));
  EXPECT_NE(url_addLastVersionToFile("qmv/qmv_styles_v1.css", web.Path()), before) << "time changed";

  // A URL that has a query already gets its version after "&", and the file is still found without
  // the query.
  EXPECT_EQ(url_addLastVersionToFile("qmv/qmv_styles_v1.css?media=all", web.Path())
                .rfind("qmv/qmv_styles_v1.css?media=all&v=", 0),
            0u);
}

TEST(StaticFileUrl, MissingFilesKeepTheirPlainUrl) {
  TempFolder web;
  // With the folder in place, "qmv" tests a path that exists but is no regular file.
  std::filesystem::create_directories(web / "qmv");
  const std::string cases[] = {"resources/missing.css", "qmv", ""};
  for (const std::string& file : cases) {
    SCOPED_TRACE(file);
    EXPECT_EQ(url_addLastVersionToFile(file, web.Path()), file);
  }
  EXPECT_EQ(url_addLastVersionToFile("qmv/qmv_styles_v1.css", web.Path() + "/nowhere"), "qmv/qmv_styles_v1.css");
}

TEST(HtmlText, EncodesMarkupCharacters) {
  EXPECT_EQ(_htmlenc("Fecha <b>&</b> \"Importe\" l'IVA"),
            "Fecha &lt;b&gt;&amp;&lt;/b&gt; &quot;Importe&quot; l&#39;IVA");
  EXPECT_EQ(_htmlenc("Año fiscal"), "Año fiscal");
  // Text that looks encoded is encoded again: the helper takes its input as plain text.
  EXPECT_EQ(_htmlenc("&amp;"), "&amp;amp;");
}
