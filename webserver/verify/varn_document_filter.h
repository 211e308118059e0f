#pragma once
// Which documents of a batch tree the workspace shows, and the order it steps through them:
// the filters mark documents visible or hidden, and the next/previous moves walk the visible
// documents that hold pages.

#include <functional>

class varn_fs;
class varn_item;

// Shows the documents that qualify and hides the others; true when any qualifies.
bool varn_show_documents(varn_fs& tree, const std::function<bool(const varn_item&)>& qualifies);

// As varn_show_documents, but all of them when none qualifies (the workspace never opens on
// an empty strip by an id filter).
void varn_show_only_documents(varn_fs& tree, const std::function<bool(const varn_item&)>& qualifies);

// A document the next/previous moves stop at: visible and holding pages.
bool varn_is_steppable_document(const varn_item& document);

// The first steppable document from tree position `from` on, walking by `step` (1 or -1);
// null past either end.
varn_item* varn_steppable_document_from(const varn_fs& tree, int from, int step);
