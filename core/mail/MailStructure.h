#pragma once
// The MIME tree of a received message as the mail import reads it, walked part by part
// instead of through vmime's message parser, which throws on any text part it has no factory
// for (a bare "text", text/enriched): the first plain and the first HTML body, the objects of
// a related HTML body, the attachments, the messages it carries (forwarded as
// message/rfc822, or the entries of a digest) and whether it is a delivery or read report.

#include <vmime/vmime.hpp>

#include <string>
#include <vector>

struct MailStructure {
  using Part = vmime::shared_ptr<const vmime::bodyPart>;
  struct Attachment {
    Part part;
    bool is_inline = false;
  };

  Part plain;  // text/plain, or any other text subtype read as plain text
  Part html;
  std::vector<Part> objects;  // the parts of a related HTML body named by a Content-ID
  std::vector<Attachment> attachments;
  std::vector<Part> messages;  // message/rfc822 parts, each a whole message
  bool report = false;         // multipart/report, or delivery or read status parts
};

// The structure of a message (or of any part, read as a message).
MailStructure ReadMailStructure(const MailStructure::Part& message);

// The part's content with its transfer encoding undone.
std::string MailPartBytes(const vmime::bodyPart& part);
// A text part's content in UTF-8, converted from its charset (kept as it is when the charset
// is unknown); text/enriched loses its formatting commands.
std::string MailPartText(const vmime::bodyPart& part);
// The part's Content-ID without "<" and ">"; empty without one.
std::string MailPartContentId(const vmime::bodyPart& part);
// The part's media type, "type/subtype" in lower case.
std::string MailPartType(const vmime::bodyPart& part);
