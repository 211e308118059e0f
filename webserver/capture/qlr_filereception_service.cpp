/*
 * Receives one scanned page per HTTP request and keeps it as two files in the folder of its
 * scanning session. A request is first checked for its parameters, an open session, a page number
 * and the matching proof; after that its body is split into four leading words and the page data.
 * Both parts are written under temporary names and renamed when complete, the words first, so a
 * page file under its final name is whole and has its parameters beside it.
 */
#include "qlr_filereception_service.h"

#include "qlr_scan_sessions.h"

#include <common/FileUtils.h>
#include <core/log/CNFLogAv.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr const char* kSource = "qlr_filereception_service::handleRequest";

// A new file beside `final_name` (mode 0600), open for writing; empty path when it cannot be made.
struct TemporaryFile {
  // The temporary file is in the same folder as the final one, so the later rename stays within
  // one file system and replaces the name in one step.
  explicit TemporaryFile(const std::string& final_name) {
    std::string pattern = final_name + ".part-XXXXXX";
    // mkstemp writes the name it chose over the X characters, so pattern holds the real path
    // afterwards.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return;
    ::close(fd);
    path = pattern;
    out.open(path, std::ios::binary | std::ios::trunc);
  }
  // Removes what was not committed, so an early return leaves no partial file behind.
  ~TemporaryFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
  // A copy would remove the same file a second time.
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Closes the file and gives it its final name; false when writing or renaming failed.
  bool Commit(const std::string& final_name) {
    // Closing comes before the check because buffered bytes may be written just now, and a full
    // disk would show up here.
    out.close();
    if (path.empty() || out.fail() || std::rename(path.c_str(), final_name.c_str()) != 0) return false;
    // With the path empty, the destructor leaves the renamed file alone.
    path.clear();
    return true;
  }

  std::string path;
  std::ofstream out;
};

// The rest of the stream, piece by piece (an empty rest writes nothing and is no error).
void CopyRest(std::istream& in, std::ostream& out) {
  std::vector<char> piece(64 * 1024);
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The last read usually comes up short and sets the stream's fail state, but its bytes still
    // count: 150000 bytes arrive as 65536, 65536 and 18928.
    if (in.gcount() > 0) out.write(piece.data(), in.gcount());
  }
}

bool CreatePrivateFolder(const std::string& folder) {
  if (!CreateFolderTree(folder)) return false;
  ::chmod(folder.c_str(), S_IRWXU);
  return true;
}

}  // namespace

qlr_filereception_service::qlr_filereception_service(ScanPeerSettings peers, std::uint64_t body_limit)
    : peers_(std::move(peers)) {
  setSpooledBodyLimit(body_limit);
  dataReceived().connect([this](std::uint64_t current, std::uint64_t total) { my_dataReceived(current, total); });
}

// Called while peers_ still exists, which checking a request needs.
qlr_filereception_service::~qlr_filereception_service() { beingDeleted(); }

void qlr_filereception_service::my_dataReceived(std::uint64_t current, std::uint64_t total) {
  CNFLogAv log(kTraceModule, "qlr_filereception_service::my_dataReceived");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
             "received " + std::to_string(current) + " of " + std::to_string(total) + " bytes");
}

bool qlr_filereception_service::IsPageNumber(const std::string& text) {
  // Nine digits at most, so the number fits an int when it is converted for the proof.
  if (text.empty() || text.size() > 9) return false;
  // A page has one spelling: "7" is accepted and "07" is not, though both would convert to the
  // same number and be stored under different names. A lone "0" passes.
  if (text.size() > 1 && text.front() == '0') return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The order matters: the pointers are tested before they are used, and the page text before it is
// converted. The proof is computed from the session and the page, so it holds for that page alone.
// Status 0 means no refusal.
qlr_filereception_service::Refusal qlr_filereception_service::RefusalOf(const std::string* session_id,
                                                                        const std::string* page_id,
                                                                        const std::string* auth) const {
  if (!session_id || !page_id || !auth) return {400, "a parameter is missing"};
  if (!qlr_scan_sessions::IsOpen(*session_id)) return {403, "no open scanning session " + *session_id};
  if (!IsPageNumber(*page_id)) return {400, "no page number: " + *page_id};
  if (*auth != UploadProof(peers_, *session_id, std::atoi(page_id->c_str())))
    return {403, "wrong proof for " + *session_id};
  return {};
}

void qlr_filereception_service::handleRequest(const webui::Http::Request& request, webui::Http::Response& response) {
  CNFLogAv log(kTraceModule, kSource);
  response.setMimeType("");
  const std::string* session_id = request.getParameter("sessionid");
  const std::string* page_id = request.getParameter("pageid");
  const std::string* auth = request.getParameter("auth");
  const Refusal refusal = RefusalOf(session_id, page_id, auth);
  if (refusal.status != 0) {
    // The exact reason goes to the log, while the client is told just "refused".
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError,
               "upload refused from " + request.clientAddress() + ": " + refusal.reason);
    Answer(response, refusal.status, "refused");
    return;
  }
  if (!Store(request, *session_id, *page_id)) {
    Answer(response, 500, "not stored");
    return;
  }
  Answer(response, 200, "received");
}

void qlr_filereception_service::Answer(webui::Http::Response& response, int status, const std::string& text) {
  response.setStatus(status);
  response.out() << text;
}

bool qlr_filereception_service::Store(const webui::Http::Request& request, const std::string& session_id,
                                      const std::string& page_id) {
  CNFLogAv log(kTraceModule, kSource);
  const std::string folder = qlr_scan_sessions::SessionFolder(session_id);
  // Page 12 gives "recfile_12.tmp" and, for its parameters, "recfile_12.tmp.params".
  const std::string data_file = folder + "recfile_" + page_id + ".tmp";
  if (!CreatePrivateFolder(folder)) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "cannot create " + folder);
    return false;
  }
  log.log_to_file(qlr_scan_sessions::UploadFolder() + "file_uploads.log.txt", kSource, 63, CNFLogAv::kInformation,
                  "[pid:" + std::to_string(::getpid()) + "][ip:" + request.clientAddress() + "]" + data_file);

  TemporaryFile data(data_file);
  const std::string params_file = data_file + ".params";
  TemporaryFile params(params_file);
  if (data.path.empty() || params.path.empty()) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "cannot write " + data_file);
    return false;
  }
  std::istream& body = request.in();
  for (int i = 0; i < 4; ++i) {
    std::string word;
    body >> word;
    params.out << word;
  }
  // Takes the single character after the fourth word; the page data starts right behind it, even
  // if its first byte looks like white space.
  body.get();
  CopyRest(body, data.out);
  // If the parameters cannot be put in place, the data is not renamed at all.
  const bool stored = params.Commit(params_file) && data.Commit(data_file);
  if (!stored) {
    // When the data fails after the parameters were renamed, their temporary object no longer
    // removes them, so it is done here.
    std::remove(params_file.c_str());
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "cannot write " + data_file);
  }
  return stored;
}
