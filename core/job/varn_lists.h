#pragma once
// The value lists of a job: named lists of (value, alias) pairs that list fields offer and
// suggest. A list is the file "<job configuration folder>/lists/<name>.txt" (format in
// docs/core.md): UTF-8, one value a line, "value|alias" (the alias after the first "|" is
// optional); blank lines are skipped.

#include <map>
#include <string>
#include <utility>
#include <vector>

class C_Varnex_Job;
class varn_client;
class varn_item;

class varn_lists {
 public:
  using Pair = std::pair<std::string, std::string>;  // value, alias

  explicit varn_lists(varn_client* client) : client_(client) {}

  // The file of the job's list `name`; "" for a name that is not a plain file name.
  static std::string ListFile(const C_Varnex_Job& job, const std::string& name);
  // Reads the job's list into this object; nonzero when its file was read. The item is
  // accepted for callers and not used.
  int load_from_file(const std::string& name, C_Varnex_Job* job, varn_item* item);
  // The pairs of the list whose value or alias holds `filter` (ASCII letters compared without
  // regard to case; an empty filter takes every pair), in the list's order, at most
  // `max_count` of them (0: no limit). `shown` gets the values returned joined by "|",
  // `more` how many further pairs match. Loads the list first when this object has not.
  std::vector<Pair> get_list_values(C_Varnex_Job* job, const std::string& name, const std::string& filter,
                                    int max_count, std::string& shown, int& more, int flag);

 private:
  varn_client* client_;
  std::map<std::string, std::vector<Pair>> lists_;
};
