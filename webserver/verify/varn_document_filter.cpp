#include "varn_document_filter.h"

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>

void varn_show_only_documents(varn_fs& tree, const std::function<bool(const varn_item&)>& qualifies) {
  bool any = false;
  for (int index = 0; index < tree.get_item_count(); ++index) {
    varn_item* document = tree.get_item(index);
    const bool shown = qualifies(*document);
    document->set_visible(shown);
    any = any || shown;
  }
  if (any) return;
  for (int index = 0; index < tree.get_item_count(); ++index) tree.get_item(index)->set_visible(1);
}
