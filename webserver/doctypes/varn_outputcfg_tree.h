#pragma once
// The output chain of one loaded batch as a tree: the root "Documentos en el Lote <batch>"
// (the converter "ScannedImageFormat"), each converter below the converter that feeds it and
// each output module below its source, with the module's icon and a box showing whether the
// job has it active. An output module whose source is no converter of the batch, and a
// second object of an instance name, are left out. Each item carries its node record in
// role 33 and its kind (1 converter, 2 output module) in role 32.

#include <map>
#include <memory>
#include <string>

class C_Varnex_Batch;
namespace webui {
class WMemoryResource;
class WModelIndex;
class WStandardItem;
class WStandardItemModel;
class WTreeView;
}  // namespace webui

// The node record of one converter or output module of the tree.
class CPanelBM {
 public:
  virtual ~CPanelBM();
  int converter = 0;
  int output = 0;
  std::string name;  // the instance name
  std::unique_ptr<webui::WMemoryResource> icon;
  int order = 0;
  int spare = 0;
  webui::WStandardItem* item = nullptr;  // null when the record got no item
};

class varn_outputcfg_tree {
 public:
  static constexpr int kKindRole = 32;
  static constexpr int kRecordRole = 33;
  enum { kConverterNode = 1, kOutputNode = 2 };

  varn_outputcfg_tree();
  ~varn_outputcfg_tree();

  // The view (kept by the tree, owned by whoever adds it): single selection, 700 px high,
  // rows 50 px, no header.
  std::unique_ptr<webui::WTreeView> CreateView();
  // Fills the tree from the batch's chain objects; false (and an empty tree) without a batch.
  bool Populate(C_Varnex_Batch* batch);
  // The converter record of that name; null when there is none.
  CPanelBM* findParent(const std::string& name, int converter) const;
  // The node record of an item; null for none.
  static CPanelBM* RecordOf(const webui::WStandardItem* item);
  webui::WStandardItemModel* model() const { return model_.get(); }
  webui::WTreeView* view() const { return view_; }

 private:
  void CheckModules();
  void AddConverters();
  void AddOutputModules();
  CPanelBM* NewRecord(const std::string& name, bool converter, int order, const std::string& icon_bytes);
  std::unique_ptr<webui::WStandardItem> NewItem(CPanelBM* record, const std::string& text, int kind);

  std::shared_ptr<webui::WStandardItemModel> model_;
  webui::WTreeView* view_ = nullptr;
  C_Varnex_Batch* batch_ = nullptr;
  std::map<std::string, std::unique_ptr<CPanelBM>> records_;
};
