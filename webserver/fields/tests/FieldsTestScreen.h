#pragma once
// A test-only screen in the dashboard's slot of the field properties' test server: the
// fixture batch's document, the page on screen (buttons "page_1" to "page_3"), one button
// per capture zone ("open_<field>", and "open_Enlazado_err" from the zone's trigger error
// mark; "open_unchecked" without the type's check-out; "open_regexp" and "open_variables" for
// the regular-expression editor and the variables reference), and texts naming the type file, the document's folder and
// the last result.

#include <webserver/session/qmk_screen.h>

#include <memory>
#include <string>

class C_Varnex_Batch;
class C_Varnex_Shared_Type;
class qmk_app;

namespace webui {
class WText;
}

class FieldsTestScreen : public qmk_screen {
 public:
  FieldsTestScreen();
  ~FieldsTestScreen() override;

  int BuildView(webui::WVBoxLayout* layout, int argument) override;

 private:
  // Checks the type out for the signed-in user and opens the zone's properties through the
  // workspace's hook; on an accepted dialog saves the type and validates the field.
  void OpenZone(const std::string& field, const std::string& action);
  // Gives the check-out back first: the dialog must not open.
  void OpenWithoutCheckOut(const std::string& field);

  qmk_app& app_;
  std::unique_ptr<C_Varnex_Batch> batch_;
  int page_ = 1;
  webui::WText* result_ = nullptr;
  webui::WText* type_file_ = nullptr;
};
