#pragma once
// The workspace's fixtures stand for processed batches: each typed document records the
// version of its type it was read with, so opening it does not read it again.

#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Shared_Type.h>

#include <string>

inline void MarkProcessed(varn_item* document, const C_Varnex_Shared_Type& type) {
  document->set_FieldValue("sys_processed_version", std::to_string(type.version), 0);
}
