/*
 * Turns the converters and output modules of one batch into a tree model that a single view shows.
 * Given a batch, Populate empties the model and the records, has the batch cache its modules, then
 * runs the converter pass and the output pass. Both passes store a record per new instance name in
 * records_ and build an item that points back to it. Converters go first because findParent can
 * only find what is already recorded. The model owns the items, the map owns the records, and each
 * side holds plain pointers to the other.
 */
#include "varn_outputcfg_tree.h"

#include "OutputIcon.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <core/output/OutputComponents.h>

#include <webui/WMemoryResource.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTreeView.h>

namespace {

constexpr const char* kRoot = "ScannedImageFormat";

void Trace(const char* method) { CNFLogAv("varn_qmv.exe", std::string("varn_outputcfg_tree::") + method); }

// A module linked without an instance name still reads as something: the name of its kind.
std::string ShownName(const std::string& name, IVarn_component& component) {
  return name.empty() ? component.GetParameter("qmv_module") : name;
}

}  // namespace

// Defined here because the header only forward-declares WMemoryResource, and destroying the icon
// needs the complete type.
CPanelBM::~CPanelBM() = default;

varn_outputcfg_tree::varn_outputcfg_tree() : model_(std::make_shared<webui::WStandardItemModel>()) {
  Trace("varn_outputcfg_tree");
}

varn_outputcfg_tree::~varn_outputcfg_tree() = default;

std::unique_ptr<webui::WTreeView> varn_outputcfg_tree::CreateView() {
  Trace("CreateView");
  auto view = std::make_unique<webui::WTreeView>();
  view->setSelectionMode(webui::SelectionMode::Single);
  view->setHeight(webui::WLength(700));
  view->setModel(model_);
  view->setRowHeight(50);
  view->setHeaderHeight(0);
  // A plain pointer beside the returned owner: Populate expands through it, so it is usable only
  // as long as the new owner keeps the view.
  view_ = view.get();
  return view;
}

CPanelBM* varn_outputcfg_tree::RecordOf(const webui::WStandardItem* item) {
  if (!item) return nullptr;
  std::any data = item->data(kRecordRole);
  // The pointer form of any_cast gives null for an empty or differently typed value instead of
  // throwing, so an item without a record yields null.
  CPanelBM* const* record = std::any_cast<CPanelBM*>(&data);
  return record ? *record : nullptr;
}

bool varn_outputcfg_tree::Populate(C_Varnex_Batch* batch) {
  Trace("Populate");
  model_->clear();
  batch_ = batch;
  if (!batch) return false;
  records_.clear();
  // Runs before the error list and the two module lists are read.
  batch->CacheOutModules();
  for (const std::string& error : batch->GetOutModulesErrors()) {
    CNFLogAv("varn_qmv.exe", "varn_outputcfg_tree::Populate").syslog(__FILE__, __LINE__, CNFLogAv::kError, error);
    if (qmk_app* app = qmk_app::instance()) app->AddStatusText(error, 0, 0);
  }
  CheckModules();
  if (view_) view_->expandToDepth(5);
  return true;
}

CPanelBM* varn_outputcfg_tree::findParent(const std::string& name, int converter) const {
  auto found = records_.find(name);
  if (found == records_.end()) return nullptr;
  CPanelBM* record = found->second.get();
  // A nonzero argument accepts converters only, zero output modules only; a name recorded as the
  // other kind counts as not found.
  return (converter ? record->converter : record->output) ? record : nullptr;
}

CPanelBM* varn_outputcfg_tree::NewRecord(const std::string& name, bool converter, int order,
                                         const std::string& icon_bytes) {
  auto record = std::make_unique<CPanelBM>();
  record->converter = converter ? 1 : 0;
  record->output = converter ? 0 : 1;
  record->name = name;
  record->order = order;
  record->icon = OutputIconResource(icon_bytes);
  CPanelBM* raw = record.get();
  // Replaces, and so destroys, a record already under this name; both callers check the name
  // first.
  records_[name] = std::move(record);
  return raw;
}

std::unique_ptr<webui::WStandardItem> varn_outputcfg_tree::NewItem(CPanelBM* record, const std::string& text,
                                                                   int kind) {
  auto item = std::make_unique<webui::WStandardItem>(text);
  if (record->icon) item->setIcon(record->icon->url());
  item->setData(kind, kKindRole);
  // Stored as exactly CPanelBM*, the type RecordOf asks for; a const pointer would not be
  // recognised there.
  item->setData(record, kRecordRole);
  record->item = item.get();
  return item;
}

void varn_outputcfg_tree::CheckModules() {
  Trace("CheckModules");
  AddConverters();
  AddOutputModules();
}

void varn_outputcfg_tree::AddConverters() {
  int order = 0;
  for (const C_Varnex_Batch::OutConverter& converter : batch_->GetOutConverters()) {
    // The first object of a name wins and a repeat takes no number: names A, B, A give A order 0
    // and B order 1.
    if (records_.count(converter.name)) continue;
    CPanelBM* record = NewRecord(converter.name, true, order++, converter.object->Icon());
    // The new record is already in the map but has no item yet, so a converter naming itself as
    // source fails the item test below and lands at the top level, as does one whose source has
    // not been recorded so far.
    CPanelBM* parent = findParent(converter.source, 1);
    const bool root = converter.name == kRoot;
    const std::string text =
        root ? OutputFilled(qmk_loc(*qmk_app::instance(), "Documentos en el Lote %s"), batch_->GetBatchName())
             : ShownName(converter.name, *converter.object);
    auto item = NewItem(record, text, kConverterNode);
    // The box shows the job's state and nothing here stores a change of it: a click cannot
    // make it say otherwise.
    item->setChecked(root || batch_->GetJob()->ConversionModuleIsActive(converter.name) == 1);
    if (parent && parent->item)
      parent->item->appendRow(std::move(item));
    else
      model_->appendRow(std::move(item));
  }
}

void varn_outputcfg_tree::AddOutputModules() {
  int order = 0;
  for (const C_Varnex_Batch::OutModule& module : batch_->GetOutModules()) {
    // Converters share this map, so an output module named like a converter is skipped too.
    if (records_.count(module.name)) continue;
    CPanelBM* record = NewRecord(module.name, false, order++, module.object->Icon());
    CPanelBM* parent = findParent(module.source, 1);
    // The record stays without an item and keeps its number: of three modules whose second has an
    // unknown source, the shown ones have orders 0 and 2.
    if (!parent || !parent->item) continue;
    auto item = NewItem(record, ShownName(module.name, *module.object), kOutputNode);
    item->setChecked(batch_->GetJob()->OutputModuleIsActive(module.name) == 1);
    parent->item->appendRow(std::move(item));
  }
}
