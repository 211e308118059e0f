// What the canvas's menus of a table ask: its reference triggers and limit lines, its page
// rule, deleting, reading again and duplicating it, and the reading settings of its columns
// (the row master, line breaks, fixed rows, the master line, the expression rows must meet,
// the field a column goes to). Every change is written to the definition before the answer.

#include "XgridTableModule.h"

#include <core/files/AtomicFile.h>
#include <core/ocr/XgridDefinition.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

namespace {

// The definition's attribute that keeps the trigger an action reads or links.
const char* TriggerAttribute(const std::string& code) {
  // The codes that read and link one trigger share its attribute, so a single getter and a single
  // setter serve them all. A trigger code added to MenuHandlers needs its line here too, else its
  // handler answers 0.
  static const std::map<std::string, const char*> attributes = {
      {"xgrid_get_start_upper_trigger", "start_upper_trigger"},
      {"xgrid_start_upper_trigger", "start_upper_trigger"},
      {"xgrid_get_start_left_trigger", "start_left_trigger"},
      {"xgrid_start_left_trigger", "start_left_trigger"},
      {"xgrid_get_stop_trigger", "stop_trigger"},
      {"xgrid_stop_trigger", "stop_trigger"},
      {"xgrid_get_upperlimit_trigger", "upperlimit_trigger"},
      {"xgrid_set_upperlimit_trigger", "upperlimit_trigger"},
      {"xgrid_upperlimit_trigger", "upperlimit_trigger"},
      {"xgrid_get_lowerlimit_trigger", "lowerlimit_trigger"},
      {"xgrid_set_lowerlimit_trigger", "lowerlimit_trigger"},
      {"xgrid_lowerlimit_trigger", "lowerlimit_trigger"},
  };
  const auto found = attributes.find(code);
  return found == attributes.end() ? nullptr : found->second;
}

// The table-wide expression rows must meet, and its three flags after it.
constexpr const char* kRegexpAttributes[] = {"regexp", "regexp_delete_row", "regexp_ignore_column",
                                             "regexp_full_lines"};

// Fixed at four decimals, so equal numbers give equal text: 2.5 becomes "2.5000".
std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// Empty text or text that is no number reads as 0.
int Integer(const std::string& text) { return std::atoi(text.c_str()); }

// Brings a flag to "1" or "0" whatever was written: "2" becomes "1", "yes" becomes "0".
std::string Flag(const std::string& text) { return Integer(text) != 0 ? "1" : "0"; }

}  // namespace

const std::map<std::string, XgridTableModule::Handler>& XgridTableModule::MenuHandlers() {
  static const std::map<std::string, Handler> handlers = {
      {"xgrid_get_start_upper_trigger", &XgridTableModule::OnGetTrigger},
      {"xgrid_get_start_left_trigger", &XgridTableModule::OnGetTrigger},
      {"xgrid_get_stop_trigger", &XgridTableModule::OnGetTrigger},
      {"xgrid_get_upperlimit_trigger", &XgridTableModule::OnGetTrigger},
      {"xgrid_get_lowerlimit_trigger", &XgridTableModule::OnGetTrigger},
      {"xgrid_start_upper_trigger", &XgridTableModule::OnSetTrigger},
      {"xgrid_start_left_trigger", &XgridTableModule::OnSetTrigger},
      {"xgrid_stop_trigger", &XgridTableModule::OnSetTrigger},
      {"xgrid_set_upperlimit_trigger", &XgridTableModule::OnSetTrigger},
      {"xgrid_set_lowerlimit_trigger", &XgridTableModule::OnSetTrigger},
      {"xgrid_upperlimit_trigger", &XgridTableModule::OnSetTrigger},
      {"xgrid_lowerlimit_trigger", &XgridTableModule::OnSetTrigger},
      {"xgrid_get_i_page", &XgridTableModule::OnGetPageRule},
      {"xgrid_readpage", &XgridTableModule::OnSetPageRule},
      {"xgrid_delete", &XgridTableModule::OnDeleteTable},
      {"xgrid_regenauto", &XgridTableModule::OnRegenerate},
      {"xgrid_DuplicateTable", &XgridTableModule::OnDuplicateTable},
      {"xgrid_resetmaster", &XgridTableModule::OnResetMaster},
      {"xgrid_get_regexpcfg", &XgridTableModule::OnGetRegexpConfig},
      {"xgrid_set_regexpcfg", &XgridTableModule::OnSetRegexpConfig},
      {"xgrid_columnsendto", &XgridTableModule::OnColumnSendTo},
  };
  return handlers;
}

// ---- column settings in the definition ----

