// The document management module's property table: rebuilt from the vault after a connection
// (PopulateTypes, PopulateFields) or from the module's row list without one
// (PopulateFieldsNoConnection). Every change in the table is set on the module at once.

#include "qmk_out_mfiles.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_loc.h>

#include <core/log/CNFLogAv.h>
#include <core/output/MFilesRowNames.h>
#include <core/output/OutputComponents.h>
#include <core/output/ParameterListModule.h>

#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableColumn.h>
#include <webui/WText.h>

#include <algorithm>
#include <cstdio>

namespace {

namespace Names = MFilesRowNames;

std::string L(const char* text) { return qmk_loc(*qmk_app::instance(), text); }

// Plain format shows names from the vault as literal text instead of parsing them as markup.
// addNew adds to what the cell already holds, which AddPropertyRow relies on when it puts the type
// and id beside the value edit.
void PutText(webui::WTable* table, int row, int column, const std::string& text) {
  table->elementAt(row, column)->addNew<webui::WText>(text, webui::TextFormat::Plain);
}

// The box's entry of that text chosen; none when it has none.
void Select(webui::WComboBox* box, const std::string& text) { box->setCurrentIndex(box->findText(text)); }

// Data types the table does not list: not set, FILETIME and access control list.
bool Listed(int data_type) { return data_type != 0 && data_type != 12 && data_type != 14; }

}  // namespace

// Looks the chosen vault up by name in a freshly read list, logs in and refills both boxes.
// Without a server, a vault list or a vault of that name it returns with the boxes and the table
// untouched.
void qmk_out_mfiles::PopulateTypes() {
  Trace("PopulateTypes");
  if (!server_) return;
  try {
    const auto vaults = Vaults();
    if (!vaults) return;
    const std::string chosen = vault_box_->currentText();
    auto found = std::find_if(vaults->begin(), vaults->end(), [&](const auto& v) { return v->Name() == chosen; });
    if (found == vaults->end()) return;
    vault_ = *found;
    // The member is replaced before the check, so after a refused login session_ is empty and
    // PopulateFields returns at once.
    session_ = platform::CPluginPtr<platform::IMFilesVaultSession>::Adopt(vault_->LogIn(), vault_.Library());
    if (!session_) {
      webui::WMessageBox::show(L("Atención"), L("Error accediendo al almacen"), webui::StandardButton::Ok);
      return;
    }
    // Both texts must be read before the boxes are cleared. They are needed afterwards to choose
    // the same entries again and to recognise the class whose table is to be rebuilt.
    const std::string type_text = type_box_->currentText(), class_text = class_box_->currentText();
    type_box_->clear();
    class_box_->clear();
    if (const auto types = session_->ObjectTypes()) {
      for (const platform::MFilesObjectType& type : *types) type_box_->addItem(Names::ItemText(type.id, type.name));
      Select(type_box_, type_text);
    }
    if (const auto classes = session_->Classes()) {
      for (const platform::MFilesClass& item : *classes) {
        const std::string text = Names::ItemText(item.id, item.name);
        class_box_->addItem(text);
        // Rows are read for the class that was chosen before, not for the whole list. When the
        // vault has no class with that text, the table and the module's row list stay as they are.
        if (text != class_text) continue;
        if (const auto rows = ReadClassRows(text)) ApplyClassRows(fields_, text, *rows);
      }
      Select(class_box_, class_text);
    }
  } catch (const std::exception& e) {
    // An error here gives up the whole connection, whereas PopulateFields keeps it after a failed
    // read.
    DropServer();
    ShowServerError(e.what());
  }
}

// Reads everything from the server first and applies it afterwards, so an error halfway through
// the properties cannot leave a half-built table.
void qmk_out_mfiles::PopulateFields(webui::WTable* table, const std::string& class_text) {
  Trace("PopulateFields");
  if (!session_) return;
  std::optional<ClassRows> rows;
  try {
    rows = ReadClassRows(class_text);
  } catch (const std::exception& e) {
    // The table stays as it was; the connection stays too.
    ShowServerError(e.what());
    return;
  }
  if (rows) ApplyClassRows(table, class_text, *rows);
}

