#pragma once
// A received message as the mail import reads it: the header texts, the plain-text body, the
// body with its embedded objects, the attachments, the messages it carries, and the message
// as received (the bytes the server sent, which SaveMessage writes unchanged). Any MIME tree
// reads (MailStructure): a part of a kind it does not know is an attachment, never an error.

#include "IAttachments.h"

#include <memory>
#include <string>
#include <vector>

namespace vmime {
class message;
}

class IMessage {
 public:
  // Parses the message as received.
  explicit IMessage(std::string raw);
  ~IMessage();

  // The From text: "Name <address>", or the address alone when it has no name. An address
  // without a domain stays as written.
  std::string GetFromAddr() const;
  // Every To recipient, as GetFromAddr, joined with ", ".
  std::string GetToAddr() const;
  std::string GetSubject() const;
  // The plain-text body (an HTML-only message gives its text without the markup).
  std::string GetAltBodyText() const;
  // The Message-ID without "<" and ">"; empty when the message has none.
  std::string GetMessageId() const;
  // Writes the message as received; nonzero on success.
  int SaveMessage(const std::string& path) const;
  // The attachments, inline parts included (GetIsInline); not those of the carried messages.
  IAttachments GetAttachments() const;
  // The messages it carries: forwarded ones (message/rfc822) and a digest's entries.
  std::vector<std::unique_ptr<IMessage>> GetInnerMessages() const;
  // A delivery or read report (multipart/report, or its status parts).
  bool IsReport() const;
  // The HTML body with each embedded object written to `folder` and its "cid:" links pointing
  // at that file; the plain body when the message has no HTML part.
  std::string GetBodyWithEmbeddedObjects(const std::string& folder) const;

  const std::string& raw() const { return raw_; }

 private:
  struct Parts;

  std::string raw_;
  std::shared_ptr<vmime::message> message_;
  std::unique_ptr<Parts> parts_;
};
