#pragma once
// "/imgread": the bytes of the image file named in the client's settings ("ImageFile"), as
// "image/jpg"; an empty body when there is none or it cannot be read.

#include <webui/WResource.h>

class qlr_read_image : public webui::WResource {
 public:
  ~qlr_read_image() override { beingDeleted(); }
  void handleRequest(const webui::Http::Request& request, webui::Http::Response& response) override;
};