// Collects into a local result and touches neither the module nor the widgets, which lets callers
// treat a throw as "nothing changed". The class text is turned into an id, the id into the class,
// and the class leads to its object type and properties.
std::optional<qmk_out_mfiles::ClassRows> qmk_out_mfiles::ReadClassRows(const std::string& class_text) {
  if (!session_) return std::nullopt;
  const std::optional<platform::MFilesClass> item = session_->Class(Names::ClassId(class_text));
  if (!item) return std::nullopt;
  ClassRows rows;
  // The owner group takes two lookups: the class's object type must have an owner type, and that
  // type must be found as well. If either fails, owner stays empty and the properties are still
  // read.
  const std::optional<platform::MFilesObjectType> type = session_->ObjectType(item->object_type);
  if (type && type->has_owner_type)
    if (const auto owner = session_->ObjectType(type->owner_type))
      rows.owner = OwnerGroup{Names::OwnerLabel(owner->name), std::to_string(owner->owner_type),
                              std::to_string(owner->owner_property_def)};
  for (long id : item->property_defs) {
    std::printf("\tPropertyID: %ld\n", id);
    const platform::MFilesPropertyDef property = session_->PropertyDef(id);
    // Skipped types leave no gap: properties with data types 1, 12 and 8 give two rows, in the
    // order the class lists them.
    if (!Listed(property.data_type)) continue;
    rows.properties.push_back(
        {property.name, mfiles_datatype_description(property.data_type), std::to_string(property.id)});
  }
  // Stdout may be buffered, so the ids printed in the loop are pushed out here once.
  std::fflush(stdout);
  return rows;
}

// Works in two phases, the module's row list first and the widgets second. The order matters
// because the table rows read their values and export flags back from the module.
void qmk_out_mfiles::ApplyClassRows(webui::WTable* table, const std::string& class_text, const ClassRows& rows) {
  const bool set = Guarded([&] {
    // The reset has to precede every kAdd; after them it would discard the rows just entered.
    module->SetParameter(Names::kReset, "");
    if (rows.owner) {
      const std::string& label = rows.owner->label;
      module->SetParameter(Names::kAdd, Names::Parameter(class_text, "value", label));
      module->SetParameter(Names::Parameter(class_text, "OwnerId", label), rows.owner->owner_id);
      module->SetParameter(Names::Parameter(class_text, "OwnerPropDef", label), rows.owner->owner_property_def);
    }
    // Each property is entered under its "value" parameter, then gets its type and id.
    // PopulateFieldsNoConnection later reads these same parameters to rebuild the row without a
    // server.
    for (const PropertyRow& property : rows.properties) {
      module->SetParameter(Names::kAdd, Names::Parameter(class_text, "value", property.label));
      module->SetParameter(Names::Parameter(class_text, "type", property.label), property.type);
      module->SetParameter(Names::Parameter(class_text, "id", property.label), property.id);
    }
  });
  // When a module call failed, the old widgets are kept, since StartTable would clear them.
  if (!set) return;
  Guarded([&] {
    StartTable(table);
    // Row 0 holds the headers. An owner group fills rows 1 to 3, so the first property lands in
    // row 4; without an owner it lands in row 1.
    int row = 1;
    if (rows.owner) {
      AddOwnerGroup(table, row, class_text, *rows.owner);
      row += 3;
    }
    for (const PropertyRow& property : rows.properties) AddPropertyRow(table, row++, class_text, property);
  });
}

