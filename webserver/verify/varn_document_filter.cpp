/*
 * Marks a batch tree's documents shown or hidden by a caller's test, and finds the next one with
 * pages by walking from a position in either direction.
 */
#include "varn_document_filter.h"

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>

bool varn_show_documents(varn_fs& tree, const std::function<bool(const varn_item&)>& qualifies) {
  bool any = false;
  for (int index = 0; index < tree.get_item_count(); ++index) {
    varn_item* document = tree.get_item(index);
    const bool shown = qualifies(*document);
    // No early exit: documents after the first match still need their own mark set.
    document->set_visible(shown);
    any = any || shown;
  }
  return any;
}

void varn_show_only_documents(varn_fs& tree, const std::function<bool(const varn_item&)>& qualifies) {
  if (varn_show_documents(tree, qualifies)) return;
  for (int index = 0; index < tree.get_item_count(); ++index) tree.get_item(index)->set_visible(1);
}

bool varn_is_steppable_document(const varn_item& document) { return document.visible && document.get_item_count() > 0; }

varn_item* varn_steppable_document_from(const varn_fs& tree, int from, int step) {
  // Testing both bounds makes a start of -1, or one past the last document, give null.
  for (int index = from; index >= 0 && index < tree.get_item_count(); index += step) {
    varn_item* document = tree.get_item(index);
    if (varn_is_steppable_document(*document)) return document;
  }
  return nullptr;
}
