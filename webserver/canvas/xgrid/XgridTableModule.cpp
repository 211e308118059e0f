/*
 * Answers the action records sent to one capture table: Handle looks up the action's code in two
 * maps of member functions and runs the one it finds. The handlers share state that is supplied
 * beforehand through setters, such as the document, the page and the batch. Those document and
 * batch pointers are not owned here, so the caller must clear them before the objects go away. A
 * text answer goes into action.reply, and the number returned goes back to the sender.
 */
#include "XgridTableModule.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CoreLog.h>
#include <core/xls/Cxaccfield.h>

#include <common/GuidString.h>

#include <cstdlib>
#include <exception>

// Table 2 answers to the id "xgrid2" and starts with the alias "Tabla 2". The GUID is new for each
// object, so two modules of the same table are still told apart when they link.
XgridTableModule::XgridTableModule(int table)
    : table_(table),
      table_id_("xgrid" + std::to_string(table)),
      instance_guid_(BracedId(NewGuidString())),
      module_name_("varn_xaccgridPanel." + std::to_string(table)),
      alias_("Tabla " + std::to_string(table)) {}

// Built on first use and shared by all instances, since it holds member pointers and no object.
// The five edge moves share one handler, which receives the whole action, code included.
const std::map<std::string, XgridTableModule::Handler>& XgridTableModule::Handlers() {
  static const std::map<std::string, Handler> handlers = {
      {"set_indexmode", &XgridTableModule::OnIndexMode},
      {"xgrid_getalias", &XgridTableModule::OnGetAlias},
      {"xgrid_setalias", &XgridTableModule::OnSetAlias},
      {"xgrid_getmoduleid", &XgridTableModule::OnGetModuleId},
      {"xgrid_getinstanceguid", &XgridTableModule::OnGetInstanceGuid},
      {"xgrid_webdraw", &XgridTableModule::OnWebDraw},
      {"xgrid_create", &XgridTableModule::OnCreate},
      {"xgrid_move", &XgridTableModule::OnMove},
      {"xgrid_headmove", &XgridTableModule::OnEdgeMove},
      {"xgrid_footmove", &XgridTableModule::OnEdgeMove},
      {"xgrid_topmove", &XgridTableModule::OnEdgeMove},
      {"xgrid_leftmove", &XgridTableModule::OnEdgeMove},
      {"xgrid_rightmove", &XgridTableModule::OnEdgeMove},
      {"xgrid_col_move", &XgridTableModule::OnColumnMove},
      {"xgrid_getcolumn", &XgridTableModule::OnGetColumn},
      {"xgrid_getcolumn_by_idx", &XgridTableModule::OnGetColumnByIndex},
      {"xgrid_deletecolumn", &XgridTableModule::OnDeleteColumn},
      {"xgrid_splitcolumn", &XgridTableModule::OnSplitColumn},
      {"xgrid_rowsregen", &XgridTableModule::OnRowsRegen},
      {"xgrid_deletegrids", &XgridTableModule::OnDeleteGrids},
      {"xgrid_read", &XgridTableModule::OnRead},
      {"xgrid_checkbalance", &XgridTableModule::OnCheckBalance},
      {"xgrid_set_selection", &XgridTableModule::OnSetSelection},
      {"xgrid_set_edited", &XgridTableModule::OnSetEdited},
      {"xgrid_set_newvalue", &XgridTableModule::OnSetNewValue},
      {"xgrid_savedata", &XgridTableModule::OnSaveData},
      {"xgrid_insert_row", &XgridTableModule::OnInsertRow},
      {"xgrid_insert_row_before", &XgridTableModule::OnInsertRowBefore},
      {"xgrid_insert_row_after", &XgridTableModule::OnInsertRowAfter},
      {"xgrid_remove_row", &XgridTableModule::OnRemoveRow},
      {"xgrid_column_adv_OCR", &XgridTableModule::OnColumnAdvancedOcr},
      {"xgrid_column_adv_OCR_prepare_crops", &XgridTableModule::OnPrepareColumnCrops},
      {"xgrid_GetTypeField_Override", &XgridTableModule::OnGetTypeFieldOverride},
      {"xgrid_SetTypeField_Override", &XgridTableModule::OnSetTypeFieldOverride},
  };
  return handlers;
}

