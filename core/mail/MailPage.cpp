/*
 * Renders a received message as a PDF by way of a temporary HTML page and an outside converter.
 * MailToHtml leads: it claims temporary names, lets the message write its embedded objects into a
 * work folder, has MailPageHtml put the headings on the body, and runs the converter on the
 * written page. The order matters, as the folder must exist before the body is fetched and the
 * page must be on disk before the converter starts.
 */
#include "MailPage.h"

#include "IMessage.h"
#include "util/ChildProcess.h"
#include "util/HtmlText.h"

#include <common/TextUtils.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// The converter's limit: a page that takes longer is not made.
constexpr int kConverterLimitMs = 80000;

// The search text must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The encoding keeps the "<address>" of a sender from being taken for a tag.
std::string Headings(const std::string& from, const std::string& to, const std::string& subject) {
  return "<h3>From: " + _htmlenc(from) + "</h3>" + "<h3>To: " + _htmlenc(to) + "</h3>" +
         "<h3>Subject: " + _htmlenc(subject) + "</h3>" + "<hr/>";
}

}  // namespace

std::string MakeTempFileName(const std::string& prefix) {
  std::string path = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkstemp replaces the six X's in place and creates the file, which reserves the name against
  // other processes. On failure the caller gets an empty path.
  int fd = mkstemp(path.data());
  if (fd < 0) return "";
  close(fd);
  return path;
}

std::string MailPageHtml(const std::string& from, const std::string& to, const std::string& subject,
                         const std::string& body) {
  // Tags are told whatever their case: "<HTML><BODY>" is HTML too.
  const std::string lower = ToLowerAscii(body);
  if (lower.find("<html") != std::string::npos) {
    const size_t tag = lower.find("<body");
    // The position found in the lower-case copy is used on the original, so both must have the
    // same length. A missing "<body" and a tag that is never closed both end as npos and leave the
    // body as it is.
    const size_t end = tag == std::string::npos ? tag : body.find('>', tag);
    if (end == std::string::npos) return body;
    std::string page = body;
    page.insert(end + 1, Headings(from, to, subject));
    return page;
  }
  std::string page =
      "<html><body>" + Headings(from, to, subject) + "<hr/><h2>" + _htmlenc(body) + "</h2>" + "</body></html>";
  // Done after the encoding, which would otherwise turn the "<br>" tags into visible text.
  ReplaceAll(page, "\r\n", "<br>");
  return page;
}

int RunHtmlConverter(const std::string& converter, const std::string& page, const std::string& output) {
  std::string printed;
  return ExecuteProcAndPrint({converter, page, output}, kConverterLimitMs, printed);
}

std::string MailToHtml(const IMessage& message, const std::string& converter) {
  const std::string output = MakeTempFileName("nfs");
  const std::string work = MakeTempFileName("nfs");
  if (output.empty() || work.empty()) return output;
  std::error_code error;
  std::filesystem::remove(output, error);  // the converter makes it: its absence means failure
  // The reserved name is a plain file and has to go before a directory can take its place.
  std::filesystem::remove(work, error);
  std::filesystem::create_directory(work, error);
  const std::string body = message.GetBodyWithEmbeddedObjects(work);
  const std::string page = work + ".html";
  // The stream is a temporary that closes at the end of this statement, so the page is complete
  // before the converter reads it.
  std::ofstream(page, std::ios::binary) << MailPageHtml(message.GetFromAddr(), message.GetToAddr(),
                                                        message.GetSubject(), body);
  RunHtmlConverter(converter, page, output);
  std::filesystem::remove_all(work, error);
  std::filesystem::remove(page, error);
  // An empty output counts as a failure too and is removed, so that a file at the path means the
  // converter wrote something.
  if (std::filesystem::exists(output, error) && std::filesystem::file_size(output, error) == 0)
    std::filesystem::remove(output, error);
  return output;
}
