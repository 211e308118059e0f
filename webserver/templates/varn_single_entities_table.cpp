/*
 * Fills the list with entities read from the database. Each call empties the list first, reads the
 * rows linked or not linked to the user, appends them through the base class and puts the model on
 * the view last, so an early return on a failed query leaves an empty model with its new heading.
 */
#include "varn_single_entities_table.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/users/qmv_user.h>
#include <webui/WTreeView.h>

namespace {

constexpr int kNameWidth = 250;

}  // namespace

bool varn_single_entities_table::Populate(const std::string& user_id, bool assigned) {
  qmk_app& app = *qmk_app::instance();
  Reset(qmk_loc(app, assigned ? "Entidades asignadas al usuario" : "Entidades disponibles"));
  qmk_recordset query(app.client());
  query.add_param("user_id", varn_canonical_id(user_id));
  // A null description sorts as empty text, and the id breaks ties, so the order is stable between
  // calls.
  const std::string sql = std::string("SELECT id, name, description FROM varnsys_entities WHERE id ") +
                          (assigned ? "" : "NOT ") +
                          "IN (SELECT entity_id FROM qmv_entities_users WHERE user_id = :user_id) "
                          "ORDER BY COALESCE(description, ''), id";
  if (!query.do_select(sql)) return false;
  for (; !query.is_eof(); query.move_next()) {
    std::string id = query.get_val_string("id");
    std::erase_if(id, [](char c) { return c == '{' || c == '}'; });
    if (id == qmv_user::kSystemUserId) continue;
    AppendRow(query.get_val_string("name"), id, "qmv/icons_o/24x24/office_building2.png");
  }
  Show();
  if (view) view->setColumnWidth(0, webui::WLength(kNameWidth));
  return true;
}
