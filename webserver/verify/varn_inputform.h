#pragma once
// The data-entry form of the workspace: one row per index field of the job (label, control,
// value-source icon, status badge), group headings, and the editing, validation and script
// hooks that keep the bound document's values. The workspace owns it and places its root;
// rows, groups, binding and script requests are parts of their own that this class drives.

#include "varn_inputform_row.h"

#include <webui/Signal.h>
#include <webui/WKeyEvent.h>
#include <webui/WObject.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class C_Varnex_Batch;
class C_Varnex_Job;
class C_Varnex_Shared_Type;
class qmk_app;
class varn_inputform_binder;
class varn_inputform_groups;
class varn_inputform_scripts;
class varn_item;
class varn_user_field_info;

namespace webui {
class WAnchor;
class WCheckBox;
class WContainerWidget;
class WTemplate;
}  // namespace webui

class varn_inputform : public webui::WObject {
 public:
  explicit varn_inputform(C_Varnex_Batch* batch);
  ~varn_inputform() override;

  // Builds the widgets for the job's fields; mode 0 data entry, 1 document-type configuration.
  webui::WContainerWidget* CreateView(int mode, int simple_view);

  // Page binding and script hooks.
  int SetPage(varn_item* page, int log, int keep);
  int ExecuteVBScript(const std::string& source, int refresh, const std::string& event);
  int CheckAfterVBScriptActionsBeforeSetPage();
  int CheckAfterVBScriptActionsAfterSetPage();
  void UpdateDocFieldStatus();

  // Editing.
  void handle_KeyWentUp(webui::WKeyEvent event);
  void handle_KeyWentDown(webui::WKeyEvent event);
  void fld_update_function();
  void input_field_focussed(const std::string& name);
  void input_Edit_Changed(varn_user_field_info* field, int force);
  void input_field_blurred(const std::string& name);
  void input_field_with_list_blurred(const std::string& name);
  void input_Edit_Changed_InEdit();

  // Field operations, groups and rights.
  bool focus_field(const std::string& name);
  bool enable_field(const std::string& name, int flag);
  bool show_field(const std::string& name, int flag);
  void handle_OnOCRZoneSelect(const std::string& data_field);
  void FocusNextField(int follow_errors);
  int IsFieldVisible(varn_user_field_info* field, int skip_group);
  void CheckCurrentDocTypeOptions(varn_user_field_info* field);
  void handle_FieldLabelClicked(varn_user_field_info* field);
  void handle_FastLoadClicked(varn_user_field_info* field);
  void handle_SourceIconClicked(varn_user_field_info* field);
  void handle_WebGroupClicked(varn_user_field_info* heading, webui::WAnchor* link);
  void ShowWebGroup(varn_user_field_info* heading);
  void toggle_xsd_field_childs_visible(varn_user_field_info* group);
  void toggle_xsd_group_enabled(varn_user_field_info* group, webui::WCheckBox* check);

  webui::Signal<webui::WKeyEvent> keyAccel;
  webui::Signal<varn_user_field_info*> focusField;
  webui::Signal<std::string, int> editTextChanged;
  webui::Signal<varn_item*> updatedDocument;
  webui::Signal<> dataChanged;
  webui::Signal<> masterKeyChanged;
  webui::Signal<> masterKeyLabelClicked;
  webui::Signal<> zoomAll;

  std::mutex edit_lock;
  varn_user_field_info* current_field = nullptr;
  varn_item* document = nullptr;
  varn_item* page = nullptr;
  varn_item* shown_document = nullptr;
  C_Varnex_Batch* batch = nullptr;
  C_Varnex_Shared_Type* doctype = nullptr;
  webui::WContainerWidget* root = nullptr;
  int simple_view = 0;
  int mode = 0;
  int updating = 0;
  std::string current_field_name;

  // Field properties this form keeps in the job's field descriptions.
  static constexpr const char* kWebGroupHeading = "webgroup_heading";
  static constexpr const char* kWebGroupCollapsible = "webgroup_collapsible";
  static constexpr const char* kWebGroup = "webgroup";
  static constexpr const char* kFastLoad = "fastload";
  static constexpr const char* kScriptValueChanged = "script_valuechanged";
  static constexpr const char* kScriptFocus = "script_focus";
  static constexpr const char* kScriptEndEdit = "script_endedit";
  static constexpr const char* kXsdItem = "xsd_item";
  static constexpr const char* kXsdGroup = "xsd_group";
  static constexpr const char* kXsdPath = "xsd_path";
  static constexpr const char* kXsdParentPath = "xsd_parent_path";
  static constexpr const char* kXsdVisibility = "xsd_visibility";
  static constexpr const char* kXsdCondition = "xsd_condition";
  static constexpr const char* kXsdEnumTexts = "xsd_enum_texts";
  static constexpr const char* kXsdEnumValues = "xsd_enum_values";
  static constexpr const char* kDecimals = "decimals";

  // What the form's parts share: the batch's job, the session and its translation.
  C_Varnex_Job* Job() const;
  qmk_app& App() const;
  std::string Loc(const std::string& text) const;

 private:
  varn_user_field_info* FieldByName(const std::string& name) const;
  // Builds a group row or a field row of the template.
  void BuildItem(webui::WTemplate& layout, varn_user_field_info* field, int index);
  void ApplyFocusAfterBinding(bool new_document);
  bool ConfirmNewMasterKey(varn_user_field_info* field, const std::string& compared, const std::string& old_value);
  void StoreEditedValue(varn_user_field_info* field, const std::string& to_store, const std::string& old_value);
  void RenameLoadedType(const std::string& new_value);
  void MarkUserEdited(const std::string& name);
  bool IsFocusCandidate(varn_user_field_info* field, int follow_errors, bool skip_current) const;
  void TakeFocus(varn_user_field_info* field);

  // The value suggestions of the list fields, one per field with a line edit.
  void CreateSuggestionPopups();
  // The field's value and alias pairs of the session are forgotten when it loses the focus.
  void ForgetCachedPairs(const std::string& name);

  // Declared before the parts, which keep a reference to it.
  varn_inputform_row::Table rows_;
  std::vector<std::unique_ptr<webui::WObject>> popups_;
  std::unique_ptr<varn_inputform_groups> groups_;
  std::unique_ptr<varn_inputform_binder> binder_;
  std::unique_ptr<varn_inputform_scripts> scripts_;
};
