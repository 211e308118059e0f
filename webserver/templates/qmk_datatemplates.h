#pragma once
// The data templates screen ("/DataTemplates"), administrators only: the templates on the
// left, the schema tree of the selected one in the middle with its instance toolbar, and the
// form of the selected node's facts and instance properties on the right. The screen owns
// the current template; the tree refers to it and is told in the same handler whenever the
// screen replaces or deletes it. Every handler first checks that the signed-in user is still
// an active administrator.

#include <webserver/session/qmk_screen.h>

#include <webui/WObject.h>

#include <memory>
#include <string>
#include <vector>

namespace webui {
class WComboBox;
class WContainerWidget;
class WLineEdit;
class WPushButton;
class WStandardItem;
class WTextArea;
class WToolBar;
class WVBoxLayout;
}  // namespace webui

class qmk_datatemplate;
class varn_data_templates_tree;
class varn_qmk_datatemplate_tree;

// One stored code and the text its list shows for it.
struct qmk_datatemplate_choice {
  const char* code;
  const char* text;
};

class qmk_datatemplates : public qmk_screen, public webui::WObject {
 public:
  // `program_folder` holds the schemas ("qmv/xsd_templates"); the program's own folder by default.
  explicit qmk_datatemplates(std::string program_folder = "");
  ~qmk_datatemplates() override;

  // Builds the screen into the dispatcher's layout; always nonzero.
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }

  void handle_template_selection_changed(const std::string& id);
  void handle_template_tree_selection_changed();
  void handle_template_tree_add_instance();
  void handle_template_tree_delete_instance();
  void handle_create_template();
  void handle_delete_template();
  std::unique_ptr<webui::WContainerWidget> CreateItemForm();
  void handle_enumeration_changed();
  void handle_visibility_onchanged();
  void handle_calcvalue_wizard();
  void handle_apply_changes();

 private:
  // A choice list of the form with the codes it shows; a stored code that is none of them is
  // offered as one more choice while its instance is shown.
  struct ChoiceList {
    webui::WComboBox* box = nullptr;
    const std::vector<qmk_datatemplate_choice>* choices = nullptr;
    bool translated = true;
    std::string extra_code;
    std::string extra_text;
  };

  std::unique_ptr<webui::WToolBar> TemplatesToolBar();
  std::unique_ptr<webui::WToolBar> InstancesToolBar();
  void DropTemplate();
  // The schema tree's selected node, or null.
  webui::WStandardItem* SelectedNode() const;
  void ResetForm();
  void FillForm();
  void FillInstance(const std::string& instance);
  static void BindList(ChoiceList& list, webui::WComboBox* box, const std::vector<qmk_datatemplate_choice>* choices,
                       bool translated = true);
  void ResetChoices(ChoiceList& list);
  void ShowCode(ChoiceList& list, const std::string& code);
  std::string CodeOf(const ChoiceList& list) const;
  std::string ChoiceText(const ChoiceList& list, const qmk_datatemplate_choice& choice) const;
  std::string Param(const std::string& key, const std::string& instance, const std::string& default_value);

  std::string program_folder_;
  std::unique_ptr<qmk_datatemplate> current_;
  std::unique_ptr<varn_data_templates_tree> templates_;
  std::unique_ptr<varn_qmk_datatemplate_tree> tree_;

  // The item form.
  webui::WLineEdit* name_ = nullptr;
  webui::WLineEdit* basetype_ = nullptr;
  webui::WLineEdit* instance_ = nullptr;
  webui::WTextArea* documentation_ = nullptr;
  webui::WComboBox* enumeration_ = nullptr;
  webui::WLineEdit* displayName_ = nullptr;
  ChoiceList itemlevel_;
  ChoiceList itemoverride_;
  webui::WLineEdit* defaultvalue_ = nullptr;
  webui::WLineEdit* calcvalue_ = nullptr;
  webui::WPushButton* calcvalue_bt_ = nullptr;
  webui::WLineEdit* summatoryvalue_ = nullptr;
  ChoiceList userinput_;
  ChoiceList visibility_;
  webui::WLineEdit* visibility_when_ = nullptr;
  ChoiceList mandatory_;
  webui::WPushButton* applychanges_ = nullptr;
};
