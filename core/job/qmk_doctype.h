#pragma once
// Document-type rows of qmv_jobtypes by id, without loading the definition.

#include <string>

class varn_client;

class qmk_doctype {
 public:
  // Nonzero when the type has a row; its status ("configured", …) in `status`.
  static int get_type_status(varn_client& client, const std::string& type_id, std::string& status);
  // Nonzero when the row was removed.
  static int delete_doctype(varn_client& client, const std::string& type_id);
};
