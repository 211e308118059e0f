#pragma once
// The small XML documents and headers of the local endpoint: the cross-origin headers first
// on every reply, then the content type, the XML declaration and the `vlr` root.

#include <webui/Http/Request.h>
#include <webui/Http/Response.h>

#include <string>

inline constexpr char kProtocolVersion[] = "1.2";
inline constexpr char kXmlContentType[] = "application/rss+xml";
inline constexpr char kReplyEnd[] = "</vlr>\n";

// "Access-Control-Allow-Origin" (the request's cda, only when it has one and it equals the
// request's Origin, when there is one), "Access-Control-Allow-Credentials" and
// "Access-Control-Expose-Headers". The response gets no content type unless one is set after.
void AddCrossOriginHeaders(const webui::Http::Request& request, webui::Http::Response& response);
void SetContentType(webui::Http::Response& response, const std::string& type);
// A preflight (OPTIONS) is answered with the cross-origin headers and
// "Access-Control-Allow-Private-Network: true" alone; true when the request was one.
bool AnswerPreflight(const webui::Http::Request& request, webui::Http::Response& response);

// The declaration and the root's start tag with method="…".
std::string ReplyHead(const std::string& method);
// The same with error="…" in place of the method.
std::string ReplyHeadWithError(const std::string& error);
// A parameter's value, empty when the request lacks it.
std::string Parameter(const webui::Http::Request& request, const std::string& name);
bool HasParameter(const webui::Http::Request& request, const std::string& name);
