#include "FormTestApp.h"

#include "TestNamed.h"

#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>

#include <cctype>

namespace webui {

FormTestApp::FormTestApp(const WEnvironment& environment) : WApplication(environment) {
  setTitle("form");
  form_ = named(root()->addNew<WContainerWidget>(), "form");
  for (const char* name : {"ref", "date", "note"}) addField(name);
  code_ = addField("code");
  auto* button = named(root()->addNew<WPushButton>("validate"), "validate");
  button->clicked().connect([this] { validate(); });
  stored_ = named(root()->addNew<WText>("", TextFormat::Plain), "stored");
  count_ = named(root()->addNew<WText>("validations: 0", TextFormat::Plain), "validations");
  fields_.front()->setFocus();
}

std::unique_ptr<WApplication> FormTestApp::create(const WEnvironment& environment) {
  return std::make_unique<FormTestApp>(environment);
}

WLineEdit* FormTestApp::addField(const std::string& name) {
  auto* field = named(form_->addNew<WLineEdit>(), name);
  field->keyWentUp().connect([this](const WKeyEvent& event) { fieldKeyUp(event); });
  field->keyWentDown().connect([this, field](const WKeyEvent& event) { fieldKeyDown(field, event); });
  fields_.push_back(field);
  return field;
}

// Every release draws the whole form again and writes the code field back in capitals;
// Enter validates.
void FormTestApp::fieldKeyUp(const WKeyEvent& event) {
  if (event.key() == Key::Enter) return validate();
  std::string upper = code_->text();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper != code_->text()) code_->setText(upper);
  redrawForm();
}

// Tab moves the focus on the server too, to the field after the one it was pressed in.
void FormTestApp::fieldKeyDown(WLineEdit* field, const WKeyEvent& event) {
  if (event.key() != Key::Tab || event.modifiers().test(KeyboardModifier::Shift)) return;
  for (std::size_t i = 0; i + 1 < fields_.size(); ++i)
    if (fields_[i] == field) return fields_[i + 1]->setFocus();
}

void FormTestApp::redrawForm() {
  form_->setAttributeValue("data-redraws", std::to_string(++redraws_));
  for (WLineEdit* field : fields_) field->setStyleClass(field->text().empty() ? "form-control empty" : "form-control");
}

// Stores what the fields hold and starts the next, empty record in the first field.
void FormTestApp::validate() {
  std::string record;
  for (WLineEdit* field : fields_) record += (record.empty() ? "" : "|") + field->text();
  stored_->setText(record);
  count_->setText("validations: " + std::to_string(++validations_));
  for (WLineEdit* field : fields_) field->setText("");
  fields_.front()->setFocus();
}

}  // namespace webui