void XgridTableModule::ReadRowSettings(int column, varn_linkmodule_column& record) const {
  // StoreRowSettings writes the same attributes back and SameRowSettings compares them, so a
  // setting added here belongs in all three.
  const auto text = [&](const char* name) { return definition_.ColumnText(column, name); };
  record.split_by_values = Integer(text("split_by_values"));
  record.split_at_line_breaks = Integer(text("split_line_breaks"));
  record.row_separation = std::atof(text("row_separation").c_str());
  record.fixed_rows = Integer(text("fixed_rows"));
  record.fixed_row_size = static_cast<float>(std::atof(text("fixed_row_size").c_str()));
  record.rows_to_read = Integer(text("rows_to_read"));
  record.master_line = text("master_line");
  record.split_position = Integer(text("split_position"));
}

// Writes only into the definition in memory; the caller saves the file. The records must match the
// definition's columns by index, so LoadDefinition comes first.
bool XgridTableModule::StoreRowSettings() {
  bool changed = false;
  for (size_t c = 0; c < column_records_.size(); ++c) {
    const varn_linkmodule_column& record = *column_records_[c];
    const int column = static_cast<int>(c);
    // Asked before the loop below writes, since afterwards the definition would equal the record
    // and no change would show. The flag is only raised here, so one changed column is enough and
    // a later unchanged one does not clear it.
    rows_stale_ = rows_stale_ || !SameRowSettings(column, record);
    const std::pair<const char*, std::string> settings[] = {
        {"split_by_values", std::to_string(record.split_by_values)},
        {"split_line_breaks", std::to_string(record.split_at_line_breaks)},
        {"row_separation", Decimal(record.row_separation)},
        {"fixed_rows", std::to_string(record.fixed_rows)},
        {"fixed_row_size", Decimal(record.fixed_row_size)},
        {"rows_to_read", std::to_string(record.rows_to_read)},
        {"master_line", record.master_line},
        {"split_position", std::to_string(record.split_position)},
    };
    for (const auto& [name, value] : settings) {
      // This compares text, not numbers: a stored "2.5" differs from "2.5000" and is written anew,
      // though SameRowSettings finds the values equal and does not mark the rows stale.
      if (definition_.ColumnText(column, name) == value) continue;
      // The setter stands before the `||`, so it runs even when an earlier setting already
      // changed.
      changed = definition_.SetColumnText(column, name, value) || changed;
    }
  }
  return changed;
}

// Whether the record cuts the rows as the definition's stored settings do (an attribute not
// written yet reads as its default).
bool XgridTableModule::SameRowSettings(int column, const varn_linkmodule_column& record) const {
  varn_linkmodule_column stored;
  // The stored side goes through the same conversions as a record's first loading, so both sides
  // are compared as values.
  ReadRowSettings(column, stored);
  // The two measures are compared at the precision they are written with. A record's 0.33333 is
  // saved as 0.3333, and comparing the raw numbers would call the rows stale at each store.
  return stored.split_by_values == record.split_by_values &&
         stored.split_at_line_breaks == record.split_at_line_breaks &&
         Decimal(stored.row_separation) == Decimal(record.row_separation) && stored.fixed_rows == record.fixed_rows &&
         Decimal(stored.fixed_row_size) == Decimal(record.fixed_row_size) &&
         stored.rows_to_read == record.rows_to_read && stored.master_line == record.master_line &&
         stored.split_position == record.split_position;
}

// ---- reference triggers and limit lines ----

unsigned int XgridTableModule::OnGetTrigger(varn_linkmodule_action& action) {
  // The action's code selects the attribute, and a code without one is refused before the
  // definition is loaded.
  const char* attribute = TriggerAttribute(action.code);
  if (!attribute || IsOtherTable(action) || !LoadDefinition() || !definition_.HasTable()) return 0;
  action.reply = definition_.TableText(attribute);
  return 1;
}

// An empty name removes the link.
unsigned int XgridTableModule::OnSetTrigger(varn_linkmodule_action& action) {
  const char* attribute = TriggerAttribute(action.code);
  if (!attribute || IsOtherTable(action) || !LoadDefinition() || !definition_.HasTable()) return 0;
  // Linking the same trigger again is a success; SaveDefinition would answer 0 for an unchanged
  // definition.
  if (definition_.TableText(attribute) == action.argument1) return 1;
  return SaveDefinition(definition_.SetTableText(attribute, action.argument1));
}

// ---- the table ----

unsigned int XgridTableModule::OnGetPageRule(varn_linkmodule_action& action) {
  if (IsOtherTable(action) || !LoadDefinition() || !definition_.HasTable()) return 0;
  // The rule goes out as its number in text, the form in which OnSetPageRule stores it.
  action.reply = std::to_string(definition_.Table().page_rule);
  return 1;
}

