/*
 * Fills a tree with the jobs of the database, each above the same fixed list of page items, and
 * turns a selection into a signal with the job key and the page. A job item holds its key as user
 * data and a page item holds an int, so the job of a page is read from its parent. CreateView
 * makes the view and fills it through PopulateJobs, which can also run again to reload the list.
 * The free functions build and split keys and prepare the model without touching the tree's state.
 */
#include "varn_jobscfg_tree.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>

#include <core/db/qmk_recordset.h>
#include <core/log/CNFLogAv.h>

#include <webui/ItemValue.h>
#include <webui/WStandardItem.h>
#include <webui/WTreeView.h>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr int kRowHeight = 26;
constexpr const char* kPageIconFolder = "qmv/icons_o/24x24/";

}  // namespace

// Braces are dropped from the id, so "Facturas" with "{0f1e}" gives "Facturas@0f1e".
std::string varn_job_key(const std::string& name, const std::string& id) {
  std::string bare = id;
  std::erase(bare, '{');
  std::erase(bare, '}');
  return name + "@" + bare;
}

// Sets the column and its header again after each clear. Without a session the header stays
// untranslated; without a view only the model is prepared.
void varn_reset_job_list(const std::shared_ptr<webui::WStandardItemModel>& model, webui::WTreeView* view) {
  model->clear();
  model->insertColumns(0, 1);
  const qmk_app* app = qmk_app::instance();
  model->setHeaderData(0, webui::Orientation::Horizontal, app ? qmk_loc(*app, "Nombre") : std::string("Nombre"));
  if (!view) return;
  view->setRowHeight(kRowHeight);
  view->setModel(model);
}

std::unique_ptr<webui::WStandardItem> varn_job_list_item(const std::string& job_key, const std::string& name,
                                                         const std::string& description, const std::string& icon) {
  auto item = std::make_unique<webui::WStandardItem>(name);
  item->setData(job_key, webui::ItemDataRole::User);
  item->setToolTip(description);
  item->setIcon(icon);
  return item;
}

// A key without "@" comes back whole, because substr accepts npos as a length; varn_job_key_id
// answers such a key whole too.
std::string varn_job_key_name(const std::string& key) { return key.substr(0, key.find('@')); }

std::string varn_job_key_id(const std::string& key) {
  const auto at = key.find('@');
  return at == std::string::npos ? key : key.substr(at + 1);
}

// Built once and never changed, so the pointers FindPageItem hands out stay valid. A null second
// field means that the item has no tool tip of its own.
const std::vector<varn_jobscfg_tree::PageItem>& varn_jobscfg_tree::PageItems() {
  static const std::vector<PageItem> items = {
      {"Configuración", "Configuraciones generales del trabajo", "gearwheels.png", settings},
      {"Flujo trabajo", "Permite controlar las etapas activas en este trabajo", "step.png", flow},
      {"Usuarios", nullptr, "users3.png", users},
      {"Campos", nullptr, "element.png", fields},
      {"Claves maestras", nullptr, "key.png", masterkeys},
      {"Tipos de documento", nullptr, "form.png", doctypes},
      {"Tipos XLS", nullptr, "spreadsheed_data.png", doctypes_xls},
      {"Notificaciones", nullptr, "mail.png", notifications},
      {"Entrada", nullptr, "inbox_into.png", input},
      {"Opciones de proceso", nullptr, "eye_scan.png", proc},
      {"Entrada de datos y corrección", nullptr, "keyboard.png", manindex},
      {"Opciones de salida", nullptr, "data_shared.png", output},
      {"Estadísticas", nullptr, "chart_line.png", stats},
  };
  return items;
}

const varn_jobscfg_tree::PageItem* varn_jobscfg_tree::FindPageItem(int item) {
  const auto& items = PageItems();
  auto found = std::find_if(items.begin(), items.end(), [&](const PageItem& page) { return page.item == item; });
  // Null tells the caller that no entry has this number; the end iterator must not be
  // dereferenced.
  return found == items.end() ? nullptr : &*found;
}

varn_jobscfg_tree::varn_jobscfg_tree() : model_(std::make_shared<varn_JobsTree_Model>()) {}
varn_jobscfg_tree::~varn_jobscfg_tree() = default;

