/*
 * Sorts the parts of a MIME tree into bodies, embedded objects, attachments and carried messages,
 * and decodes single parts. ReadMailStructure starts a Walker at the root; Walk looks at each
 * part's type and either descends into a multipart, records a message or a report, or hands the
 * part to WalkLeaf. The type a part has when it declares none, and whether it lies in a related
 * group, are passed down from its parents. The MailPart functions work on one part at a time and
 * need no walk.
 */
#include "MailStructure.h"

#include <vmime/bodyPartAttachment.hpp>

#include <common/TextUtils.h>

#include <algorithm>
#include <cctype>

namespace {

// Deeper trees are read no further: a message cannot exhaust the stack.
constexpr int kMaxDepth = 32;

// Null stands for a field the part does not have; callers test for it before reading a value.
vmime::shared_ptr<const vmime::headerField> Field(const vmime::bodyPart& part, const char* name) {
  auto header = part.getHeader();
  if (!header->hasField(name)) return nullptr;
  return header->findField(name);
}

// The declared media type; `fallback` when the part declares none (or one that does not parse).
vmime::mediaType DeclaredType(const vmime::bodyPart& part, const vmime::mediaType& fallback) {
  auto field = Field(part, vmime::fields::CONTENT_TYPE);
  auto type = field ? field->getValue<vmime::mediaType>() : nullptr;
  if (!type || type->getType().empty()) return fallback;
  // Lower case here lets the walk compare types with plain ==.
  return vmime::mediaType(ToLowerAscii(type->getType()), ToLowerAscii(type->getSubType()));
}

std::string DispositionOf(const vmime::bodyPart& part) {
  auto field = Field(part, vmime::fields::CONTENT_DISPOSITION);
  auto disposition = field ? field->getValue<vmime::contentDisposition>() : nullptr;
  return disposition ? ToLowerAscii(disposition->getName()) : "";
}

bool HasFileName(const MailStructure::Part& part) {
  try {
    return !vmime::bodyPartAttachment(part).getName().getBuffer().empty();
  } catch (const std::exception&) {
    // A name that cannot be read counts as none, so a text part stays a candidate for the body.
    return false;
  }
}

bool IsReportPart(const std::string& subtype) {
  return subtype == "delivery-status" || subtype == "disposition-notification" || subtype == "global-delivery-status" ||
         subtype == "global-disposition-notification";
}

class Walker {
 public:
  explicit Walker(MailStructure& structure) : structure_(structure) {}

  // Only multiparts recurse. The root has depth 0, so parts down to depth 32 are sorted and
  // anything deeper is left out.
  void Walk(const MailStructure::Part& part, const vmime::mediaType& fallback, bool related, int depth) {
    if (depth > kMaxDepth) return;
    const vmime::mediaType type = DeclaredType(*part, fallback);
    const std::string& main = type.getType();
    const std::string& sub = type.getSubType();
    if (main == "multipart") return WalkMultipart(part, sub, related, depth);
    // A carried message is recorded whole and not entered, which keeps its texts and attachments
    // out of this message's. One marked as an attachment falls through to WalkLeaf and is listed
    // as a document.
    if (main == "message" && (sub == "rfc822" || sub == "global") && DispositionOf(*part) != "attachment")
      return structure_.messages.push_back(part);
    // Catches status parts that stand outside a multipart/report; they set the flag and are not
    // listed as attachments.
    if (main == "message" && IsReportPart(sub)) {
      structure_.report = true;
      return;
    }
    WalkLeaf(part, main, sub, related);
  }

 private:
  void WalkMultipart(const MailStructure::Part& part, const std::string& sub, bool related, int depth) {
    // A report's first part says what happened in words: that is its body; the status and
    // the returned message are not documents.
    if (sub == "report") structure_.report = true;
    // The entries of a digest are messages unless they say otherwise.
    const vmime::mediaType fallback =
        sub == "digest" ? vmime::mediaType("message", "rfc822") : vmime::mediaType("text", "plain");
    auto body = part->getBody();
    // The minimum also covers a report without parts: the count is then 0 and no part is asked
    // for.
    const size_t count = sub == "report" ? std::min<size_t>(1, body->getPartCount()) : body->getPartCount();
    // Once set, related holds for everything below, so an image in a multipart nested inside a
    // related one still counts. The fallback, in contrast, is chosen anew at each multipart.
    for (size_t i = 0; i < count; ++i) Walk(body->getPartAt(i), fallback, related || sub == "related", depth + 1);
  }

