#pragma once
// The description of one index field of a job: its name, display name, type code and its
// capture and form properties, kept as named texts as the job configuration stores them.

#include <map>
#include <string>
#include <utility>
#include <vector>

class varn_user_field_info {
 public:
  // Type codes of GetFieldType.
  enum {
    type_text = 0,
    type_date = 2,
    type_amount = 5,
    type_integer = 6,
    type_number = 7,
    type_list = 8,
    type_masterkey = 15,
    type_checkbox = 16
  };

  varn_user_field_info() = default;
  varn_user_field_info(std::string name, int type) : name(std::move(name)), type(type) {}

  const std::string& GetName() const { return name; }
  // The display name, else the name.
  std::string GetDisplayName() const { return display_name.empty() ? name : display_name; }
  int GetFieldType() const { return type; }
  std::string GetObjGuid() const { return get_property("guid"); }

  // Form items are the fields shown in the data-entry form (property "form_item", default "1").
  int is_form_item() const { return get_property("form_item", "1") == "1"; }
  int is_editable() const { return get_property("editable", "1") == "1"; }
  int is_active() const { return get_property("active", "1") == "1"; }
  int is_required() const { return get_property("required", "0") == "1"; }
  // The list of a list field: "list_name", else the settings "//varn_lst_fld/listname".
  std::string GetListName() const;
  // How many values of its list a list field offers at most: the settings'
  // "//varn_lst_fld/max_values_filter", 100 when empty, absent or not valid XML.
  int GetListMaxValues() const;
  // Suggestions show the alias first ("list_alias_first" "1").
  bool IsAliasFirst() const { return get_property("list_alias_first") == "1"; }
  std::string GetCheckedText() const { return get_property("checked_text", "1"); }
  std::string GetUncheckedText() const { return get_property("unchecked_text", "0"); }
  // "everybody" (default) or "administrators".
  std::string GetVisibleTo() const { return get_property("visible_to", "everybody"); }
  std::string GetValidationSource() const { return get_property("validation_source"); }
  // Fields that come from the job's data template ("xsd_item" "1"), and of those the groups
  // of the template ("xsd_group" "1").
  bool is_xsd_item() const { return get_property("xsd_item") == "1"; }
  bool is_xsd_group() const { return is_xsd_item() && get_property("xsd_group") == "1"; }
  // The field's own default value ("default_value").
  std::string GetDefaultValue() const { return get_property("default_value"); }
  // The data template's values of a template field: its input key ("userinput": "xgrid1" to
  // "xgrid4" bind it to a capture table), its XSD base type ("xsd_basetype", such as
  // "xs:double") and its visibility ("visibility", "false" hides it); its default value is
  // GetDefaultValue. A group of the template is IsTemplateGroup.
  std::string GetTemplateInput() const { return get_property("userinput"); }
  std::string GetXsdBaseType() const { return get_property("xsd_basetype"); }
  std::string GetTemplateVisibility() const { return get_property("visibility"); }
  bool IsTemplateGroup() const { return get_property("xsd_group") == "1"; }

  std::string get_property(const std::string& key, const std::string& default_value = "") const;
  void set_property(const std::string& key, const std::string& value) { properties[key] = value; }

  std::string name;
  std::string display_name;
  std::string description;
  int type = type_text;
  // Capture and form properties: "capture_mode", "validation_regexp", "date_format",
  // "webgroup", "webgroup_heading", "xsd_path", "script_valuechanged", … (docs/core.md).
  std::map<std::string, std::string> properties;
  // The field's (role, column) pair for each database link of the job, by the link's index;
  // a field with fewer pairs takes no part in the later links.
  std::vector<std::pair<std::string, std::string>> dblink_roles;
};

// The name of a field type code ("Alfanumérico" for text and any code without a name of its
// own), as a text for translation.
std::string GetFieldTypeName(int type);
