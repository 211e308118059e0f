#pragma once
// A file received in an upload, as Wt's Http::UploadedFile: spooled to a temporary file
// (mode 0600, a random name in the temporary folder), with the client's file name and
// content type as the browser sent them (untrusted text, never a path). The spool file is
// deleted with the last copy unless the application stole it to keep or move it.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace webui::Http {

class UploadedFile {
 public:
  UploadedFile() = default;
  // Writes the bytes to a new spool file in the folder; throws std::runtime_error on failure.
  static UploadedFile spool(const std::filesystem::path& folder, std::string clientFileName, std::string contentType,
                            std::string_view bytes);

  const std::string& spoolFileName() const;
  const std::string& clientFileName() const { return clientFileName_; }
  const std::string& contentType() const { return contentType_; }
  // The application takes the spool file over: it is no longer deleted.
  void stealSpoolFile() const;
  bool isStolen() const;

 private:
  struct Spool {
    std::string path;
    bool stolen = false;
    ~Spool();
  };
  std::shared_ptr<Spool> spool_;
  std::string clientFileName_;
  std::string contentType_;
};

}  // namespace webui::Http
