/*
 * Holds one received message in two forms, the raw bytes and the vmime tree parsed from them, and
 * answers questions about it. The constructor does the parsing and sorts the parts once through
 * ReadMailStructure; the getters then work from that result and decode content when called. Sender
 * and recipient texts also go back to the raw header, because the parsed address alone does not
 * show what the message wrote. Bodies, attachments and carried messages come from the sorted
 * parts, and SaveMessage writes the raw bytes.
 */
#include "IMessage.h"

#include "MailStructure.h"
#include "VmimeSupport.h"

#include <common/TextUtils.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

std::string Utf8(const vmime::text& text) {
  try {
    return text.getConvertedText(vmime::charsets::UTF_8);
  } catch (const std::exception&) {
    return text.getWholeBuffer();  // a charset iconv does not know: the bytes as they came
  }
}

std::string Utf8(const vmime::word& word) { return Utf8(vmime::text(word)); }

// The value of a header field as the message holds it (continuation lines joined), or empty.
std::string RawHeaderValue(const std::string& raw, const std::string& name) {
  std::string value;
  bool in_field = false;
  for (size_t at = 0; at < raw.size();) {
    size_t end = raw.find('\n', at);
    if (end == std::string::npos) end = raw.size();
    std::string line = raw.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Without this stop, a body line such as "From: ..." would be read as a header field.
    if (line.empty()) break;  // the end of the header
    if (line[0] == ' ' || line[0] == '\t') {
      // A folded line belongs to the field above it, so it counts only while that field is the
      // wanted one; its leading blank is kept.
      if (in_field) value += line;
      continue;
    }
    // The colon is part of the comparison: for "To" the first three characters must be "to:", so
    // "Topic: x" does not match. A line shorter than that simply differs.
    in_field = ToLowerAscii(line.substr(0, name.size() + 1)) == ToLowerAscii(name) + ":";
    if (in_field) value += line.substr(name.size() + 1);
  }
  return value;
}

// vmime completes an address without a domain with the local host's name: such an address
// is given back as the message wrote it.
std::string AddressText(const vmime::emailAddress& email, const std::string& raw_field) {
  const std::string domain = ToLowerAscii(Utf8(email.getDomainName()));
  const std::string host = ToLowerAscii(vmime::platform::getHandler()->getHostName());
  // Looks at the raw field to tell a completed domain from a written one. With the local host
  // "scanhost", a field "bob" parsed as bob@scanhost gives "bob", while a field that itself holds
  // "@scanhost" keeps the full address.
  if (!domain.empty() && domain == host && ToLowerAscii(raw_field).find("@" + host) == std::string::npos)
    return Utf8(email.getLocalName());
  return email.toString();
}

std::string MailboxText(const vmime::mailbox& mailbox, const std::string& raw_field) {
  const std::string address = AddressText(mailbox.getEmail(), raw_field);
  const std::string name = Utf8(mailbox.getName());
  return name.empty() ? address : name + " <" + address + ">";
}

std::string AddressListText(const vmime::addressList& list, const std::string& raw_field) {
  std::string text;
  // toMailboxList flattens address groups, so the members of a group are listed like single
  // recipients.
  for (const auto& address : list.toMailboxList()->getMailboxList()) {
    if (!text.empty()) text += ", ";
    text += MailboxText(*address, raw_field);
  }
  return text;
}

