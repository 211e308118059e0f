#include "IAttachment.h"

#include <vmime/vmime.hpp>

#include <fstream>

IAttachment::IAttachment(std::shared_ptr<const vmime::attachment> part, bool is_inline)
    : part_(std::move(part)), inline_(is_inline) {}

IAttachment::~IAttachment() = default;

std::string IAttachment::GetFilename() const { return part_->getName().getConvertedText(vmime::charsets::UTF_8); }

int IAttachment::SaveFile(const std::string& folder, const std::string& name) const {
  const std::string path = folder.empty() ? name : folder + "/" + name;
  try {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return 0;
    vmime::utility::outputStreamAdapter stream(out);
    part_->getData()->extract(stream);
    out.close();
    return out ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}
