#pragma once
// Serves icon files (PNG) by the name in the URL parameter "icon", relative to the icon
// folder; names that could leave the folder are refused. Keeps no state: safe on any thread.

#include <webui/WResource.h>

#include <optional>
#include <string>

class qlr_icon_service : public webui::WResource {
 public:
  static constexpr size_t kChunkSize = 1024;

  // `icon_folder`: the "qmv" folder of the docroot.
  explicit qlr_icon_service(std::string icon_folder);

  void handleRequest(const webui::Http::Request& request, webui::Http::Response& response) override;

  // The file of the icon name inside the folder; nullopt for an absolute name, one with a
  // drive or device prefix, or one with a ".." element.
  std::optional<std::string> IconPath(const std::string& name) const;

 private:
  std::string icon_folder_;
};
