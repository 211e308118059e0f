#pragma once
// "/qlr_version": the protocol version, which the page compares with its own.

#include <webui/WResource.h>

class qlr_welcome : public webui::WResource {
 public:
  ~qlr_welcome() override { beingDeleted(); }
  void handleRequest(const webui::Http::Request& request, webui::Http::Response& response) override;
};
