#pragma once
// The attachments of a received message, by position from 0; the mail import removes those
// its rules refuse before it handles the rest.

#include "IAttachment.h"

#include <memory>
#include <vector>

class IAttachments {
 public:
  explicit IAttachments(std::vector<std::shared_ptr<IAttachment>> items) : items_(std::move(items)) {}

  int GetCount() const { return static_cast<int>(items_.size()); }
  // nullptr outside 0 … GetCount() - 1.
  std::shared_ptr<IAttachment> GetItem(int index) const;
  void Remove(int index);

 private:
  std::vector<std::shared_ptr<IAttachment>> items_;
};
