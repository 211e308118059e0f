#pragma once
// What the settings dialogs of output modules and converters share: the horizontal form's
// rows, the source box (the job's converters, without empty names and without the instance
// itself) and the filter box, the masked password field that keeps the stored password while
// it is left empty, finding and writing back an instance's configuration text in the job's
// list by instance name, and the form placed in a scroll area inside the dialog.

#include <core/job/C_Varnex_Job.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IVarn_component;
namespace webui {
class WComboBox;
class WDialog;
class WLineEdit;
class WPushButton;
class WTemplate;
}  // namespace webui

class qmk_output_cfg_form {
 public:
  static constexpr const char* kFilters[] = {"docstatus=any", "docstatus=error", "docstatus=validated"};

  // The configuration text at the first entry named `name` (exact); empty when none.
  static std::string StoredConfiguration(const std::vector<C_Varnex_Job::Module>& modules, const std::string& name);
  // Puts `configuration` at the first entry named `name`; false (nothing changed) when none.
  static bool StoreConfiguration(std::vector<C_Varnex_Job::Module>& modules, const std::string& name,
                                 const std::string& configuration);

  // One "form-group" row: the label slot `Label_<slot>` for the widget `slot`, the widget in
  // `column`; `button` (a slot) adds a one-column button beside it.
  static std::string Row(const std::string& slot, const std::string& column = "col-sm-8",
                         const std::string& button = "");
  // A centred h4 heading row showing the slot.
  static std::string Heading(const std::string& slot);
  // A horizontal form holding the rows.
  static std::string Form(const std::string& rows);

  // The title bar and the footer (with 24-pixel icons) of a dialog, in pixels.
  static constexpr int kDialogChrome = 135;
  // Sizes the dialog and fills its contents: a vertical layout without margins holding a
  // scroll area, a container and the form template, which the caller then binds.
  static webui::WTemplate* PlaceForm(webui::WDialog& dialog, int width, int height, const std::string& rows);
  // The label text of a slot.
  static void BindLabel(webui::WTemplate* form, const std::string& slot, const std::string& caption);
  static webui::WLineEdit* BindEdit(webui::WTemplate* form, const std::string& slot, const std::string& value);
  // A box of these items with `value` chosen when it is one of them.
  static webui::WComboBox* BindChoice(webui::WTemplate* form, const std::string& slot,
                                      const std::vector<std::string>& items, const std::string& value);
  // The job's converter names in order, without empty ones and without `own`.
  static std::vector<std::string> SourceNames(const C_Varnex_Job& job, const std::string& own);
  static webui::WComboBox* BindSource(webui::WTemplate* form, const C_Varnex_Job& job, const std::string& own,
                                      const std::string& value);
  static webui::WComboBox* BindFilter(webui::WTemplate* form, const std::string& value);
  // A "..." button in the slot, as narrow as its column.
  static webui::WPushButton* BindMoreButton(webui::WTemplate* form, const std::string& slot);
  // A footer button with its caption translated and a 24-pixel icon.
  static webui::WPushButton* FooterButton(webui::WDialog& dialog, const char* caption, const char* icon,
                                          const std::string& name);
  // A masked, empty field: the stored password never travels to the browser.
  static webui::WLineEdit* BindPassword(webui::WTemplate* form, const std::string& slot);

  // Sets the parameter only when something was typed.
  static void SetTypedPassword(IVarn_component& component, const std::string& parameter, const webui::WLineEdit* edit);
  // What was typed, else the stored password.
  static std::string TypedOrStoredPassword(IVarn_component& component, const std::string& parameter,
                                           const webui::WLineEdit* edit);

  // Runs a call into a component; on failure the error names the component in a message box
  // and in the log, and false comes back.
  static bool Guarded(const std::string& component, const std::function<void()>& call);
};
