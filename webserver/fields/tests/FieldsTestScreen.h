#pragma once
// A test-only screen in the dashboard's slot of the field properties' test server: the
// fixture batch's document, the page on screen (buttons "page_1" to "page_3"), one button
// per capture zone ("open_<field>", and "open_Enlazado_err" from the zone's trigger error
// mark; "open_unchecked" without the type's check-out; "open_regexp" and "open_variables" for
// the regular-expression editor and the variables reference), and texts naming the type file, the document's folder and
// the last result. Below them the database-link form on the links fixture's batch:
// "xdb_show_<link>_<n>" shows the link's record for document n (1 to 4) and
// "xdb_words_<word>" hands the word to the form as text selected on the page.

#include <webserver/session/qmk_screen.h>

#include <memory>
#include <string>

class C_Varnex_Batch;
class C_Varnex_Shared_Type;
class qmk_app;
class qmv_xdblinksform;

namespace webui {
class WText;
class WWidget;
}  // namespace webui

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
  // The database-link form and its controls.
  void BuildLinksForm(webui::WVBoxLayout* layout);
  void ShowLink();

  qmk_app& app_;
  std::unique_ptr<C_Varnex_Batch> batch_;
  int page_ = 1;
  webui::WText* result_ = nullptr;
  webui::WText* type_file_ = nullptr;
  std::unique_ptr<C_Varnex_Batch> links_batch_;
  std::unique_ptr<qmv_xdblinksform> links_form_;
  webui::WWidget* links_view_ = nullptr;
  std::string link_ = "Proveedores";
  int link_document_ = 0;
};
