#pragma once
// Everything the activity log holds about one object (for example one document).

#include "qmk_history_dialog.h"

class qmk_history_obj : public qmk_history_dialog {
 public:
  explicit qmk_history_obj(const std::string& title);

  void handle_ok() override;

  std::string obj_type;
  std::string obj_id;

 protected:
  std::string Condition(qmk_recordset& query) const override;
  bool HasFilterButton() const override { return false; }
  const char* MethodName() const override { return "qmk_history_obj::handle_Populate_user_actions"; }
};
