// The links of master keys to the job's document types (table varnsys_masterkey_types).
#include "C_Varnex_Job.h"

#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/qmk_recordset.h"
#include "db/varn_ids.h"
#include "log/CoreLog.h"

#include <stdexcept>

namespace {

// A row must match both the type and the job, so a type that exists but belongs to another job
// gives false. A failed select throws, so it can't be taken for "no such type".
bool IsTypeOfJob(varn_client& client, const std::string& job_id, const std::string& type_id) {
  qmk_recordset rs(client);
  rs.add_param_id("type", type_id);
  rs.add_param_id("job", job_id);
  if (!rs.do_select("SELECT id_type FROM qmv_jobtypes WHERE id_type = :type AND id_job = :job"))
    throw std::runtime_error(rs.last_error());
  return !rs.is_eof();
}

}  // namespace

// Rebuilds the map `masterkeys` (key, then type id, then use count) from the table. The join with
// qmv_jobtypes limits it to links whose type belongs to this job.
int C_Varnex_Job::ReadMasterKeyLinks() {
  return CoreGuard("C_Varnex_Job::ReadMasterKeyLinks", [&] {
    qmk_recordset rs(client_);
    rs.add_param_id("job", Id);
    if (!rs.do_select("SELECT k.SVKEY, k.IDTYPE, k.USES FROM varnsys_masterkey_types k JOIN qmv_jobtypes t ON "
                      "t.id_type = k.IDTYPE WHERE t.id_job = :job ORDER BY k.Id"))
      throw std::runtime_error(rs.last_error());
    // Cleared only after the select has succeeded: a failed read throws above and leaves the
    // former map in place.
    masterkeys.clear();
    for (; !rs.is_eof(); rs.move_next())
      masterkeys[rs.get_val_string("SVKEY")][rs.get_val_string("IDTYPE")] =
          std::atoi(rs.get_val_string("USES").c_str());
    return 1;
  });
}

// Links a key to a type of this job. With `uses` of 0 or more the count is written over a stored
// one; a negative value only makes sure that the link exists. For a link stored with 7 uses,
// passing 3 makes it 3, while passing -1 leaves 7; a new link passed -1 starts at 0.
int C_Varnex_Job::type_detection_filter_add(const std::string& type_id, const std::string& masterkey, int uses) {
  return CoreGuard("C_Varnex_Job::type_detection_filter_add", [&] {
    const std::string id = varn_canonical_id(type_id);
    if (!IsTypeOfJob(client_, Id, id))
      throw std::runtime_error("the document type " + id + " is no type of the job " + basedir);
    qmk_recordset rs(client_);
    rs.add_param("SVKEY", masterkey);
    rs.add_param("IDTYPE", id);
    rs.add_param("USES", uses < 0 ? 0 : uses);
    const DbDialect& dialect = client_.db().dialect();
    rs.execute_or_throw(uses < 0 ? dialect.InsertIfAbsent("varnsys_masterkey_types", {"SVKEY", "IDTYPE"}, {"USES"})
                                 : dialect.Upsert("varnsys_masterkey_types", {"SVKEY", "IDTYPE"}, {"USES"}));
    // The map is read again from the table instead of being patched, so it also shows a count that
    // was kept.
    return ReadMasterKeyLinks();
  });
}

int C_Varnex_Job::type_detection_filter_delete(const std::string& type_id, const std::string& masterkey) {
  return CoreGuard("C_Varnex_Job::type_detection_filter_delete", [&] {
    qmk_recordset rs(client_);
    rs.add_param("key", masterkey);
    rs.add_param_id("type", type_id);
    rs.execute_or_throw("DELETE FROM varnsys_masterkey_types WHERE SVKEY = :key AND IDTYPE = :type");
    return ReadMasterKeyLinks();
  });
}

// The subquery limits the delete to types of this job, so links of the same key to types of other
// jobs stay.
int C_Varnex_Job::type_detection_key_delete(const std::string& masterkey) {
  return CoreGuard("C_Varnex_Job::type_detection_key_delete", [&] {
    qmk_recordset rs(client_);
    rs.add_param("key", masterkey);
    rs.add_param_id("job", Id);
    rs.execute_or_throw(
        "DELETE FROM varnsys_masterkey_types WHERE SVKEY = :key AND IDTYPE IN "
        "(SELECT id_type FROM qmv_jobtypes WHERE id_job = :job)");
    // Only this key leaves the map: keys looked up without links stay listed.
    masterkeys.erase(masterkey);
    return 1;
  });
}

// Counts the links of the type in the table, not in `masterkeys`. COUNT(*) gives a row even when
// nothing matches, so no check for an empty result is needed and the answer is then 0.
int C_Varnex_Job::type_detection_type_masterkeys_count(const std::string& type_id) {
  return CoreGuard("C_Varnex_Job::type_detection_type_masterkeys_count", [&] {
    qmk_recordset rs(client_);
    rs.add_param_id("type", type_id);
    if (!rs.do_select("SELECT COUNT(*) AS n FROM varnsys_masterkey_types WHERE IDTYPE = :type"))
      throw std::runtime_error(rs.last_error());
    return std::atoi(rs.get_val_string("n").c_str());
  });
}