unsigned int XgridTableModule::OnSetPageRule(varn_linkmodule_action& action) {
  if (IsOtherTable(action) || !LoadDefinition() || !definition_.HasTable()) return 0;
  const int rule = static_cast<int>(action.param);
  // A rule above 7 is refused before the definition is changed.
  if (rule > 7) return 0;
  return SaveDefinition(definition_.SetTableText("page_rule", std::to_string(rule)));
}

unsigned int XgridTableModule::OnDeleteTable(varn_linkmodule_action& action) {
  // OnDeleteGrids does not look at the object id, so the check for another table has to be made
  // here.
  if (IsOtherTable(action)) return 0;
  return OnDeleteGrids(action);
}

// The document's rows read again from its pages by the definition.
unsigned int XgridTableModule::OnRegenerate(varn_linkmodule_action& action) {
  if (IsOtherTable(action)) return 0;
  // This reads the rows whether or not they are stale, unlike "xgrid_rowsregen", so it replaces
  // them even when no setting changed.
  return OnRead(action);
}

// The table copied beside its definition (the job's, or the type's own) to the first of the
// job's four tables that has none there; none free answers 0.
unsigned int XgridTableModule::OnDuplicateTable(varn_linkmodule_action& action) {
  if (IsOtherTable(action) || !LoadDefinition() || !definition_.HasTable()) return 0;
  // Taken from the file actually loaded, so a type's own table is copied within the type's folder
  // and not into the job's.
  const std::filesystem::path folder = std::filesystem::path(definition_.path()).parent_path();
  for (int other = 1; other <= 4; ++other) {
    const std::string path = (folder / ("table" + std::to_string(other) + ".xml")).string();
    std::error_code missing;
    // With the error code given, exists answers false instead of throwing. If table 1 is copied
    // and table2.xml is there, the copy becomes table3.xml.
    if (other == table_ || std::filesystem::exists(path, missing)) continue;
    try {
      // Only the new file is written; this module's definition and records stay as they are, so
      // SaveDefinition is not needed.
      WriteFileAtomically(path, definition_.TableXml());
      return 1;
    } catch (const std::exception& e) {
      Log("cannot write " + path + ": " + e.what());
    }
    // Only the first free place is tried: a failed write ends the search instead of going on to
    // the next number.
    return 0;
  }
  return 0;
}

unsigned int XgridTableModule::OnResetMaster(varn_linkmodule_action& action) {
  if (IsOtherTable(action) || !LoadDefinition() || !definition_.HasTable()) return 0;
  // The flag is cleared in the records and then stored, so other settings the dialogs left in the
  // records are saved with it. If a column had it set, the rows become stale, but they are read
  // again only by a later action.
  for (const auto& record : column_records_) record->split_by_values = 0;
  return StoreColumnSettings();
}

unsigned int XgridTableModule::OnGetRegexpConfig(varn_linkmodule_action& action) {
  if (IsOtherTable(action) || !LoadDefinition() || !definition_.HasTable()) return 0;
  // The expression goes out in the reply and the flags in arguments 1 to 3; OnSetRegexpConfig
  // takes the expression as argument 1 and the flags one place later.
  action.reply = definition_.TableText(kRegexpAttributes[0]);
  action.argument1 = Flag(definition_.TableText(kRegexpAttributes[1]));
  action.argument2 = Flag(definition_.TableText(kRegexpAttributes[2]));
  action.argument3 = Flag(definition_.TableText(kRegexpAttributes[3]));
  return 1;
}

unsigned int XgridTableModule::OnSetRegexpConfig(varn_linkmodule_action& action) {
  if (IsOtherTable(action) || !LoadDefinition() || !definition_.HasTable()) return 0;
  const std::string values[] = {action.argument1, Flag(action.argument2), Flag(action.argument3),
                                Flag(action.argument4)};
  // The values are matched to the attributes by position, so both arrays must keep the same order.
  for (size_t i = 0; i < 4; ++i) definition_.SetTableText(kRegexpAttributes[i], values[i]);
  // These settings belong to the table, and SameRowSettings compares only those of columns, so the
  // rows are marked stale here. They are read again at the next "xgrid_rowsregen".
  rows_stale_ = true;
  return SaveDefinition(true);
}

// The column's values go to the field named (empty: they are not read).
unsigned int XgridTableModule::OnColumnSendTo(varn_linkmodule_action& action) {
  if (IsOtherTable(action) || !LoadDefinition()) return 0;
  const int column = ColumnOfId(action.argument1);
  if (column < 0) return 0;
  // The same field again counts as done, since an unchanged definition would make SaveDefinition
  // answer 0.
  if (definition_.ColumnText(column, "name") == action.argument2) return 1;
  // After the save the rebuild finds the column's name differing from the one in its record and
  // loads that record's settings again from the definition.
  return SaveDefinition(definition_.SetColumnText(column, "name", action.argument2));
}
