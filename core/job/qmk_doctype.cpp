/*
 * Looks up or deletes one qmv_jobtypes row by its id, each call with a recordset of its own. A
 * failed statement is thrown inside CoreGuard, which keeps it apart from an id without a row, for
 * which both calls return 0.
 */
#include "qmk_doctype.h"

#include "db/qmk_recordset.h"
#include "log/CoreLog.h"

#include <stdexcept>

int qmk_doctype::get_type_status(varn_client& client, const std::string& type_id, std::string& status) {
  status.clear();
  return CoreGuard("qmk_doctype::get_type_status", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("id", type_id);
    if (!rs.do_select("SELECT status FROM qmv_jobtypes WHERE id_type = :id")) throw std::runtime_error(rs.last_error());
    if (rs.is_eof()) return 0;
    status = rs.get_val_string("status");
    return 1;
  });
}

int qmk_doctype::delete_doctype(varn_client& client, const std::string& type_id) {
  return CoreGuard("qmk_doctype::delete_doctype", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("id", type_id);
    long long rows = rs.do_execute("DELETE FROM qmv_jobtypes WHERE id_type = :id");
    // A negative count marks a failed statement; 0 only means that no row had this id.
    if (rows < 0) throw std::runtime_error(rs.last_error());
    return rows > 0 ? 1 : 0;
  });
}
