/*
 * Builds the settings forms of job components and carries their values between widgets, component
 * and job. Row and Heading produce template markup with named slots, PlaceForm puts that markup
 * into a scrolling dialog, and the Bind functions fill the slots, so the names used in both places
 * must agree. Configuration texts are found in the job by module name. An empty password field
 * means that the stored password still applies.
 */
#include "qmk_output_cfg_form.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/log/CNFLogAv.h>
#include <core/output/OutputComponents.h>

#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTemplate.h>
#include <webui/WVBoxLayout.h>

#include <algorithm>

std::string qmk_output_cfg_form::StoredConfiguration(const std::vector<C_Varnex_Job::Module>& modules,
                                                     const std::string& name) {
  auto found = std::find_if(modules.begin(), modules.end(), [&](const auto& m) { return m.name == name; });
  // An unknown name gives the same empty text as a module stored without a configuration; callers
  // cannot tell the two apart.
  return found == modules.end() ? "" : found->config;
}

// Replaces the text of the first module with that name and never adds one. False means that the
// name was not found and the list is unchanged.
bool qmk_output_cfg_form::StoreConfiguration(std::vector<C_Varnex_Job::Module>& modules, const std::string& name,
                                             const std::string& configuration) {
  auto found = std::find_if(modules.begin(), modules.end(), [&](const auto& m) { return m.name == name; });
  if (found == modules.end()) return false;
  found->config = configuration;
  return true;
}

// For slot "host" the markup holds ${Label_host} for BindLabel, ${host} for the widget and
// ${id:host}, which ties the label to that widget. An empty button name leaves out the extra
// column.
std::string qmk_output_cfg_form::Row(const std::string& slot, const std::string& column, const std::string& button) {
  std::string row =
      "<div class=\"form-group form-group-sm row mb-1\"><label class=\"col-sm-4 control-label "
      "col-form-label col-form-label-sm\" for=\"${id:" +
      slot + "}\">${Label_" + slot + "}</label><div class=\"" + column + "\">${" + slot + "}</div>";
  if (!button.empty()) row += "<div class=\"col-sm-1\">${" + button + "}</div>";
  return row + "</div>";
}

std::string qmk_output_cfg_form::Heading(const std::string& slot) {
  return "<div class=\"form-group form-group-sm row mb-1\"><div class=\"col-sm-12\"><h4 class=\"text-center\">${" +
         slot + "}</h4></div></div>";
}

std::string qmk_output_cfg_form::Form(const std::string& rows) {
  return "<div class=\"form-horizontal container-fluid\">" + rows + "</div>";
}

webui::WTemplate* qmk_output_cfg_form::PlaceForm(webui::WDialog& dialog, int width, int height,
                                                 const std::string& rows) {
  dialog.resize(webui::WLength(width), webui::WLength(height));
  // The contents take what the title bar and the footer leave, so the form scrolls inside.
  dialog.contents()->setHeight(webui::WLength(height - kDialogChrome));
  auto layout = std::make_unique<webui::WVBoxLayout>();
  layout->setContentsMargins(0, 0, 0, 0);
  auto scroll = std::make_unique<webui::WScrollArea>();
  scroll->setMargin(webui::WLength(0));
  auto box = std::make_unique<webui::WContainerWidget>();
  box->setMargin(webui::WLength(0));
  // The raw pointer stays valid after box is moved below, because the move hands over ownership
  // and leaves the widget where it is in memory.
  webui::WTemplate* form = box->addNew<webui::WTemplate>(Form(rows));
  // Row's ${id:...} placeholders depend on this function being registered under the name "id".
  form->addFunction("id", &webui::WTemplate::Functions::id);
  scroll->setWidget(std::move(box));
  layout->addWidget(std::move(scroll), 1);
  dialog.contents()->setLayout(std::move(layout));
  return form;
}

void qmk_output_cfg_form::BindLabel(webui::WTemplate* form, const std::string& slot, const std::string& caption) {
  form->bindString("Label_" + slot, caption, webui::TextFormat::Plain);
}

