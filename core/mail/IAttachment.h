#pragma once
// One attachment of a received message: its file name, whether it is an inline part of the
// body, and its decoded content written to a file.

#include <memory>
#include <string>

namespace vmime {
class bodyPart;
}

class IAttachment {
 public:
  IAttachment(std::shared_ptr<const vmime::bodyPart> part, bool is_inline);
  ~IAttachment();

  // The name the sender gave it (UTF-8); empty when it has none.
  std::string GetFilename() const;
  bool GetIsInline() const { return inline_; }
  // Its media type as declared, "type/subtype" in lower case.
  std::string GetContentType() const;
  // Writes the decoded content to `folder` + "/" + `name` (or `name` alone when folder is
  // empty). Nonzero on success.
  int SaveFile(const std::string& folder, const std::string& name) const;

 private:
  std::shared_ptr<const vmime::bodyPart> part_;
  bool inline_;
};
