/*
 * Stores, lists and deletes the validation masks of a field under a master key, one table row per
 * mask. save_fld_mask reads the existing masks through get_fld_masks before it inserts. A failed
 * statement is thrown with the recordset's error text, inside CoreGuard when saving or deleting.
 */
#include "mkv_validate.h"

#include "db/qmk_recordset.h"
#include "log/CoreLog.h"

#include <stdexcept>

int mkv_validate::save_fld_mask(varn_client& client, const std::string& masterkey, const std::string& field,
                                const std::string& mask) {
  return CoreGuard("mkv_validate::save_fld_mask", [&] {
    // The comparison is exact, so masks that differ in case are two masks. One already stored
    // counts as success and adds no row.
    for (const auto& [id, existing] : get_fld_masks(client, masterkey, field))
      if (existing == mask) return 1;
    qmk_recordset rs(client);
    rs.add_param("key", masterkey);
    rs.add_param("field", field);
    rs.add_param("mask", mask);
    if (rs.do_execute("INSERT INTO varnsys_mkv_validation (SVKEY, SVFLD, SVMASK) VALUES (:key, :field, :mask)") < 0)
      throw std::runtime_error(rs.last_error());
    return 1;
  });
}

std::vector<std::pair<std::string, std::string>> mkv_validate::get_fld_masks(varn_client& client,
                                                                             const std::string& masterkey,
                                                                             const std::string& field) {
  std::vector<std::pair<std::string, std::string>> masks;
  qmk_recordset rs(client);
  rs.add_param("key", masterkey);
  rs.add_param("field", field);
  // Throwing keeps a failed query apart from a field without masks, which gives an empty list.
  if (!rs.do_select("SELECT ID, SVMASK FROM varnsys_mkv_validation WHERE SVKEY = :key AND SVFLD = :field ORDER BY ID"))
    throw std::runtime_error(rs.last_error());
  for (; !rs.is_eof(); rs.move_next()) masks.emplace_back(rs.get_val_string("ID"), rs.get_val_string("SVMASK"));
  return masks;
}

int mkv_validate::delete_fld_mask_by_id(varn_client& client, const std::string& masterkey, const std::string& id) {
  return CoreGuard("mkv_validate::delete_fld_mask_by_id", [&] {
    qmk_recordset rs(client);
    rs.add_param("key", masterkey);
    rs.add_param("id", std::atoll(id.c_str()));
    // The key is part of the condition, so an id that belongs to another master key deletes
    // nothing and gives 0.
    long long rows = rs.do_execute("DELETE FROM varnsys_mkv_validation WHERE SVKEY = :key AND ID = :id");
    if (rows < 0) throw std::runtime_error(rs.last_error());
    return rows > 0 ? 1 : 0;
  });
}