std::unique_ptr<webui::WTreeView> varn_jobscfg_tree::CreateView() {
  CNFLogAv log(kTraceModule, "varn_jobscfg_tree::CreateView");
  auto view = std::make_unique<webui::WTreeView>();
  view->setObjectName("jobscfg_tree");
  // The tree keeps the screen's narrow width: a text too long for it elides, its tool tip whole.
  view->addStyleClass("qmv-narrow-tree");
  view->setSelectionMode(webui::SelectionMode::Single);
  // Set before PopulateJobs, which attaches the model to the view through this pointer.
  view_ = view.get();
  PopulateJobs();
  // Connected after the first filling, so that filling cannot reach the handler.
  view_->selectionChanged().connect(bindSafe(&varn_jobscfg_tree::handle_selection_changed));
  return view;
}

// Answers 0 only without a session, leaving the list as it was. A failed read is reported and
// still answers 1, with the jobs added before the failure left in the list.
int varn_jobscfg_tree::PopulateJobs() {
  CNFLogAv log(kTraceModule, "varn_jobscfg_tree::PopulateJobs");
  qmk_app* app = qmk_app::instance();
  if (!app) return 0;
  const qmk_progress_scope progress(*app, qmk_loc(*app, "Progreso"), qmk_loc(*app, "Cargando lista de trabajos"));
  // Emptied before reading, since AddItem only appends and a reload would otherwise show each job
  // twice.
  varn_reset_job_list(model_, view_);
  try {
    ReadJobs();
  } catch (const std::exception& error) {
    app->ReportDbError("varn_jobscfg_tree::PopulateJobs", "qmk_recordset", error.what());
  }
  return 1;
}

void varn_jobscfg_tree::ReadJobs() {
  // Dereferenced without a test: PopulateJobs has already made sure of the session.
  qmk_app& app = *qmk_app::instance();
  qmk_recordset rs(app.client());
  if (!rs.do_select("SELECT * FROM qmv_jobs ORDER BY job_name")) throw std::runtime_error(rs.last_error());
  for (; !rs.is_eof(); rs.move_next()) {
    const std::string name = rs.get_val_string("job_name");
    AddItem(varn_job_key(name, rs.get_val_string("id_job")), name, rs.get_val_string("job_description"));
  }
}

void varn_jobscfg_tree::AddItem(const std::string& job_key, const std::string& name, const std::string& description) {
  qmk_app& app = *qmk_app::instance();
  auto job = varn_job_list_item(job_key, name, description, "qmv/icons_o/24x24/server.png");
  // Taken before the move, which leaves job empty; the model then owns the item and the pages are
  // added through this pointer.
  webui::WStandardItem* parent = job.get();
  model_->appendRow(std::move(job));
  for (const PageItem& page : PageItems()) {
    const std::string text = qmk_loc(app, page.text);
    auto item = std::make_unique<webui::WStandardItem>(text);
    // An item without a tool tip of its own shows its whole text as one, for when it elides.
    item->setToolTip(page.tooltip ? qmk_loc(app, page.tooltip) : text);
    item->setIcon(std::string(kPageIconFolder) + page.icon);
    // Stored as a plain int because handle_selection_changed reads it with any_cast<int>, which
    // throws if the enum type itself was stored.
    item->setData(static_cast<int>(page.item), webui::ItemDataRole::User);
    parent->appendRow(std::move(item));
  }
}

// Emits nothing for an empty selection, so clearing the selection leaves the listener with the
// last page it was told of.
void varn_jobscfg_tree::handle_selection_changed() {
  if (!view_) return;
  const std::vector<webui::WModelIndex> selected = view_->selectedIndexes();
  if (selected.empty()) return;
  const webui::WModelIndex& index = selected.front();
  // An item without a parent is a job, and selecting it counts as selecting its settings page.
  if (!index.parent().isValid()) {
    item_selected_.emit(webui::asString(index.data(webui::ItemDataRole::User)), settings);
    return;
  }
  // For a page the key comes from the job above it: "Campos" under a job with key "Facturas@0f1e"
  // emits that key with fields.
  const std::string key = webui::asString(index.parent().data(webui::ItemDataRole::User));
  const auto kind = std::any_cast<int>(index.data(webui::ItemDataRole::User));
  item_selected_.emit(key, static_cast<job_cfg_item>(kind));
}