unsigned int XgridTableModule::Handle(varn_linkmodule_action& action) {
  Handler handler = nullptr;
  // The menu map is searched last and overwrites an earlier match, so a code present in both maps
  // goes to the menu handler.
  for (const auto* handlers : {&Handlers(), &MenuHandlers()})
    if (const auto found = handlers->find(action.code); found != handlers->end()) handler = found->second;
  if (!handler) return 0;
  try {
    return (this->*handler)(action);
  } catch (const std::exception& e) {
    Log(action.code + ": " + e.what());
    return 0;
  }
}

void XgridTableModule::Log(const std::string& what) const { LogCoreError(module_name_, what); }

void XgridTableModule::SetDocument(varn_item* document) {
  // Setting the same document again keeps the rows and the selection. This matters because the
  // panel may hand over its document repeatedly.
  if (document == document_) return;
  document_ = document;
  rows_.Clear();
  // The indexes refer to rows just cleared, so they go back to -1, meaning none.
  selected_row_ = selected_cell_ = edited_row_ = edited_cell_ = -1;
}

void XgridTableModule::SetPageInfo(int page, int count) {
  page_ = page;
  page_count_ = count;
}

// The job of the batch takes precedence; the folder given separately serves only while there is no
// batch or the batch has no job.
std::string XgridTableModule::JobFolder() const {
  if (batch_ && batch_->GetJob()) return batch_->GetJob()->GetJobConfigDir();
  return job_folder_;
}

std::string XgridTableModule::TypeId() const {
  return document_ ? document_->get_FieldValue("shared_type_id", "") : std::string();
}

// Works on the folder passed in and not on JobFolder, so the path can be asked for before any
// batch is set.
std::string XgridTableModule::DefinitionFile(const std::string& job_folder) const {
  return XgridDefinition::PathIn(job_folder, table_);
}

std::string XgridTableModule::DataFile(const varn_item* document) const {
  return document ? XgridDefinition::DataPath(*document, table_) : std::string();
}

// Pages count from 1 while items count from 0. A page's own ImageDpi wins if it is a positive
// number; missing or non-numeric text becomes 0 through atoi and falls through to the viewer's
// resolution, then to 200. So "300" gives 300, and page 0 goes straight to the fallback.
double XgridTableModule::PageDpi(int page) const {
  if (document_ && page >= 1 && page <= document_->get_item_count()) {
    const int dpi = std::atoi(document_->get_item(page - 1)->get_FieldValue("ImageDpi", "").c_str());
    if (dpi > 0) return dpi;
  }
  return bridge_dpi_ > 0 ? bridge_dpi_ : 200.0;
}

// An empty object id names no table and is accepted by each module. For table 1, "xgrid2" is
// another table and "xgrid1" is not.
bool XgridTableModule::IsOtherTable(const varn_linkmodule_action& action) const {
  return !action.object_id.empty() && action.object_id != table_id_;
}

unsigned int XgridTableModule::OnIndexMode(varn_linkmodule_action& action) {
  // Any other text, the empty one included, switches template mode off.
  template_mode_ = action.argument1 == "mode_template_definition";
  return 1;
}

unsigned int XgridTableModule::OnGetAlias(varn_linkmodule_action& action) {
  action.reply = alias_;
  return 1;
}

unsigned int XgridTableModule::OnSetAlias(varn_linkmodule_action& action) {
  // An empty name leaves the alias as it is, yet the action still counts as handled.
  if (!action.argument1.empty()) alias_ = action.argument1;
  return 1;
}

unsigned int XgridTableModule::OnGetModuleId(varn_linkmodule_action& action) {
  action.reply = module_name_;
  return 1;
}

unsigned int XgridTableModule::OnGetInstanceGuid(varn_linkmodule_action& action) {
  action.reply = instance_guid_;
  return 1;
}
