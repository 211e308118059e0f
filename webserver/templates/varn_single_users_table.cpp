/*
 * Fills the list with users read from the database, linked or not linked to an entity. Ids are put
 * in canonical form before they are compared and stored. Query failures and exceptions meet in one
 * handler, after which the list is still shown with the rows it has.
 */
#include "varn_single_users_table.h"

#include <webserver/admin/varn_users_table.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/users/qmv_user.h>

#include <stdexcept>

bool varn_single_users_table::Populate(const std::string& entity_id, bool assigned) {
  qmk_app& app = *qmk_app::instance();
  Reset(qmk_loc(app, assigned ? "Usuarios asignados a la entidad" : "Usuarios disponibles"));
  try {
    qmk_recordset query(app.client());
    query.add_param("entity_id", entity_id);
    const std::string sql = std::string("SELECT id, name, type FROM qmv_users WHERE id ") + (assigned ? "" : "NOT ") +
                            "IN (SELECT user_id FROM qmv_entities_users WHERE entity_id = :entity_id) ORDER BY name";
    // A failed select is turned into an exception so that it reaches the same report as an error
    // thrown while rows are read.
    if (!query.do_select(sql)) throw std::runtime_error(query.last_error());
    for (; !query.is_eof(); query.move_next()) {
      const std::string id = varn_canonical_id(query.get_val_string("id"));
      if (id == qmv_user::kSystemUserId) continue;
      AppendRow(query.get_val_string("name"), id, varn_users_table::TypeIcon(query.get_val_string("type")));
    }
  } catch (const std::exception& error) {
    app.ReportDbError("varn_single_users_table::Populate", "qmv_users", error.what());
  }
  Show();
  return true;
}
