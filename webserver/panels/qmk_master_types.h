#pragma once
// The master-key panel's document types of the key: the list of the types linked to it
// (varnsys_masterkey_types, the batch's job's types only) with five actions per type —
// change to it, make it (or stop it being) the key's default, unlink it, view it, view its
// log — and below the list the rows to restore the type a trigger fixed, link an existing
// type ("Seleccione tipo") and create a new type from the document.

#include <string>

class C_Varnex_Batch;
class qmk_master_panel;
class varn_item;

namespace webui {
class WPushButton;
class WTableCell;
}  // namespace webui

class qmk_master_types {
 public:
  qmk_master_types(qmk_master_panel& panel, std::string key);
  // Builds the section from `row` on; the next free row. A failed query ends the section
  // after its header (reported), without the action rows.
  int Build(int row);

  // What a row's actions work on, copied when the row was built.
  struct Link {
    std::string type_id;
    std::string name;
    std::string key;
    std::string current_type;  // the document's type when the row was built
    int row = 0;
  };

 private:
  bool BuildLinkRows(int& row);
  void BuildLinkRow(int row, int index, const std::string& type_id, int uses, const std::string& default_type);
  int BuildActionRows(int row);

  qmk_master_panel& panel_;
  std::string key_;
};

// The actions of the section, on the panel's batch and document at the time of the click.
namespace qmk_master_actions {
void Change(qmk_master_panel& panel, const qmk_master_types::Link& link);
void SetDefault(qmk_master_panel& panel, const qmk_master_types::Link& link);
void RemoveDefault(qmk_master_panel& panel, const qmk_master_types::Link& link);
void Unlink(qmk_master_panel& panel, const qmk_master_types::Link& link);
void View(qmk_master_panel& panel, const qmk_master_types::Link& link);
void Log(qmk_master_panel& panel, const qmk_master_types::Link& link);
void Restore(qmk_master_panel& panel, const std::string& source_type);
void LinkExisting(qmk_master_panel& panel, const std::string& key);
void CreateType(qmk_master_panel& panel);
}  // namespace qmk_master_actions
