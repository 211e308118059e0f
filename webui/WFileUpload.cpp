/*
 * Runs a file upload as a round trip between server and browser. upload() marks the transfer as
 * running and calls the browser's script; the browser then reports back through the report_
 * signal, and receiveFiles() stores the result and ends the transfer. The uploading_ flag ties
 * these steps together, since progress counts only while it is set. The single-file getters read
 * the front of files_ and give an empty string when it holds nothing.
 */
#include "WFileUpload.h"

#include "HtmlEscape.h"
#include "WApplication.h"
#include "WProgressBar.h"

namespace webui {

WFileUpload::WFileUpload() : report_(this, "up") {
  report_.connect(
      [this](const std::string& what, std::int64_t bytes, std::int64_t total) { onBrowserReport(what, bytes, total); });
}

void WFileUpload::setMultiple(bool multiple) {
  multiple_ = multiple;
  repaint();
}

void WFileUpload::setFilters(const std::string& acceptAttributes) {
  accept_ = acceptAttributes;
  repaint();
}

WProgressBar* WFileUpload::setProgressBar(std::unique_ptr<WProgressBar> bar) {
  // The old bar goes before the new one is adopted, so at most one is held; passing null just
  // removes it.
  if (progressBar_) release(progressBar_);
  progressBar_ = bar ? static_cast<WProgressBar*>(adopt(std::move(bar))) : nullptr;
  repaint();
  return progressBar_;
}

void WFileUpload::upload() {
  if (!app()) return;
  uploading_ = true;
  app()->callJavaScriptFunction("upload.start", nlohmann::json::array({id(), app()->maximumRequestSize()}));
}

std::string WFileUpload::spoolFileName() const {
  return files_.empty() ? std::string() : files_.front().spoolFileName();
}

std::string WFileUpload::clientFileName() const {
  return files_.empty() ? std::string() : files_.front().clientFileName();
}

std::string WFileUpload::contentDescription() const {
  return files_.empty() ? std::string() : files_.front().contentType();
}

void WFileUpload::stealSpoolFile() {
  if (!files_.empty()) files_.front().stealSpoolFile();
}

void WFileUpload::receiveFiles(std::vector<Http::UploadedFile> files) {
  uploading_ = false;
  files_ = std::move(files);
  // Fills the bar even if the last progress report fell short; files_ is already replaced when
  // uploaded_ runs its handlers.
  if (progressBar_) progressBar_->setValue(progressBar_->maximum());
  uploaded_.emit();
}

void WFileUpload::onBrowserReport(const std::string& what, std::int64_t bytes, std::int64_t total) {
  if (what == "toolarge") {
    uploading_ = false;
    return fileTooLarge_.emit(bytes);
  }
  if (what != "progress" || !uploading_ || bytes < 0 || total <= 0) return;  // late reports after the end
  if (progressBar_) {
    // The range is set with each report because the total comes from the browser: 300 of 1200
    // bytes puts the bar at a quarter.
    progressBar_->setRange(0, static_cast<double>(total));
    progressBar_->setValue(static_cast<double>(bytes));
  }
  dataReceived_.emit(static_cast<std::uint64_t>(bytes), static_cast<std::uint64_t>(total));
}

void WFileUpload::render(std::string& out) const {
  openTag(out, "span");
  out += "<input type=\"file\" class=\"form-control\" id=\"" + id() + "-f\" name=\"data\"";
  if (multiple_) out += " multiple";
  if (!accept_.empty()) out += " accept=\"" + escapeHtml(accept_) + "\"";
  if (!isEnabled()) out += " disabled";
  out += ">";
  if (progressBar_) progressBar_->render(out);
  out += "</span>";
}

}  // namespace webui