webui::WLineEdit* qmk_output_cfg_form::BindEdit(webui::WTemplate* form, const std::string& slot,
                                                const std::string& value) {
  auto* edit = form->bindNew<webui::WLineEdit>(slot, value);
  edit->setObjectName(slot);
  return edit;
}

webui::WComboBox* qmk_output_cfg_form::BindChoice(webui::WTemplate* form, const std::string& slot,
                                                  const std::vector<std::string>& items, const std::string& value) {
  auto* box = form->bindNew<webui::WComboBox>(slot);
  box->setObjectName(slot);
  for (const std::string& item : items) box->addItem(item);
  // A value that is not among the items is not added; the box then keeps the selection it had
  // after filling.
  if (const int at = box->findText(value); at >= 0) box->setCurrentIndex(at);
  return box;
}

// Lists the converters in job order, without unnamed ones and without the component's own name, so
// that it is not offered as its own source. With converters "A", "" and "B" and own name "B", the
// result is just "A".
std::vector<std::string> qmk_output_cfg_form::SourceNames(const C_Varnex_Job& job, const std::string& own) {
  std::vector<std::string> names;
  for (const C_Varnex_Job::Module& converter : job.converters)
    if (!converter.name.empty() && converter.name != own) names.push_back(converter.name);
  return names;
}

webui::WComboBox* qmk_output_cfg_form::BindSource(webui::WTemplate* form, const C_Varnex_Job& job,
                                                  const std::string& own, const std::string& value) {
  return BindChoice(form, "source", SourceNames(job, own), value);
}

webui::WComboBox* qmk_output_cfg_form::BindFilter(webui::WTemplate* form, const std::string& value) {
  return BindChoice(form, "source_filters", {std::begin(kFilters), std::end(kFilters)}, value);
}

webui::WPushButton* qmk_output_cfg_form::BindMoreButton(webui::WTemplate* form, const std::string& slot) {
  auto* more = form->bindNew<webui::WPushButton>(slot, "...");
  more->setObjectName(slot);
  more->addStyleClass("btn-sm");
  more->setAttributeValue("style", "width:100%;padding-left:0;padding-right:0");
  return more;
}

webui::WPushButton* qmk_output_cfg_form::FooterButton(webui::WDialog& dialog, const char* caption, const char* icon,
                                                      const std::string& name) {
  auto* button = dialog.footer()->addNew<webui::WPushButton>(qmk_loc(*qmk_app::instance(), caption));
  button->setIcon(icon);
  button->setObjectName(name);
  return button;
}

// Takes no value, unlike BindEdit, so the stored password is not placed in the widget. The two
// functions below depend on this when they read an empty field as "not changed".
webui::WLineEdit* qmk_output_cfg_form::BindPassword(webui::WTemplate* form, const std::string& slot) {
  webui::WLineEdit* edit = BindEdit(form, slot, "");
  edit->setEchoMode(webui::EchoMode::Password);
  edit->setAutoComplete(false);
  return edit;
}

void qmk_output_cfg_form::SetTypedPassword(IVarn_component& component, const std::string& parameter,
                                           const webui::WLineEdit* edit) {
  // Skipping the call for an empty field matters: setting the empty text would overwrite the
  // password the component holds.
  if (!edit->text().empty()) component.SetParameter(parameter, edit->text());
}

// Gives the password in effect without setting anything on the component, so a typed one can be
// used before the form is accepted.
std::string qmk_output_cfg_form::TypedOrStoredPassword(IVarn_component& component, const std::string& parameter,
                                                       const webui::WLineEdit* edit) {
  return edit->text().empty() ? component.GetParameter(parameter) : edit->text();
}

// Turns a std::exception into a log entry, a message box and false; anything else thrown passes
// through. Steps that call completed before the throw are not undone, so callers should store
// results only after true.
bool qmk_output_cfg_form::Guarded(const std::string& component, const std::function<void()>& call) {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    const std::string text = "The module " + component + " failed: " + e.what();
    CNFLogAv("varn_qmv.exe", "qmk_output_cfg_form").syslog(__FILE__, __LINE__, CNFLogAv::kError, text);
    webui::WMessageBox::show(qmk_loc(*qmk_app::instance(), "Atención"), text, webui::StandardButton::Ok);
    return false;
  }
}
