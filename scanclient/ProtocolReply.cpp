/*
 * Builds the cross-origin headers and the opening of the XML replies, and reads request
 * parameters. Both reply heads leave the vlr element open, so the caller has to add the content
 * and the closing tag.
 */
#include "ProtocolReply.h"

#include <common/HtmlEscape.h>

namespace {

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

}  // namespace

void AddCrossOriginHeaders(const webui::Http::Request& request, webui::Http::Response& response) {
  response.setMimeType("");
  const std::string* cda = request.getParameter("cda");
  const std::string origin = request.headerValue("origin");
  // A page may only have the pages of its session sent to its own address.
  if (cda && (origin.empty() || origin == *cda)) response.addHeader("Access-Control-Allow-Origin", *cda);
  // With credentials, browsers do not accept "*" as the allowed origin, hence the exact address
  // above.
  response.addHeader("Access-Control-Allow-Credentials", "true");
  response.addHeader("Access-Control-Expose-Headers", "FooBar");
}

void SetContentType(webui::Http::Response& response, const std::string& type) {
  response.addHeader("Content-Type", type);
}

bool AnswerPreflight(const webui::Http::Request& request, webui::Http::Response& response) {
  // False leaves the response untouched, for the caller to answer the request itself.
  if (request.method() != "OPTIONS") return false;
  AddCrossOriginHeaders(request, response);
  response.addHeader("Access-Control-Allow-Private-Network", "true");
  return true;
}

std::string ReplyHead(const std::string& method) {
  return std::string(kDeclaration) + "<vlr version=\"" + kProtocolVersion + "\" method=\"" + HtmlEscaped(method) +
         "\">\n";
}

std::string ReplyHeadWithError(const std::string& error) {
  return std::string(kDeclaration) + "<vlr version=\"" + kProtocolVersion + "\" error=\"" + HtmlEscaped(error) +
         "\">\n";
}

std::string Parameter(const webui::Http::Request& request, const std::string& name) {
  const std::string* value = request.getParameter(name);
  // A missing parameter and an empty one look alike here; HasParameter tells them apart.
  return value ? *value : std::string();
}

bool HasParameter(const webui::Http::Request& request, const std::string& name) {
  return request.getParameter(name) != nullptr;
}