// Only letters, digits, ".", "-" and "_" of an object's name reach a file name.
std::string SafeFileName(const std::string& name) {
  std::string safe;
  // The cast matters: isalnum is undefined for negative values, which a plain char can have for
  // bytes above 127. "logo@x" becomes "logo_x".
  for (char c : name) safe += (isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') ? c : '_';
  return safe.empty() ? "object" : safe;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty search text matches at every position, so the loop below would never end.
  if (from.empty()) return;
  // The search goes on behind the inserted text, so a replacement that contains the search text is
  // not replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The text of an HTML body without its markup, for a message that has no plain body.
std::string HtmlToPlain(const std::string& html) {
  std::string plain;
  bool in_tag = false;
  for (char c : html) {
    if (c == '<')
      in_tag = true;
    else if (c == '>')
      in_tag = false;
    else if (!in_tag)
      plain += c;
  }
  // "&amp;" has to come last: "&amp;lt;" then ends as "&lt;", the text the author of the page
  // meant to show. Decoded first, it would go on to become "<".
  for (const auto& [entity, character] :
       {std::pair{"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    ReplaceAll(plain, entity, character);
  return plain;
}

}  // namespace

// Gives the header a type it can declare without including MailStructure.h and vmime with it.
struct IMessage::Parts : MailStructure {};

IMessage::IMessage(std::string raw) : raw_(std::move(raw)), message_(vmime::make_shared<vmime::message>()) {
  // The platform handler must be in place before vmime parses, and the tree must be parsed before
  // ReadMailStructure can walk it.
  InitVmime();
  message_->parse(raw_);
  parts_ = std::make_unique<Parts>(Parts{ReadMailStructure(message_)});
}

// Defined here because deleting the unique_ptr's Parts needs the complete type, which the header
// does not have.
IMessage::~IMessage() = default;

std::string IMessage::GetFromAddr() const {
  auto header = message_->getHeader();
  if (!header->hasField(vmime::fields::FROM)) return "";
  auto mailbox = header->findField(vmime::fields::FROM)->getValue<vmime::mailbox>();
  return mailbox ? MailboxText(*mailbox, RawHeaderValue(raw_, "From")) : "";
}

std::string IMessage::GetToAddr() const {
  auto header = message_->getHeader();
  if (!header->hasField(vmime::fields::TO)) return "";
  auto list = header->findField(vmime::fields::TO)->getValue<vmime::addressList>();
  return list ? AddressListText(*list, RawHeaderValue(raw_, "To")) : "";
}

std::string IMessage::GetSubject() const {
  auto header = message_->getHeader();
  if (!header->hasField(vmime::fields::SUBJECT)) return "";
  auto subject = header->findField(vmime::fields::SUBJECT)->getValue<vmime::text>();
  return subject ? Utf8(*subject) : "";
}

std::string IMessage::GetAltBodyText() const {
  // The plain part wins over the HTML part even when both exist; markup is stripped only when
  // there is no plain part.
  if (parts_->plain) return MailPartText(*parts_->plain);
  if (parts_->html) return HtmlToPlain(MailPartText(*parts_->html));
  return "";
}

std::string IMessage::GetMessageId() const {
  auto header = message_->getHeader();
  if (!header->hasField(vmime::fields::MESSAGE_ID)) return "";
  auto id = header->findField(vmime::fields::MESSAGE_ID)->getValue<vmime::messageId>();
  return id ? id->getId() : "";
}

int IMessage::SaveMessage(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << raw_;
  // Closing flushes the last bytes, so a write that fails only at that point still shows in the
  // stream's state below.
  out.close();
  return out ? 1 : 0;
}

IAttachments IMessage::GetAttachments() const {
  std::vector<std::shared_ptr<IAttachment>> items;
  for (const MailStructure::Attachment& attachment : parts_->attachments)
    items.push_back(std::make_shared<IAttachment>(attachment.part, attachment.is_inline));
  return IAttachments(std::move(items));
}

std::vector<std::unique_ptr<IMessage>> IMessage::GetInnerMessages() const {
  std::vector<std::unique_ptr<IMessage>> messages;
  // The decoded content of such a part is itself a complete raw message. Only one level is opened
  // here: messages inside a carried message come from calling this method on that one.
  for (const MailStructure::Part& part : parts_->messages)
    messages.push_back(std::make_unique<IMessage>(MailPartBytes(*part)));
  return messages;
}

bool IMessage::IsReport() const { return parts_->report; }

std::string IMessage::GetBodyWithEmbeddedObjects(const std::string& folder) const {
  if (!parts_->html) return GetAltBodyText();
  std::string body = MailPartText(*parts_->html);
  // The folder must exist already, since opening a file does not create it. Only parts with a
  // Content-ID get into objects, so the search text is never a bare "cid:".
  for (size_t n = 0; n < parts_->objects.size(); ++n) {
    const vmime::bodyPart& object = *parts_->objects[n];
    const std::string id = MailPartContentId(object);
    // The index keeps names apart when two IDs clean to the same text: "a@b" and "a_b" become
    // "0_a_b" and "1_a_b". The link in the body gets this bare name, without the folder.
    const std::string name = std::to_string(n) + "_" + SafeFileName(id);
    std::ofstream(folder + "/" + name, std::ios::binary) << MailPartBytes(object);
    ReplaceAll(body, "cid:" + id, name);
  }
  return body;
}
