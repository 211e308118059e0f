// The page made from a received message, through the station's default converter (the
// WeasyPrint wrapper of programs/): the text as written in whatever charset the message
// declares, HTML told in any case, and a page that can reach nothing outside its work folder
// and runs no scripts.
#include <core/mail/IMessage.h>
#include <core/mail/MailPage.h>

#include <tests/support/TempFolder.h>
#include <tests/support/TestMailbox.h>

#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-page.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// The text of every page of a PDF; empty when it does not open.
std::string PdfText(const std::string& path) {
  // poppler gives raw pointers that the caller must delete, both here and from create_page, so
  // each goes straight into a unique_ptr.
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
  if (!document) return "";
  std::string text;
  for (int p = 0; p < document->pages(); ++p) {
    std::unique_ptr<poppler::page> page(document->create_page(p));
    // The UTF-8 text comes as a vector of bytes, so it is appended by its range and not as a C
    // string.
    const std::vector<char> utf8 = page->text().to_utf8();
    text.append(utf8.begin(), utf8.end());
  }
  return text;
}

// The fixed headers end without the blank line that closes a header block: `rest` must go on with
// its own header lines, then an empty line, then the body.
std::string Message(const std::string& rest) {
  return "From: Ana <ana@example.org>\r\nTo: entrada@example.org\r\nSubject: Pedido\r\nMIME-Version: 1.0\r\n" + rest;
}

TEST(MailPageTest, ThePageShowsTheTextAsWrittenInAnyDeclaredCharset) {
  struct Case {
    const char* label;
    std::string raw;
    std::string shown;
    // Empty skips the check: a search for "" matches at position 0 and would fail it.
    std::string not_shown;
  };
  // Hex escapes give each message the exact bytes of its charset: é is the one byte E9 in Latin-1,
  // C3 A9 in UTF-8 and =C3=A9 in quoted-printable, and all must reach the page as the same text.
  // In the upper-case case, "<B>" on the page would mean that the markup was taken for plain text.
  const std::vector<Case> cases = {
      {"UTF-8", Message("Content-Type: text/plain; charset=utf-8\r\n\r\nJos\xc3\xa9 Mu\xc3\xb1oz\r\n"), "José Muñoz",
       ""},
      {"Latin-1", Message("Content-Type: text/plain; charset=iso-8859-1\r\n\r\nJos\xe9 Mu\xf1oz\r\n"), "José Muñoz",
       ""},
      {"quoted-printable",
       Message("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
               "Jos=C3=A9 Mu=C3=B1oz\r\n"),
       "José Muñoz", ""},
      {"base64",
       Message("Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
               test_mailbox::Base64Lines("Jos\xe9 Mu\xf1oz")),
       "José Muñoz", ""},
      {"an HTML body in Latin-1 whose markup claims another charset",
       Message("Content-Type: text/html; charset=iso-8859-1\r\n\r\n<html><head><meta charset=\"windows-1252\">"
               "</head><body><p>Jos\xe9 Mu\xf1oz</p></body></html>\r\n"),
       "José Muñoz", ""},
      {"upper-case HTML",
       Message("Content-Type: text/html\r\n\r\n<HTML><BODY><P>Hola <B>mundo</B></P></BODY></HTML>\r\n"), "Hola mundo",
       "<B>"},
      {"text/enriched", Message("Content-Type: text/enriched\r\n\r\n<bold>Hola</bold> mundo\r\n"), "Hola mundo",
       "bold"},
      {"a bare text type", Message("Content-Type: text\r\n\r\nSolo texto\r\n"), "Solo texto", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    IMessage message(c.raw);
    // In spite of its name, the call is used here for the path of the finished PDF; VARN_HTML2PDF
    // names the converter.
    const std::string pdf = MailToHtml(message, VARN_HTML2PDF);
    // PdfText reads a missing file as "", so the test stops here with the real cause instead of
    // failing on the text.
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    EXPECT_NE(text.find("Subject: Pedido"), std::string::npos) << text;
    if (!c.not_shown.empty()) {
      EXPECT_EQ(text.find(c.not_shown), std::string::npos) << text;
    }
    std::filesystem::remove(pdf);
  }
}

// The converter reads the page's work folder (the page's path without ".html") and nothing
// else: no other local file, no network; a script in the page is not run.
TEST(MailPageTest, TheConverterReachesOnlyTheWorkFolderAndRunsNoScript) {
  TempFolder folder;
  const std::string work = (folder / "page").string();
  // imwrite does not create folders, so the work folder has to exist first.
  std::filesystem::create_directories(work);
  // The same picture goes inside and outside the work folder, so its place alone decides whether
  // it shows.
  const cv::Mat image(40, 60, CV_8UC3, cv::Scalar(0, 0, 255));
  ASSERT_TRUE(cv::imwrite(work + "/inside.png", image));
  ASSERT_TRUE(cv::imwrite((folder / "outside.png").string(), image));
  struct Case {
    const char* label;
    std::string body;
    bool image_shown;
  };
  // Relative sources start from the folder that holds page.html: "page/inside.png" lies in the
  // work folder, while "page/../outside.png" begins with the work folder's name and still ends up
  // beside it.
  const std::vector<Case> cases = {
      {"an object of the work folder", "<img src=\"page/inside.png\">", true},
      {"a file beside the work folder", "<img src=\"outside.png\">", false},
      {"an absolute path outside", "<img src=\"" + (folder / "outside.png").string() + "\">", false},
      {"a way out of the work folder", "<img src=\"page/../outside.png\">", false},
      {"a file URL outside", "<img src=\"file://" + (folder / "outside.png").string() + "\">", false},
      {"the network", "<img src=\"http://127.0.0.1:9/x.png\">", false},
      {"a style sheet outside", "<link rel=\"stylesheet\" href=\"file:///etc/passwd\"><p>x</p>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string page = work + ".html", output = (folder / "out.pdf").string();
    // The stream is a temporary, closed at the end of this statement, so the page is complete on
    // disk before the converter opens it.
    std::ofstream(page) << "<html><body><p>Antes</p>" << c.body
                        << "<script>document.write('ScriptRan')</script></body></html>";
    // An object that is refused must not fail the conversion: 0 is expected in the blocked cases
    // too.
    ASSERT_EQ(RunHtmlConverter(VARN_HTML2PDF, page, output), 0);
    const std::string text = PdfText(output);
    // Also keeps the next check honest, since an unreadable PDF gives empty text, which has no
    // "ScriptRan" either.
    EXPECT_NE(text.find("Antes"), std::string::npos);
    EXPECT_EQ(text.find("ScriptRan"), std::string::npos);
    // A picture in a PDF is a stream whose dictionary says /Image, and streams cannot be packed
    // inside compressed object streams, so a plain search of the bytes finds it.
    std::ifstream in(output, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("/Image") != std::string::npos, c.image_shown);
    // The cases share one output path; without this a conversion that wrote nothing could pass on
    // the PDF of the case before.
    std::filesystem::remove(output);
  }
}

}  // namespace
