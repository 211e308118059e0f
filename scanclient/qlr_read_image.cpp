/*
 * Copies the configured image file into the response, looking its path up again on each request.
 */
#include "qlr_read_image.h"

#include "ClientSettings.h"
#include "ProtocolReply.h"

#include <fstream>

void qlr_read_image::handleRequest(const webui::Http::Request& request, webui::Http::Response& response) {
  if (AnswerPreflight(request, response)) return;
  AddCrossOriginHeaders(request, response);
  SetContentType(response, "image/jpg");
  const std::string path = ClientSettings::ImageFile();
  if (path.empty()) return;
  std::ifstream file(path, std::ios::binary);
  // A 2000-byte file goes out as 1023 and then 977 bytes: the second read fails, yet gcount still
  // counts its bytes.
  char piece[1023];
  while (file.read(piece, sizeof piece) || file.gcount() > 0) response.out().write(piece, file.gcount());
}
