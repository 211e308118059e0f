#pragma once
// The Zaredor-Udu dialog: makes a tag for an index field from a label on the page, or changes
// a tag that the Zaredor-Udu panel lists. It chooses the tag's scope (the document's master
// key, its type, or all documents), whether the field takes a value found near the label by
// a search rule or a constant (with a search of constants that fit, 500 ms after typing), the
// entity the tag is kept to and the user's own values. A field without pattern table is
// offered a new one.

#include <webui/WDialog.h>

#include <memory>
#include <string>

class C_Varnex_Batch;
class qmk_indexview_app;
class varn_item;
class varn_label_pattern;
class varn_user_field_info;

namespace webui {
class WCheckBox;
class WComboBox;
class WKeyEvent;
class WLineEdit;
class WPushButton;
class WScrollArea;
class WTable;
class WTemplate;
class WText;
class WTimer;
}  // namespace webui

// What the dialog works on: the batch and the document and page on screen (the workspace's,
// or given by a caller without workspace).
struct qmk_itag_context {
  qmk_indexview_app* workspace = nullptr;
  C_Varnex_Batch* batch = nullptr;
  varn_item* document = nullptr;
  varn_item* page = nullptr;
};

class qmk_itag_dialog : public webui::WDialog {
 public:
  explicit qmk_itag_dialog(const std::string& title);
  ~qmk_itag_dialog() override;

  // A non-empty `id` changes the tag of that id in `table`; an empty one makes a tag with
  // the label `text`. 1 when it ended accepted (a tag saved).
  int ShowDialog(qmk_indexview_app* workspace, varn_user_field_info* field, const std::string& text,
                 const std::string& table, const std::string& id);
  int ShowDialog(const qmk_itag_context& context, varn_user_field_info* field, const std::string& text,
                 const std::string& table, const std::string& id);

  void handleOk();
  void handle_KeyWentUp(const webui::WKeyEvent& event);
  // The constant-value search (500 ms after the last key in the assign box).
  void search_nowconstvalue();

  qmk_indexview_app* workspace = nullptr;
  varn_user_field_info* field = nullptr;
  std::unique_ptr<varn_label_pattern> pattern;  // the loaded record when changing a tag
  std::string pattern_table;
  std::string edit_table;
  std::string edit_id;
  std::string last_search;
  std::unique_ptr<webui::WTimer> search_timer;

 private:
  bool Loaded() const;
  bool IsSearchMode() const;
  std::string Loc(const std::string& text) const;
  void Tell(const std::string& caption, const std::string& text);
  std::string PageKey() const;
  void BuildScope(webui::WContainerWidget& box);
  void ChooseInitialScope();
  void SetScope(webui::WPushButton* chosen, const std::string& text);
  void BuildValueWidgets(webui::WContainerWidget& box);
  void ChooseInitialValue();
  void BuildEntity(webui::WContainerWidget& box);
  void BuildUserValues(webui::WContainerWidget& box);
  void BuildFooter();
  // The new-tag preparation; false when the dialog must not open.
  bool PrepareNewTag(const std::string& text);
  bool RunNewListDialog();
  void SearchMode();
  void ConstantMode();
  void KindActivated();
  std::string UserParamName(int index) const;
  void SaveChange(const std::string& value);
  void SaveNew(const std::string& value, const std::string& options);
  void AddValueRow(const std::string& text, const std::string& value);
  void ListValues(const std::string& search);
  void LogEvent(const std::string& event, const std::string& description);

  qmk_itag_context context_;
  std::string masterkey_;
  std::string type_id_;
  std::string type_name_;
  webui::WLineEdit* anchor_ = nullptr;
  webui::WComboBox* fuzzy_ = nullptr;
  webui::WCheckBox* alone_ = nullptr;
  webui::WText* scope_text_ = nullptr;
  webui::WPushButton* scope_master_ = nullptr;
  webui::WPushButton* scope_type_ = nullptr;
  webui::WPushButton* scope_global_ = nullptr;
  webui::WPushButton* mode_search_ = nullptr;
  webui::WPushButton* mode_assign_ = nullptr;
  webui::WTemplate* kind_row_ = nullptr;
  webui::WComboBox* kind_ = nullptr;
  webui::WTemplate* regexp_row_ = nullptr;
  webui::WLineEdit* regexp_ = nullptr;
  webui::WLineEdit* assign_ = nullptr;
  webui::WComboBox* entity_ = nullptr;
  webui::WLineEdit* user_values_[3] = {nullptr, nullptr, nullptr};
  webui::WScrollArea* values_area_ = nullptr;
  webui::WTable* values_ = nullptr;
};
