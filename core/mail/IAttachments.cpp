/*
 * Checks positions before use; Remove ignores a bad index and moves later attachments down by one.
 */
#include "IAttachments.h"

std::shared_ptr<IAttachment> IAttachments::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return items_[index];
}

void IAttachments::Remove(int index) {
  if (index >= 0 && index < GetCount()) items_.erase(items_.begin() + index);
}
