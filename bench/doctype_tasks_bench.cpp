// The document counts of the "Tareas pendientes" list: 100 types over a 2,000-document batch,
// as the panel counts them (one walk of the documents per type row), beside one counting pass
// that tallies every type at once. Median of 20 runs.
#include "BenchTiming.h"

#include <webserver/panels/varn_doctype_config_tasks.h>

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/db/varn_ids.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

int main() {
  constexpr int kTypes = 100;
  constexpr int kDocuments = 2000;
  std::vector<std::string> types;
  for (int t = 0; t < kTypes; ++t) {
    char id[40];
    std::snprintf(id, sizeof id, "0F8FAD5B-D9CB-469F-A165-%012d", t);
    types.push_back(id);
  }
  varn_fs fs;
  for (int d = 0; d < kDocuments; ++d)
    fs.add_document()->set_FieldValue("shared_type_id", "{" + types[d % kTypes] + "}", 0);

  long long total = 0;
  const double per_type = MedianMs(20, [&] {
    for (const std::string& type : types) total += varn_doctype_config_tasks::DocumentsOfType(fs, type);
  });
  const double one_pass = MedianMs(20, [&] {
    std::map<std::string, int> counts;
    for (int d = 0; d < fs.get_item_count(); ++d)
      ++counts[varn_canonical_id(fs.get_item(d)->get_FieldValue("shared_type_id"))];
    for (const std::string& type : types) total += counts[varn_canonical_id(type)];
  });
  std::printf("pending tasks, %d types over %d documents (median of 20):\n", kTypes, kDocuments);
  std::printf("  one walk per type (the panel)   %8.2f ms\n", per_type);
  std::printf("  one counting pass (reference)   %8.2f ms\n", one_pass);
  std::printf("  ratio                           %8.1f\n", one_pass > 0 ? per_type / one_pass : 0.0);
  return total > 0 ? 0 : 1;
}
