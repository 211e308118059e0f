#pragma once
// One field's row of the data-entry form: its label, its control and, beside the control,
// the fast-load link and the value-source icon, with the status badge below. The widgets
// belong to the form's template; the row keeps non-owning pointers to them.

#include <map>
#include <memory>

class varn_inputform;
class varn_user_field_info;

namespace webui {
class WAnchor;
class WFormWidget;
class WLabel;
class WTemplate;
}  // namespace webui

class varn_inputform_row {
 public:
  // The form's rows by field, in the order the form has always walked them.
  using Table = std::map<varn_user_field_info*, varn_inputform_row>;

  // Builds the row of `field` into the template's slots "Label_<index>" and "Control_<index>"
  // and connects its widgets to the form's handlers.
  static varn_inputform_row Build(varn_inputform& form, webui::WTemplate& layout, varn_user_field_info* field,
                                  int index);

  // Shows or hides label, control, icon and fast-load link; the badge only `with_badge`,
  // since it shows on its own when the value has something to report.
  void SetVisible(bool visible, bool with_badge) const;
  // Selects the text of a line edit, so that typing replaces the value.
  void SelectAll() const;

  webui::WLabel* label = nullptr;
  webui::WFormWidget* control = nullptr;
  webui::WAnchor* fastload_link = nullptr;  // only for fields with the fast-load property
  webui::WLabel* source_icon = nullptr;
  webui::WLabel* status_badge = nullptr;

 private:
  static std::unique_ptr<webui::WFormWidget> BuildControl(const varn_user_field_info& field);
  void BuildLabel(varn_inputform& form, webui::WTemplate& layout, varn_user_field_info* field, int index);
  void BuildControlTable(varn_inputform& form, webui::WTemplate& layout, varn_user_field_info* field, int index);
  void ConnectControl(varn_inputform& form, varn_user_field_info* field) const;
};
