#pragma once
// The entity picker of the user-entities dialog: the entities linked to a user, or those not
// linked to it, by description (shown by name, with the building icon, dragging as
// "varn_entity").

#include "varn_single_list.h"

class varn_single_entities_table : public varn_single_list {
 public:
  varn_single_entities_table() : varn_single_list("varn_entity") {}

  // Refills the list; false (the list empty and not shown) when the query fails.
  bool Populate(const std::string& user_id, bool assigned);
};
