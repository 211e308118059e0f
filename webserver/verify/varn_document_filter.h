#pragma once
// Marks which documents of a batch tree the workspace shows: those that qualify, or all of
// them when none does (the workspace never opens on an empty strip by an id filter).

#include <functional>

class varn_fs;
class varn_item;

void varn_show_only_documents(varn_fs& tree, const std::function<bool(const varn_item&)>& qualifies);
