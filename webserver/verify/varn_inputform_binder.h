#pragma once
// Binds the data-entry form to its document, both ways: shows the stored values with their
// validation marks, source icons, locks and group visibility, and reads an edited control
// back into the value to store and the value to compare.

#include "varn_inputform_row.h"

#include <string>

class varn_inputform;
class varn_inputform_groups;
class varn_user_field_info;

class varn_inputform_binder {
 public:
  varn_inputform_binder(varn_inputform& form, varn_inputform_row::Table& rows, varn_inputform_groups& groups);

  // Sends a document with validation errors back to manual indexing when the job asks so.
  void ApplyDocumentStateRule();
  // Binds every form item of the job to the document, whose status is `doc_status`.
  void BindFields(const std::string& doc_status);
  // The loaded document type's zones and triggers as the page has them.
  void BindDocTypeTriggers();

  // The label of the master key with the number of document types it allows.
  void ShowDocTypeOptions(varn_user_field_info* field);
  // Whether the user's rights and the master-key state let the field's group show.
  bool GroupAllowed(varn_user_field_info* field);
  // True while the document's master key is missing or matches more than one type.
  bool MasterKeyUndecided();

  // Reads the control: `to_store` is kept in the document, `compared` tells a change.
  void ReadControlValue(varn_user_field_info* field, std::string& to_store, std::string& compared);
  // Shows the document's stored value in the field's control.
  void ShowStoredValue(varn_user_field_info* field);
  // An amount typed as an expression: keeps the expression and shows its result.
  void ApplyExpressionRule(varn_user_field_info* field);

 private:
  void BindXsdGroup(varn_user_field_info* field);
  void BindField(varn_user_field_info* field, const std::string& doc_status);
  void BindValue(varn_user_field_info* field, const varn_inputform_row& row, const std::string& value);
  void BindValidity(const varn_inputform_row& row, bool valid, const std::string& bare_message);
  void BindFastLoad(varn_user_field_info* field, const varn_inputform_row& row);
  void BindBadge(varn_user_field_info* field, const varn_inputform_row& row, bool valid, const std::string& message,
                 bool visible);
  void BindSourceIcon(varn_user_field_info* field, const varn_inputform_row& row);
  void BindLock(varn_user_field_info* field, const varn_inputform_row& row, const std::string& doc_status);
  void BindMaskConfirmation(varn_user_field_info* field, const varn_inputform_row& row);
  // The user's decimal mark for numbers ("." or ","); empty for the number locale's.
  std::string UserSeparator() const;

  varn_inputform& form_;
  varn_inputform_row::Table& rows_;
  varn_inputform_groups& groups_;
};
