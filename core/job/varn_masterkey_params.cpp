/*
 * Stores named values for the master keys of one job, each row addressed by the job's GUID, the
 * key and the name. get_key_value reads through Read, which returns false for a missing row and
 * throws for a failed query; the public methods run their queries inside CoreGuard. Client and job
 * are held by reference, so both must outlive the object.
 */
#include "varn_masterkey_params.h"

#include "C_Varnex_Job.h"
#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/qmk_recordset.h"
#include "log/CoreLog.h"

#include <stdexcept>

varn_masterkey_params::varn_masterkey_params(varn_client& client, C_Varnex_Job& job) : client_(client), job_(job) {}

int varn_masterkey_params::key_exist(const std::string& key) {
  // A key the job itself lists is answered without a query, even when no values are stored for it.
  if (job_.masterkeys.count(key)) return 1;
  return CoreGuard("varn_masterkey_params::key_exist", [&] {
    qmk_recordset rs(client_);
    rs.add_param_id("job", job_.GetGuid());
    rs.add_param("key", key);
    if (!rs.do_select("SELECT COUNT(*) AS n FROM varnsys_masterkey_params WHERE id_job = :job AND mkey = :key"))
      throw std::runtime_error(rs.last_error());
    // COUNT(*) gives one row even when nothing matches, so there is no test for an empty result.
    return rs.get_val_string("n") != "0" ? 1 : 0;
  });
}

bool varn_masterkey_params::Read(const std::string& key, const std::string& name, std::string& value) {
  qmk_recordset rs(client_);
  rs.add_param_id("job", job_.GetGuid());
  rs.add_param("key", key);
  rs.add_param("name", name);
  if (!rs.do_select("SELECT value FROM varnsys_masterkey_params WHERE id_job = :job AND mkey = :key AND name = :name"))
    throw std::runtime_error(rs.last_error());
  // The value is left as it was, so get_key_value can try another key with the same variable.
  if (rs.is_eof()) return false;
  value = rs.get_val_string("value");
  return true;
}

std::string varn_masterkey_params::get_key_value(const std::string& key, const std::string& name, int use_default,
                                                 int /*flag*/) {
  std::string value;
  CoreGuard("varn_masterkey_params::get_key_value", [&] {
    // The empty key is asked only when the key has no row for this name; a stored empty text
    // counts as found and hides the job's default. For the empty key itself a second read would
    // repeat the first.
    if (!Read(key, name, value) && use_default && !key.empty()) Read("", name, value);
    return 1;
  });
  return value;
}

int varn_masterkey_params::set_key_value(const std::string& key, const std::string& name, const std::string& value) {
  return CoreGuard("varn_masterkey_params::set_key_value", [&] {
    qmk_recordset rs(client_);
    rs.add_param_id("id_job", job_.GetGuid());
    rs.add_param("mkey", key);
    rs.add_param("name", name);
    rs.add_param("value", value);
    // Setting a name again under the same key replaces its value, as the three columns identify
    // the row.
    if (rs.do_execute(
            client_.db().dialect().Upsert("varnsys_masterkey_params", {"id_job", "mkey", "name"}, {"value"})) < 0)
      throw std::runtime_error(rs.last_error());
    return 1;
  });
}

int varn_masterkey_params::delete_key_value(const std::string& key, const std::string& name) {
  return CoreGuard("varn_masterkey_params::delete_key_value", [&] {
    qmk_recordset rs(client_);
    rs.add_param_id("job", job_.GetGuid());
    rs.add_param("key", key);
    rs.add_param("name", name);
    // Only a negative result is a failure; deleting a value that is not there returns 1.
    if (rs.do_execute("DELETE FROM varnsys_masterkey_params WHERE id_job = :job AND mkey = :key AND name = :name") < 0)
      throw std::runtime_error(rs.last_error());
    return 1;
  });
}
