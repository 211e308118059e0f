#pragma once
// Validation masks of fields per master-key value (table varnsys_mkv_validation): the values
// or patterns a field took before for that key.

#include <string>
#include <utility>
#include <vector>

class varn_client;

class mkv_validate {
 public:
  // Adds the mask unless the key and field already have it; nonzero on success.
  static int save_fld_mask(varn_client& client, const std::string& masterkey, const std::string& field,
                           const std::string& mask);
  // (id, mask) pairs of a key and field, oldest first.
  static std::vector<std::pair<std::string, std::string>> get_fld_masks(varn_client& client,
                                                                        const std::string& masterkey,
                                                                        const std::string& field);
  static int delete_fld_mask_by_id(varn_client& client, const std::string& masterkey, const std::string& id);
};
