/*
 * Export opens one connection and passes the documents one by one to SendDocument, which expands
 * the name parameters, asks Names for a remote path per page and uploads it. One Names object
 * serves the whole export, so documents with equal settings do not overwrite each other. A failed
 * connection ends the export before the first document, while a failed upload only marks the
 * result as failed.
 */
#include "varn_out_ftp.h"

#include "ComponentIcon.h"
#include "ExportReport.h"
#include "batch/C_Varnex_Batch.h"
#include "batch/varn_item.h"
#include "client/varn_client.h"

#include <common/KillPoint.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <sstream>

namespace {

// The module's own parameters, after the common ones.
ComponentParameters::Defaults FtpParameters() {
  return {{"host", ""},
          {"port", "21"},
          {"pasive", "true"},
          {"username", ""},
          {ParameterListModule::kPassword, ""},
          {"MainPath", ""},
          {"Dir", "%batch_name%"},
          {"File", ""},
          {"Extension", ""}};
}

// A name part without folder separators.
std::string OnePart(std::string text) {
  // Keeps an expanded value from adding folders to the path: "A/12" becomes "A_12".
  for (char& c : text)
    if (c == '/' || c == '\\') c = '_';
  return text;
}

// The folder's parts joined by "/", without empty, "." and ".." parts; a leading "/" kept.
std::string CleanFolder(const std::string& folder) {
  // ".." is dropped, not resolved, so the path cannot climb: "\in\..\2024/" gives "/in/2024", with
  // "in" still there.
  std::string clean = !folder.empty() && (folder.front() == '/' || folder.front() == '\\') ? "/" : "";
  std::string unified = folder;
  for (char& c : unified)
    if (c == '\\') c = '/';
  std::istringstream parts(unified);
  for (std::string part; std::getline(parts, part, '/');) {
    if (part.empty() || part == "." || part == "..") continue;
    // The test of the last character keeps a leading "/" from being doubled.
    if (!clean.empty() && clean.back() != '/') clean += '/';
    clean += part;
  }
  return clean;
}

std::string JoinFolder(const std::string& a, const std::string& b) {
  // An empty side adds no separator; otherwise an empty folder would turn a relative name into one
  // under the root.
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "/" + b;
}

}  // namespace

varn_out_ftp::varn_out_ftp(varn_client& client)
    : ParameterListModule(client, kKind, FtpParameters()), client_(client) {}

// A server with an arrow going up into it.
std::string varn_out_ftp::Icon() {
  return ComponentIcon([](cv::Mat& icon) {
    const cv::Scalar blue(160, 90, 30);
    cv::rectangle(icon, cv::Rect(3, 12, 18, 9), blue, cv::FILLED);
    cv::line(icon, cv::Point(12, 2), cv::Point(12, 10), blue, 2);
    cv::line(icon, cv::Point(12, 2), cv::Point(8, 6), blue, 2);
    cv::line(icon, cv::Point(12, 2), cv::Point(16, 6), blue, 2);
  });
}

FtpClient::Server varn_out_ftp::Server() {
  const ComponentParameters& p = parameters();
  // The password is read through GetParameter because the list holds only its sealed text. It
  // throws when the seal cannot be opened, and Export lets that through.
  return {p.Get("host"), p.Get("username"), GetParameter(kPassword), LenientNumber(p.Get("port")),
          p.Get("pasive") == "true"};
}

std::string varn_out_ftp::Names::Next(const std::string& folder, const std::string& file, const std::string& extension,
                                      const std::string& page_file, int page, int pages) {
  const std::filesystem::path own(page_file);
  std::string stem = file.empty() ? own.stem().string() : OnePart(file);
  // The page number comes before the duplicate check: page 2 of 3 of "inv" is "inv_2.tif", and if
  // that is taken, "inv_2_2.tif".
  if (pages > 1) stem += "_" + std::to_string(page);
  std::string ext = extension.empty() ? own.extension().string() : OnePart(extension);
  // "pdf" and ".pdf" give the same name; an extension taken from the page file already has its
  // dot.
  if (!ext.empty() && ext.front() != '.') ext = "." + ext;
  const std::string place = CleanFolder(folder);
  std::string name = JoinFolder(place, stem + ext);
  // Compares whole cleaned paths, so equal names in different folders keep their form. Only names
  // given out by this object count; files already on the server are not looked up.
  for (int n = 2; used_.count(name); ++n) name = JoinFolder(place, stem + "_" + std::to_string(n) + ext);
  // Recorded before the upload, so a name stays taken even if sending it fails.
  used_.insert(name);
  return name;
}

bool varn_out_ftp::SendDocument(FtpClient& ftp, C_Varnex_Batch& batch, const ExportDocument& document, int number,
                                Names& names, ExportReport& report) {
  const std::string module = InstanceName();
  // Expanded once per document, not per page, so all its pages share the folder and base name.
  auto expand = [&](const char* parameter) {
    return client_.ParseVarnString(parameters().Get(parameter), &batch, document.document);
  };
  const std::string folder = JoinFolder(expand("MainPath"), expand("Dir"));
  const std::string file = expand("File"), extension = expand("Extension");
  const std::string label = "Document " + std::to_string(number);
  const int pages = static_cast<int>(document.files.size());
  // A document without pages has nothing to deliver: that is an error, never "sent".
  if (pages == 0) {
    report.Error(module, label + ": it has no pages, nothing was sent");
    return false;
  }
  std::string sent;
  bool ok = true;
  for (int p = 0; p < pages; ++p) {
    const std::string remote = names.Next(folder, file, extension, document.files[p], p + 1, pages);
    if (!ftp.Upload(remote, document.files[p])) {
      report.Error(module, label + ": " + remote + " not sent: " + ftp.LastErrorText());
      ok = false;
      // The remaining pages are still tried. The "sent as" line is written only when all pages
      // went through, so after a failure the report names just the failed ones.
      continue;
    }
    sent += (sent.empty() ? "" : ", ") + remote;
    KillPoint("VARN_OUTPUT_KILL_AT", "sent");  // tests end the server between two files
  }
  if (ok) report.Info(module, label + " sent as " + sent);
  return ok;
}

bool varn_out_ftp::Export(C_Varnex_Batch& batch, const std::vector<ExportDocument>& documents, ExportReport& report) {
  FtpClient ftp;
  const FtpClient::Server server = Server();
  if (ftp.Connect(server) != 0) {
    report.Error(InstanceName(), "Cannot connect to the FTP server " + server.host + ": " + ftp.LastErrorText());
    return false;
  }
  Names names;
  bool ok = true;
  int number = 0;
  // SendDocument stands left of "&&" so that it runs even after an earlier failure; the other way
  // round, the first failure would skip all later documents.
  for (const ExportDocument& document : documents)
    ok = SendDocument(ftp, batch, document, ++number, names, report) && ok;
  ftp.Disconnect();
  return ok;
}
