// A test export of a 100-page batch (20 documents of 5 pages) through the file transfer output
// module to a local vsftpd (started with the tests' fixture script; needs root), beside libcurl
// alone uploading the same 100 files over one connection: the module's and the export's
// overhead. Median of 5 runs each, taken in turns; every run writes into a folder of its own.

#include "BenchStation.h"
#include "BenchTiming.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/output/ShippedComponents.h>
#include <core/output/varn_out_ftp.h>

#include <curl/curl.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// 20 documents of 5 pages make the 100 files that both sides upload.
constexpr int kDocuments = 20;
constexpr int kPages = 5;

// A missing or empty file gives an empty string, not an error.
std::string ReadLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The state folder is known from the beginning; the port, user and password stay empty until the
// start script has written them there.
struct Server {
  std::filesystem::path state;
  std::string port, user, password;
};

// libcurl expects a count of bytes, while fread counts items. The two agree because libcurl passes
// a size of 1. A return of 0 ends the upload.
size_t ReadFile(char* buffer, size_t size, size_t count, void* file) {
  return std::fread(buffer, size, count, static_cast<std::FILE*>(file));
}

// libcurl alone: the same files, one handle (so one connection), folders made as needed.
bool CurlUploads(const Server& server, const std::vector<std::string>& files, const std::string& folder) {
  // Reusing this handle lets libcurl keep its connection from file to file. The handle is made and
  // cleaned up in each call, so every timed run pays for one new connection and login.
  CURL* curl = curl_easy_init();
  bool ok = true;
  for (size_t i = 0; i < files.size() && ok; ++i) {
    std::FILE* file = std::fopen(files[i].c_str(), "rb");
    // The encoded slash makes the path start at the server's root instead of the login folder, as
    // the module's MainPath does. The first file of run 1 goes to /curl1/page_0.png.
    const std::string url = "ftp://127.0.0.1:" + server.port + "/%2F" + folder + "/page_" + std::to_string(i) + ".png";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    // A missing folder is created and then entered again. The cast matters because
    // curl_easy_setopt is variadic and reads a long here.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    ok = curl_easy_perform(curl) == CURLE_OK;
    // The file can be closed here because curl_easy_perform returns only when the transfer is
    // over. A failed transfer also gets this far, and the loop condition then stops before the
    // next file.
    std::fclose(file);
  }
  curl_easy_cleanup(curl);
  return ok;
}

// Rewrites the stored job "Bench" so that it has a single FTP output module, pointed at the given
// folder. It returns false if the job can't be loaded, given the module or saved.
bool LinkModule(varn_client& client, const Server& server, const std::string& folder) {
  C_Varnex_Job job(client, 0);
  if (!job.Load("Bench", "", 0, 0)) return false;
  // Without this, each call would add one more module and later exports would upload the pages
  // several times.
  job.output_modules.clear();
  if (!job.AddOutputModule("", ShippedComponents::kFtpProgId, "FTP", nullptr)) return false;
  varn_out_ftp module(client);
  // The new module's configuration is loaded first, so parameters not named below keep the values
  // it came with.
  module.LoadConfiguration(job.output_modules[0].config);
  const std::pair<const char*, std::string> values[] = {
      {"host", "127.0.0.1"},      {"port", server.port}, {"username", server.user}, {"password", server.password},
      {"MainPath", "/" + folder}, {"Dir", ""},           {"Extension", "png"}};
  for (const auto& [name, value] : values) module.SetParameter(name, value);
  // The settings live in the local module object until they are copied back into the job, and Save
  // then stores them for the next load.
  job.output_modules[0].config = module.GetConfiguration();
  return job.Save(0);
}

std::string MakePage(const std::filesystem::path& folder) {
  cv::Mat page(1169, 827, CV_8UC1, cv::Scalar(255));
  cv::putText(page, "FACTURA", cv::Point(100, 300), cv::FONT_HERSHEY_SIMPLEX, 3.0, cv::Scalar(0), 8, cv::LINE_AA);
  const std::string path = (folder / "page.png").string();
  cv::imwrite(path, page);
  return path;
}

}  // namespace

