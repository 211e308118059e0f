#pragma once
// The groups of the data-entry form and the template that lays its rows out: XSD groups
// (fold their children, shown or hidden per document type) and web-group headings (fold
// their members; the folded state is kept per master key).

#include "varn_inputform_row.h"

#include <map>
#include <memory>
#include <string>

class C_Varnex_Job;
class varn_inputform;
class varn_user_field_info;

namespace webui {
class WAnchor;
class WCheckBox;
class WContainerWidget;
class WTemplate;
class WWidget;
}  // namespace webui

class varn_inputform_groups {
 public:
  varn_inputform_groups(varn_inputform& form, varn_inputform_row::Table& rows);

  // The form's template: one row per form item, a group taking the whole width.
  static std::unique_ptr<webui::WTemplate> BuildTemplate(const C_Varnex_Job* job);

  void BuildXsdGroup(webui::WTemplate& layout, varn_user_field_info* field, int index);
  void BuildWebGroupHeading(webui::WTemplate& layout, varn_user_field_info* field, int index);

  // The group's box and its document-type check box; null when the field has none.
  webui::WContainerWidget* Box(varn_user_field_info* field) const;
  webui::WCheckBox* Check(varn_user_field_info* field) const;
  bool IsCollapsed(varn_user_field_info* heading);

  // Web groups.
  void ToggleWebGroup(varn_user_field_info* heading, webui::WAnchor* link);
  void ShowWebGroup(varn_user_field_info* heading);
  void RestoreWebGroupStates();

  // XSD groups.
  void ToggleXsdChildren(varn_user_field_info* group);
  void ToggleXsdGroupEnabled(varn_user_field_info* group, webui::WCheckBox* check);
  void SetActiveOfGroupMembers(varn_user_field_info* group);

 private:
  // The key under which the folded states are kept: the document's master key, or one
  // common key when the job has no master key.
  std::string WebGroupKey() const;
  void ShowXsdChild(varn_user_field_info* item);

  varn_inputform& form_;
  varn_inputform_row::Table& rows_;
  std::map<varn_user_field_info*, webui::WContainerWidget*> boxes_;
  std::map<varn_user_field_info*, webui::WWidget*> labels_;
  std::map<varn_user_field_info*, int> xsd_expanded_;
  std::map<varn_user_field_info*, webui::WCheckBox*> xsd_checks_;
  std::map<varn_user_field_info*, webui::WAnchor*> webgroup_links_;
  std::map<varn_user_field_info*, int> webgroup_collapsed_;
};
