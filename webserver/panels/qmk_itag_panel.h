#pragma once
// The Zaredor-Udu panel of the workspace's side column: the tags that apply to the document on
// screen, field by field, in one of three scopes (its master key, its type, or the global
// tags), narrowed by a filter 1000 ms after the last key. Rows delete a tag, switch it on or
// off, open it in the Zaredor-Udu dialog; a plain field's header switches Zaredor-Udu reading
// of the field off for the key; tags ignored on the type can be used there again.

#include <webserver/verify/qmk_side_panel.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

class varn_label_pattern;
class varn_user_field_info;

namespace webui {
class WAnchor;
class WKeyEvent;
class WLineEdit;
class WPushButton;
class WTable;
class WTimer;
class WWidget;
}  // namespace webui

class qmk_itag_panel : public qmk_side_panel {
 public:
  qmk_itag_panel();
  ~qmk_itag_panel() override;

  std::unique_ptr<webui::WContainerWidget> create_view() override;
  // Rebuilds the list for the scope; 0 (list kept, arguments stored) without batch or document.
  int set_current(qmk_indexview_app* owner, const std::string& field, C_Varnex_Batch* batch, varn_item* document,
                  varn_item* page) override;

  void handle_viewmaster();
  void handle_viewdoctype();
  void handle_viewglobal();
  void Handle_SearchBoxEdited(const webui::WKeyEvent& event);
  // The filter timer's timeout.
  void ApplyFilter();

  int view_mode = 0;  // 0 master key, 1 document type, 2 global
  webui::WTable* tag_table = nullptr;
  std::map<int, std::string> row_fields;
  webui::WPushButton* btn_view_master = nullptr;
  webui::WPushButton* btn_view_doctype = nullptr;
  webui::WPushButton* btn_view_global = nullptr;
  std::unique_ptr<webui::WTimer> filter_timer;
  webui::WLineEdit* filter_edit = nullptr;
  std::string filter_text;
  std::string current_field;
  qmk_indexview_app* workspace = nullptr;

 private:
  // What one pattern row was built for.
  struct RowInfo {
    std::string field;
    std::string table;
    std::string id;
    std::string pattern;
    bool key_field = false;
  };
  std::string Loc(const std::string& text) const;
  void Rebuild();
  std::string Header(const std::string& key, const std::string& type_id);
  int BuildKeyField(int row, const varn_user_field_info& field);
  int BuildPlainField(int row, const varn_user_field_info& field, const std::string& key, const std::string& type_id,
                      const std::string& key_label);
  int SectionHeader(int row, const varn_user_field_info& field, int count);
  void ReadingSwitch(int row, const varn_user_field_info& field, const std::string& key, const std::string& key_label);
  void PatternRow(int row, const RowInfo& info, const varn_label_pattern& record, bool shown);
  bool Passes(const varn_label_pattern& record) const;
  int BuildIgnoredKeys(int row, const std::string& type_id);
  void FinalPass();
  void ToggleSection(const std::string& field);
  void DeleteTag(const RowInfo& info);
  void SwitchTag(webui::WAnchor* link, const RowInfo& info);
  void EditTag(webui::WAnchor* link, const RowInfo& info);
  void ToggleReading(webui::WAnchor* link, const std::string& key, const std::string& entry,
                     const std::string& active_tip, const std::string& inactive_tip);
  void ReenableKey(int row, const std::string& guid, const std::string& type_id);
  void LogActivity(const std::string& activity, const RowInfo& info);

  std::mutex lock_;
};
