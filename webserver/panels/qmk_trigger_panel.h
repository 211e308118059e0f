#pragma once
// The trigger tree of the workspace's side column (admins and editors): the trigger-engine
// version, the triggers of the document's type, of the job's current page type and the job's
// global ones, each marked by whether a page of the document found it; a click on a trigger
// opens its properties through the workspace.

#include <webserver/verify/qmk_side_panel.h>

#include <memory>
#include <mutex>
#include <string>

class C_Varnex_Shared_OCR_Trigger;

namespace webui {
class WStandardItem;
class WStandardItemModel;
class WTreeView;
}  // namespace webui

class qmk_trigger_panel : public qmk_side_panel {
 public:
  qmk_trigger_panel();
  ~qmk_trigger_panel() override;

  std::unique_ptr<webui::WContainerWidget> create_view() override;
  // Stores what the workspace shows and fills the tree; 0 (the tree kept) without batch or
  // document.
  int set_current(qmk_indexview_app* owner, const std::string& field, C_Varnex_Batch* batch, varn_item* document,
                  varn_item* page) override;
  void SetDocumentType(C_Varnex_Shared_Type* type, varn_item* document) override;
  // Rebuilds the tree; always 1.
  int PopulateItem() override;
  // Appends a trigger row (name, icon "qmv/icons_o/16x16/<icon>") under `parent`, with the id
  // in its second column.
  void AddItem(webui::WStandardItem* parent, const std::string& name, const std::string& id, const std::string& icon);
  void handle_trigger_tree_dblClicked();

  // Whether a page of the document has "trigger_stat_<name>" "1".
  static bool FoundOnPages(varn_item* document, const std::string& name);

  std::string fieldName;
  qmk_indexview_app* owner = nullptr;
  C_Varnex_Shared_Type* documentType = nullptr;
  webui::WContainerWidget* container = nullptr;
  std::shared_ptr<webui::WStandardItemModel> model;
  webui::WTreeView* tree = nullptr;

 private:
  void AddDocumentTypeGroup();
  void AddPageTypeGroup();
  void AddGlobalGroup();
  // A group row of the top level, appended to the model.
  webui::WStandardItem* AppendGroup(const std::string& text, const std::string& icon);

  std::mutex mutex_;
  bool clickConnected_ = false;
};
