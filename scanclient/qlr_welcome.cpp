/*
 * Answers with just the head and end of an XML reply, without looking at the action or a session.
 */
#include "qlr_welcome.h"

#include "ProtocolReply.h"

void qlr_welcome::handleRequest(const webui::Http::Request& request, webui::Http::Response& response) {
  if (AnswerPreflight(request, response)) return;
  AddCrossOriginHeaders(request, response);
  SetContentType(response, kXmlContentType);
  response.out() << ReplyHead("get_version") << kReplyEnd;
}
