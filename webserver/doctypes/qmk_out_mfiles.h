#pragma once
// The settings of one document management output module of a job ("Configuración salida
// M-FILES"): its name (read-only), source and filter, the connection to the M-FILES server, the
// destination in it (vault, object type, object class), the export options and, below the
// form, the property table: per property of the chosen class the value the export puts into
// it and whether it is exported. "Conectar al servidor" (and a change of the vault by the user)
// connects with the typed values and lists the server's vaults, then the chosen vault's object
// types and classes; the chosen class's table then comes from the server. Without a connection
// the table is rebuilt from what the module stored. Changes in the table reach the module at
// once; "Aceptar" hands every field to the module and puts its configuration text into the job
// at the instance's name, and the output page saves the job. The password field starts empty
// and an empty field keeps the stored password; the password is shown and logged nowhere.

#include <platform/CPluginPtr.h>
#include <platform/IMFilesServer.h>

#include "qmk_out_module_cfg.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace webui {
class WTable;
}  // namespace webui

class qmk_out_mfiles : public qmk_out_module_cfg {
 public:
  explicit qmk_out_mfiles(const std::string& title);
  // Disconnects and releases what it still holds of the server.
  ~qmk_out_mfiles() override;

  void handle_clicked_test() override;

  // Logs in to the vault of the vault box and lists its object types and classes.
  void PopulateTypes();
  // Rebuilds the table for that class from the vault; on a server error the table stays as
  // it was and the error's description is shown.
  void PopulateFields(webui::WTable* table, const std::string& class_text);
  // Rebuilds the table from the module's row list.
  void PopulateFieldsNoConnection(webui::WTable* table);

 private:
  // What the server gives for one class's table.
  struct OwnerGroup {
    std::string label, owner_id, owner_property_def;
  };
  struct PropertyRow {
    std::string label, type, id;
  };
  struct ClassRows {
    std::optional<OwnerGroup> owner;
    std::vector<PropertyRow> properties;
  };

  std::string Rows() const override;
  // The labels, the connection and the destination, then the property table below the form.
  void FillForm(webui::WTemplate* form) override;
  void SetParameters() override;
  void BindLabels(webui::WTemplate* form);
  void FillConnection(webui::WTemplate* form);
  void FillDestination(webui::WTemplate* form);
  webui::WComboBox* BindTrueFalse(webui::WTemplate* form, const std::string& slot, bool empty_is_false);
  void ConnectBoxes();
  // The server's vaults, each held; nullopt when it gives no list. Throws on a server error.
  std::optional<std::vector<platform::CPluginPtr<platform::IMFilesVault>>> Vaults();
  // Disconnects (a failure is only logged) and releases the server application object.
  void DropServer();
  void ShowServerError(const std::string& description);

  // The rows of the class from the vault session; nullopt when there is no session or no such
  // class. Throws on a server error.
  std::optional<ClassRows> ReadClassRows(const std::string& class_text);
  // Resets the module's row list to these rows and rebuilds the table from them.
  void ApplyClassRows(webui::WTable* table, const std::string& class_text, const ClassRows& rows);
  void StartTable(webui::WTable* table);
  void AddOwnerGroup(webui::WTable* table, int row, const std::string& class_text, const OwnerGroup& owner);
  void AddPropertyRow(webui::WTable* table, int row, const std::string& class_text, const PropertyRow& property);
  void AddValueEdit(webui::WTable* table, int row, const std::string& parameter);
  // The variables dialog: a reference of what a text may contain; it inserts nothing.
  static void ShowVariables();
  // A module call; false (with the error shown) when it failed.
  bool Guarded(const std::function<void()>& call);

  webui::WComboBox* credentials_ = nullptr;
  webui::WLineEdit* domain_ = nullptr;
  webui::WComboBox* protocol_ = nullptr;
  webui::WLineEdit* endpoint_ = nullptr;
  webui::WComboBox* anonymous_ = nullptr;
  webui::WComboBox* vault_box_ = nullptr;
  webui::WComboBox* type_box_ = nullptr;
  webui::WComboBox* class_box_ = nullptr;
  webui::WComboBox* doc_update_ = nullptr;
  webui::WLineEdit* add_to_id_ = nullptr;
  webui::WComboBox* external_db_ = nullptr;
  webui::WLineEdit* id_overwrite_ = nullptr;
  webui::WComboBox* delete_previous_ = nullptr;
  webui::WComboBox* stop_on_errors_ = nullptr;
  webui::WComboBox* doc_upload_ = nullptr;
  webui::WComboBox* single_file_ = nullptr;
  webui::WLineEdit* file_name_ = nullptr;
  webui::WTable* fields_ = nullptr;

  platform::CPluginPtr<platform::IMFilesServerApplication> server_;
  platform::CPluginPtr<platform::IMFilesVault> vault_;
  platform::CPluginPtr<platform::IMFilesVaultSession> session_;
};
