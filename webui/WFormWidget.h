#pragma once
// A widget with a value the browser edits, as Wt's WFormWidget: its value rides with every
// event (data-wv), it may carry a validator, and it reports change, input and focus.

#include "WInteractWidget.h"
#include "WValidator.h"

#include <memory>

namespace webui {

class WLabel;

class WFormWidget : public WInteractWidget {
 public:
  EventSignal<>& changed() { return eventSignal<NoClass>("change", "change"); }
  EventSignal<>& textInput() { return eventSignal<NoClass>("input", "input"); }
  EventSignal<>& focussed() { return eventSignal<NoClass>(focusEvent(), focusEvent()); }
  EventSignal<>& blurred() { return eventSignal<NoClass>(blurEvent(), blurEvent()); }

  void setValidator(const std::shared_ptr<WValidator>& validator) { validator_ = validator; }
  std::shared_ptr<WValidator> validator() const { return validator_; }
  // Checks the current value; an invalid one gets the "is-invalid" class and the message
  // as tool tip, as Wt marks invalid fields.
  ValidationState validate();
  Signal<WValidator::Result>& validated() { return validated_; }

  virtual std::string valueText() const = 0;
  virtual void setValueText(const std::string& text) = 0;
  void setPlaceholderText(const std::string& text);
  const std::string& placeholderText() const { return placeholder_; }
  void setReadOnly(bool readOnly);
  bool isReadOnly() const { return readOnly_; }
  WLabel* label() const { return label_; }

 protected:
  // The attributes every form control carries: data-wv, disabled, readonly, placeholder.
  void addControlAttributes(std::string& out, bool withPlaceholder) const;
  // The browser events of focus and blur on the widget's element; a control inside an outer
  // element reaches that element only with the bubbling "focusin" and "focusout".
  virtual const char* focusEvent() const { return "focus"; }
  virtual const char* blurEvent() const { return "blur"; }

 private:
  friend class WLabel;
  std::shared_ptr<WValidator> validator_;
  Signal<WValidator::Result> validated_;
  std::string placeholder_;
  bool readOnly_ = false;
  WLabel* label_ = nullptr;
};

}  // namespace webui
