#include "IMessage.h"

#include "VmimeSupport.h"

#include <fstream>

namespace {

std::string Utf8(const vmime::text& text) { return text.getConvertedText(vmime::charsets::UTF_8); }

std::string MailboxText(const vmime::mailbox& mailbox) {
  const std::string address = mailbox.getEmail().toString();
  const std::string name = Utf8(mailbox.getName());
  return name.empty() ? address : name + " <" + address + ">";
}

std::string AddressListText(const vmime::addressList& list) {
  std::string text;
  for (const auto& address : list.toMailboxList()->getMailboxList()) {
    if (!text.empty()) text += ", ";
    text += MailboxText(*address);
  }
  return text;
}

std::string Extract(const vmime::contentHandler& content) {
  std::string text;
  vmime::utility::outputStreamStringAdapter out(text);
  content.extract(out);
  return text;
}

// A part's text converted to UTF-8 from its own charset.
std::string PartText(const vmime::textPart& part) {
  std::string converted;
  vmime::charset::convert(Extract(*part.getText()), converted, part.getCharset(),
                          vmime::charset(vmime::charsets::UTF_8));
  return converted;
}

// Only letters, digits, ".", "-" and "_" of an object's name reach a file name.
std::string SafeFileName(const std::string& name) {
  std::string safe;
  for (char c : name) safe += (isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') ? c : '_';
  return safe.empty() ? "object" : safe;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

IMessage::IMessage(std::string raw) : raw_(std::move(raw)), message_(vmime::make_shared<vmime::message>()) {
  InitVmime();
  message_->parse(raw_);
}

IMessage::~IMessage() = default;

std::string IMessage::GetFromAddr() const {
  auto header = message_->getHeader();
  if (!header->hasField(vmime::fields::FROM)) return "";
  return MailboxText(*header->From()->getValue<vmime::mailbox>());
}

std::string IMessage::GetToAddr() const {
  auto header = message_->getHeader();
  if (!header->hasField(vmime::fields::TO)) return "";
  return AddressListText(*header->To()->getValue<vmime::addressList>());
}

std::string IMessage::GetSubject() const {
  auto header = message_->getHeader();
  if (!header->hasField(vmime::fields::SUBJECT)) return "";
  return Utf8(*header->Subject()->getValue<vmime::text>());
}

std::string IMessage::GetAltBodyText() const {
  vmime::messageParser parser(message_);
  for (size_t i = 0; i < parser.getTextPartCount(); ++i) {
    auto part = parser.getTextPartAt(i);
    if (part->getType() == vmime::mediaType(vmime::mediaTypes::TEXT, vmime::mediaTypes::TEXT_PLAIN))
      return PartText(*part);
  }
  for (size_t i = 0; i < parser.getTextPartCount(); ++i) {
    auto html = vmime::dynamicCast<const vmime::htmlTextPart>(parser.getTextPartAt(i));
    if (html) return Extract(*html->getPlainText());
  }
  return "";
}

std::string IMessage::GetMessageId() const {
  auto header = message_->getHeader();
  if (!header->hasField(vmime::fields::MESSAGE_ID)) return "";
  return header->MessageId()->getValue<vmime::messageId>()->getId();
}

int IMessage::SaveMessage(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << raw_;
  out.close();
  return out ? 1 : 0;
}

IAttachments IMessage::GetAttachments() const {
  std::vector<std::shared_ptr<IAttachment>> items;
  for (const auto& part :
       vmime::attachmentHelper::findAttachmentsInMessage(message_, vmime::attachmentHelper::INLINE_OBJECTS)) {
    bool is_inline = false;
    if (auto body_part = vmime::dynamicCast<const vmime::bodyPart>(part->getPart())) {
      auto header = body_part->getHeader();
      if (header->hasField(vmime::fields::CONTENT_DISPOSITION))
        is_inline = header->ContentDisposition()->getValue<vmime::contentDisposition>()->getName() ==
                    vmime::contentDispositionTypes::INLINE;
      else
        is_inline = header->hasField(vmime::fields::CONTENT_ID);
    }
    items.push_back(std::make_shared<IAttachment>(part, is_inline));
  }
  return IAttachments(std::move(items));
}

std::string IMessage::GetBodyWithEmbeddedObjects(const std::string& folder) const {
  vmime::messageParser parser(message_);
  for (size_t i = 0; i < parser.getTextPartCount(); ++i) {
    auto html = vmime::dynamicCast<const vmime::htmlTextPart>(parser.getTextPartAt(i));
    if (!html) continue;
    std::string body = PartText(*html);
    for (size_t n = 0; n < html->getObjectCount(); ++n) {
      auto object = html->getObjectAt(n);
      const std::string name = std::to_string(n) + "_" + SafeFileName(object->getId());
      std::ofstream out(folder + "/" + name, std::ios::binary);
      vmime::utility::outputStreamAdapter stream(out);
      object->getData()->extract(stream);
      ReplaceAll(body, "cid:" + object->getId(), name);
    }
    return body;
  }
  return GetAltBodyText();
}
