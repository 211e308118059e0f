/*
 * Narrows the shared history list to one object; the opener must set obj_type and obj_id before
 * ShowDialog queries with them.
 */
#include "qmk_history_obj.h"

#include <core/db/qmk_recordset.h>

qmk_history_obj::qmk_history_obj(const std::string& title) : qmk_history_dialog(title) {}

std::string qmk_history_obj::Condition(qmk_recordset& query) const {
  query.add_param("to_obj_type", obj_type);
  query.add_param_id("to_obj_id", obj_id);
  return "to_obj_type = :to_obj_type AND to_obj_id = :to_obj_id";
}

void qmk_history_obj::handle_ok() { accept(); }
