#pragma once
// The database-link form of the verification workspace's side column: for the document on
// screen, the record of a database link's outside table that the document's key values
// select, one row per column (the name cut to 12 characters, an editor); "Modificar" and
// "Borrar" change or delete it, and without a record a link adds one built from the
// document. Text selected on the page goes into the focused editor, in bold.

#include "qmv_xdblink.h"
#include "qmv_xdbpanel_host.h"

#include <webserver/verify/qmk_dblinks_panel.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class OutsideDbError;
class varn_client;

namespace webui {
class WFormWidget;
class WPushButton;
class WTable;
}  // namespace webui

class qmv_xdblinksform : public qmk_dblinks_panel {
 public:
  qmv_xdblinksform();
  ~qmv_xdblinksform() override;

  std::unique_ptr<webui::WContainerWidget> create_view() override;
  void set_viewer(qmk_imagew_canvas* new_canvas) override { canvas = new_canvas; }
  int set_current(const std::string& link, webui::WWidget* view, C_Varnex_Batch* batch, varn_item* document,
                  varn_item* page) override;
  void handle_text_selected(const std::string& text) override;
  void Activation() override {}

  // The record operations: the clicks of "Modificar", "Borrar" and the add link.
  void handle_update();
  void handle_delete();
  void AddNew(const std::string& link, webui::WWidget* view, C_Varnex_Batch* batch, varn_item* document,
              varn_item* page, const std::string& key_text);
  void UpdateCurrent(varn_item* document, C_Varnex_Batch* batch, const std::string& link);
  void DeleteRecord(varn_item* document, varn_item* page, const std::string& link, webui::WWidget* view,
                    C_Varnex_Batch* batch);
  // Resets the document's lookups and validates it again.
  void CheckLookups(C_Varnex_Batch* batch, varn_item* document);

 private:
  // One shown column: its full name and its editor.
  struct Row {
    std::string column;
    webui::WFormWidget* editor = nullptr;
  };
  // An opened link of an operation: the link and its connection.
  struct OpenedLink {
    qmv_xdblink link;
    std::unique_ptr<OutsideDb> db;
  };
  // The first link named `link` from `from` on that has a connection, a table and fields
  // passing `wanted`, opened; nullopt when none (or its connection fails).
  std::optional<OpenedLink> OpenLink(C_Varnex_Batch* batch, const std::string& link, size_t from,
                                     bool (*wanted)(const std::string&));

  // The lookup's steps.
  void ShowRecord(const std::vector<std::string>& names, const std::vector<std::string>& values,
                  const qmv_xdblink& link, const CdbLookupConfig& config);
  void AddRow(int r, const std::string& column, const std::string& value, const qmv_xdblink& link,
              const CdbLinkFieldConf& settings);
  void ShowNoRecord(const std::string& error_text, const std::string& key_text, int allow_add, int first_row);
  // The database error in cell (0, 0) of the cleared table.
  void ShowDatabaseError(const OutsideDbError& error);
  void ShowButtons(bool shown, int allow_update, int allow_delete);
  std::string Loc(const std::string& text) const;

  std::string link_name;
  webui::WWidget* view_widget = nullptr;
  varn_item* doc_item = nullptr;
  varn_item* page_item = nullptr;
  qmk_imagew_canvas* canvas = nullptr;
  webui::WPushButton* modify_button = nullptr;
  webui::WPushButton* delete_button = nullptr;
  webui::WTable* table = nullptr;
  int focused_row = -1;
  std::mutex lock;
  qmv_xdbpanel_host panel;
  std::vector<Row> rows_;
};

// Registers the form as the workspace's database-link panel.
void RegisterDbLinksForm();
