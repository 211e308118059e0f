/*
 * Reads one body part through vmime on demand: the name comes from vmime's attachment view of the
 * part, the type and the decoded bytes from the MailStructure helpers.
 */
#include "IAttachment.h"

#include "MailStructure.h"

#include <vmime/bodyPartAttachment.hpp>
#include <vmime/vmime.hpp>

#include <fstream>

IAttachment::IAttachment(std::shared_ptr<const vmime::bodyPart> part, bool is_inline)
    : part_(std::move(part)), inline_(is_inline) {}

IAttachment::~IAttachment() = default;

std::string IAttachment::GetFilename() const {
  try {
    return vmime::bodyPartAttachment(part_).getName().getConvertedText(vmime::charsets::UTF_8);
  } catch (const std::exception&) {
    // A name that cannot be converted to UTF-8 is returned in the bytes it was sent in.
    return vmime::bodyPartAttachment(part_).getName().getBuffer();
  }
}

std::string IAttachment::GetContentType() const { return MailPartType(*part_); }

int IAttachment::SaveFile(const std::string& folder, const std::string& name) const {
  const std::string path = folder.empty() ? name : folder + "/" + name;
  try {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return 0;
    out << MailPartBytes(*part_);
    // Closed before the check so that an error in the last flush still gives 0; the destructor
    // would hide it.
    out.close();
    return out ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}