  void WalkLeaf(const MailStructure::Part& part, const std::string& main, const std::string& sub, bool related) {
    const std::string disposition = DispositionOf(*part);
    const bool named = HasFileName(part);
    // A file name makes a text part a document: an unmarked text/plain part named "notes.txt"
    // becomes an attachment, not the body.
    if (main == "text" && disposition != "attachment" && !named) {
      // A reference to the slot, so that the assignment below fills the structure. Every text
      // subtype except html competes for the plain slot, and the first one keeps it.
      MailStructure::Part& body = sub == "html" ? structure_.html : structure_.plain;
      // A later inline text (a list's footer, say) stays in the archived message.
      if (!body) body = part;
      return;
    }
    const bool has_id = !MailPartContentId(*part).empty();
    if (related && has_id && disposition != "attachment") structure_.objects.push_back(part);
    // An embedded object is listed here as well as in objects. With no disposition, a Content-ID
    // alone makes the part inline; an explicit "attachment" is never inline.
    structure_.attachments.push_back({part, disposition == "inline" || (disposition.empty() && has_id)});
  }

  MailStructure& structure_;
};

// text/enriched as plain text: its commands dropped, "<<" for "<", a parameter's text left out.
std::string EnrichedToPlain(const std::string& text) {
  std::string plain;
  int in_param = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Has to be tested before the single "<", or the escape would be read as the start of a
    // command.
    if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '<') {
      if (!in_param) plain += '<';
      ++i;
      continue;
    }
    if (text[i] == '<') {
      const size_t end = text.find('>', i);
      if (end == std::string::npos) break;
      const std::string command = ToLowerAscii(text.substr(i + 1, end - i - 1));
      // A counter rather than a flag, so nested parameters stay hidden until the outermost one
      // closes. In "<color><param>red</param>Hi</color>" it is 1 over "red" and 0 again at "Hi",
      // which leaves "Hi".
      if (command == "param") ++in_param;
      if (command == "/param" && in_param) --in_param;
      i = end;
      continue;
    }
    if (!in_param) plain += text[i];
  }
  return plain;
}

}  // namespace

MailStructure ReadMailStructure(const MailStructure::Part& message) {
  MailStructure structure;
  Walker(structure).Walk(message, vmime::mediaType("text", "plain"), false, 0);
  return structure;
}

std::string MailPartBytes(const vmime::bodyPart& part) {
  std::string bytes;
  vmime::utility::outputStreamStringAdapter out(bytes);
  part.getBody()->getContents()->extract(out);
  return bytes;
}

std::string MailPartText(const vmime::bodyPart& part) {
  const std::string bytes = MailPartBytes(part);
  std::string text;
  try {
    vmime::charset::convert(bytes, text, part.getBody()->getCharset(), vmime::charset(vmime::charsets::UTF_8));
  } catch (const std::exception&) {
    // Assigning also discards whatever the conversion had written before it threw.
    text = bytes;  // a charset iconv does not know: the bytes as they came
  }
  // The commands are removed after the conversion, when "<" and ">" can be compared as single
  // bytes.
  return MailPartType(part) == "text/enriched" ? EnrichedToPlain(text) : text;
}

std::string MailPartContentId(const vmime::bodyPart& part) {
  auto field = Field(part, vmime::fields::CONTENT_ID);
  auto id = field ? field->getValue<vmime::messageId>() : nullptr;
  return id ? id->getId() : "";
}

std::string MailPartType(const vmime::bodyPart& part) {
  // The parent is not known here, so a part that declares no type reads as text/plain, even an
  // entry of a digest.
  const vmime::mediaType type = DeclaredType(part, vmime::mediaType("text", "plain"));
  return type.getType() + "/" + type.getSubType();
}