void qmk_out_mfiles::PopulateFieldsNoConnection(webui::WTable* table) {
  Trace("PopulateFieldsNoConnection");
  Guarded([&] {
    StartTable(table);
    const long count = ParameterListModule::LenientNumber(module->GetParameter(Names::kCount));
    int row = 1;
    // Each stored entry name is split into class text and label, from which the names of its other
    // parameters are built. A count of 0 leaves a table with headers only.
    for (long position = 0; position < count; ++position) {
      const Names::Entry entry = Names::SplitEntry(module->GetParameter(Names::EntryName(position)));
      auto aspect = [&](const char* name) {
        return module->GetParameter(Names::Parameter(entry.class_text, name, entry.label));
      };
      // A filled OwnerId marks an owner entry, because ApplyClassRows sets that parameter for the
      // owner and not for properties. The row counter must advance by 3 or by 1 to match what each
      // kind draws.
      if (!aspect("OwnerId").empty()) {
        AddOwnerGroup(table, row, entry.class_text, {entry.label, aspect("OwnerId"), aspect("OwnerPropDef")});
        row += 3;
      } else {
        AddPropertyRow(table, row++, entry.class_text, {entry.label, aspect("type"), aspect("id")});
      }
    }
  });
}

void qmk_out_mfiles::StartTable(webui::WTable* table) {
  table->clear();
  const char* headers[] = {"Field", "Value", "Export"};
  for (int column = 0; column < 3; ++column) PutText(table, 0, column, headers[column]);
  table->setHeaderCount(1);
  table->columnAt(0)->setWidth(webui::WLength(125));
  table->columnAt(2)->setWidth(webui::WLength(50));
}

void qmk_out_mfiles::AddValueEdit(webui::WTable* table, int row, const std::string& parameter) {
  webui::WTableCell* cell = table->elementAt(row, 1);
  auto* edit = cell->addNew<webui::WLineEdit>(module->GetParameter(parameter));
  edit->setObjectName("mfiles_value");
  // The handler runs after this function has returned, so it holds its own copy of the parameter
  // name; a captured reference would dangle.
  edit->changed().connect(
      bindSafe([this, edit, parameter] { Guarded([&] { module->SetParameter(parameter, edit->text()); }); }));
  auto* more = cell->addNew<webui::WPushButton>("...");
  more->addStyleClass("btn-sm");
  more->setObjectName("mfiles_variables");
  more->clicked().connect(bindSafe([] { ShowVariables(); }));
}

// Fills three rows starting at the given one, and callers must advance by the same number. The
// first two show ids as fixed text; the third can be edited.
void qmk_out_mfiles::AddOwnerGroup(webui::WTable* table, int row, const std::string& class_text,
                                   const OwnerGroup& owner) {
  PutText(table, row, 0, "OwnerId");
  PutText(table, row, 1, owner.owner_id);
  PutText(table, row + 1, 0, "OwnerPropDef");
  PutText(table, row + 1, 1, owner.owner_property_def);
  PutText(table, row + 2, 0, "OwnerPropDef");
  // The value edit shows and sets the entry the row list holds.
  AddValueEdit(table, row + 2, Names::Parameter(class_text, "value", owner.label));
  // This box is fixed and has no handler, so no "include" parameter is set for an owner.
  auto* always = table->elementAt(row + 2, 2)->addNew<webui::WCheckBox>();
  always->setChecked(true);
  always->setDisabled(true);
  always->setObjectName("mfiles_export");
}

void qmk_out_mfiles::AddPropertyRow(webui::WTable* table, int row, const std::string& class_text,
                                    const PropertyRow& property) {
  PutText(table, row, 0, property.label);
  AddValueEdit(table, row, Names::Parameter(class_text, "value", property.label));
  PutText(table, row, 1, "(type:" + property.type + ")");
  PutText(table, row, 1, "(id:" + property.id + ")");
  const std::string include = Names::Parameter(class_text, "include", property.label);
  auto* exported = table->elementAt(row, 2)->addNew<webui::WCheckBox>();
  // The comparison is exact: an empty value or "TRUE" leaves the box unchecked. The handler below
  // writes the same two spellings.
  exported->setChecked(module->GetParameter(include) == "true");
  exported->setObjectName("mfiles_export");
  exported->changed().connect(bindSafe([this, exported, include] {
    Guarded([&] { module->SetParameter(include, exported->isChecked() ? "true" : "false"); });
  }));
}
