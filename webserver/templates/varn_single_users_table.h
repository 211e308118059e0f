#pragma once
// The user picker of the entity-users dialog: the users linked to an entity, or those not
// linked to it, by name with their type's icon (dragging as "varn_user"). The system account
// is never listed.

#include "varn_single_list.h"

class varn_single_users_table : public varn_single_list {
 public:
  varn_single_users_table() : varn_single_list("varn_user") {}

  // Refills the list; a database error keeps the rows read so far and goes to the status text.
  bool Populate(const std::string& entity_id, bool assigned);
};
