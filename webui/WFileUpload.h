#pragma once
// A file chooser that uploads, as Wt's WFileUpload: upload() sends the chosen files (one,
// or several with setMultiple) to the kit's upload route, where each is spooled to a
// temporary file; then uploaded() runs. A choice larger than the server's request limit is
// refused in the browser and reported by fileTooLarge(size) without sending anything.
// An optional progress bar follows the transfer; dataReceived(bytes, total) reports it.

#include "Http/UploadedFile.h"
#include "JSignal.h"
#include "WInteractWidget.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace webui {

class WProgressBar;

class WFileUpload : public WInteractWidget {
 public:
  WFileUpload();

  void setMultiple(bool multiple);
  bool multiple() const { return multiple_; }
  // The accept attribute of the file input ("application/pdf", ".pdf,.tif").
  void setFilters(const std::string& acceptAttributes);
  // The bar is shown below the chooser and moves while the files travel.
  WProgressBar* setProgressBar(std::unique_ptr<WProgressBar> bar);
  WProgressBar* progressBar() const { return progressBar_; }

  // Sends the chosen files; uploaded() follows (with no files when none was chosen).
  void upload();
  bool isUploading() const { return uploading_; }
  bool empty() const { return files_.empty(); }
  const std::vector<Http::UploadedFile>& uploadedFiles() const { return files_; }
  // Of the first file, as Wt's single-file members; empty when there is none.
  std::string spoolFileName() const;
  std::string clientFileName() const;
  std::string contentDescription() const;
  void stealSpoolFile();

  EventSignal<>& changed() { return eventSignal<NoClass>("change", "change"); }
  Signal<>& uploaded() { return uploaded_; }
  Signal<std::int64_t>& fileTooLarge() { return fileTooLarge_; }
  Signal<std::uint64_t, std::uint64_t>& dataReceived() { return dataReceived_; }

  // Kit side: the files of the upload that just arrived (earlier ones are let go).
  void receiveFiles(std::vector<Http::UploadedFile> files);
  void render(std::string& out) const override;

 protected:
  std::string themeClasses() const override { return "webui-upload"; }

 private:
  void onBrowserReport(const std::string& what, std::int64_t bytes, std::int64_t total);

  bool multiple_ = false;
  std::string accept_;
  WProgressBar* progressBar_ = nullptr;
  bool uploading_ = false;
  std::vector<Http::UploadedFile> files_;
  Signal<> uploaded_;
  Signal<std::int64_t> fileTooLarge_;
  Signal<std::uint64_t, std::uint64_t> dataReceived_;
  JSignal<std::string, std::int64_t, std::int64_t> report_;
};

}  // namespace webui