int main() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ftp_output_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  Server server{folder / "ftp"};
  const std::string start =
      std::string("bash '") + VARN_SOURCE_DIR + "/tests/fixtures/vsftpd-start.sh' '" + server.state.string() + "'";
  // The script has to finish before the three files below are read, and a nonzero result ends the
  // program before any station is opened.
  if (std::system(start.c_str()) != 0) {
    std::printf("the FTP server did not start (the script needs root)\n");
    return 1;
  }
  server.port = ReadLine(server.state / "port");
  server.user = ReadLine(server.state / "user");
  server.password = ReadLine(server.state / "password");

  varn_client client;
  // Starts as a failure, so a station that doesn't open still reports 1, while the server is
  // stopped and the folder removed as usual.
  int status = 1;
  if (OpenBenchStation(client, folder)) {
    const std::string image = MakePage(folder);
    C_Varnex_Batch made(client, 0, nullptr);
    made.Load("Bench", "Lote 100", 0, 0, "created");
    for (int d = 0; d < kDocuments; ++d) {
      made.StartNewDoc()->set_FieldValue("doc_status", "manual_index", 0);
      for (int p = 0; p < kPages; ++p) made.AddElementToJob(0, image, "");
      made.EndLastDocument();
    }
    made.Save("");
    made.db_sync_batch();
    // Checked in so that the objects below can open the batch by name while this one still exists.
    made.CheckIn();

    auto batch = std::make_unique<C_Varnex_Batch>(client, 0, nullptr);
    batch->Load("Bench", "Lote 100", 0, 1, "");
    // The paths come from the loaded batch, so libcurl sends the batch's own image files. They are
    // copied as strings and outlast the batch object, which is replaced before each run.
    std::vector<std::string> files;
    for (int d = 0; d < batch->GetFS().get_item_count(); ++d)
      for (int p = 0; p < batch->GetFS().get_item(d)->get_item_count(); ++p)
        files.push_back(batch->GetFS().get_item(d)->get_item(p)->get_ImageFile());

    int run = 0, failures = 0;
    // Each run links the module anew (a folder of its own) and loads the batch with that job.
    auto prepare = [&] {
      // The counter gives module1 to module5, so no export finds the folder or files of an earlier
      // one.
      if (!LinkModule(client, server, "module" + std::to_string(++run))) ++failures;
      // The old object gives up the batch before its successor loads it. The reload is needed
      // because the job was saved with a new folder just before.
      batch->CheckIn();
      batch = std::make_unique<C_Varnex_Batch>(client, 0, nullptr);
      batch->Load("Bench", "Lote 100", 0, 1, "");
    };
    // The two are timed in turns, so that a change in the machine's load falls on both.
    std::vector<double> module_times, bare_times;
    for (int i = 1; i <= 5; ++i) {
      // Linking and loading happen outside the timed work, so the figure covers the export alone.
      prepare();
      // One run per call, since the median is taken later over the five collected times.
      module_times.push_back(
          MedianMs(1, [&] { failures += batch->ExportBatch(1, 0, nullptr, nullptr, nullptr) == 1 ? 0 : 1; }));
      bare_times.push_back(
          MedianMs(1, [&] { failures += CurlUploads(server, files, "curl" + std::to_string(i)) ? 0 : 1; }));
    }
    std::sort(module_times.begin(), module_times.end());
    std::sort(bare_times.begin(), bare_times.end());
    // With five sorted times the median is at index 2; this has to follow the loop count.
    const double module = module_times[2], bare = bare_times[2];
    std::printf("%zu pages in %d documents to vsftpd on loopback, median of 5\n", files.size(), kDocuments);
    std::printf("%-44s %10.1f ms\n", "test export through the FTP module", module);
    std::printf("%-44s %10.1f ms\n", "libcurl alone, the same files (reference)", bare);
    std::printf("%-44s %10.2f\n", "ratio", module / bare);
    if (failures) std::printf("%d runs failed\n", failures);
    status = failures ? 1 : 0;
  }
  // The stop script is given the state folder, so it must run before remove_all deletes it.
  std::system(
      (std::string("bash '") + VARN_SOURCE_DIR + "/tests/fixtures/vsftpd-stop.sh' '" + server.state.string() + "'")
          .c_str());
  std::filesystem::remove_all(folder);
  return status;
}
