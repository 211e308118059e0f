/*
 * Builds a screen with two drag tables and the tree side by side, under two text lines that show
 * what the tree signalled. BuildView loads the job first, because the tree works on a raw pointer
 * to it. The users table also fills the map from which a drop's user id gets its name. The signal
 * handlers write to the two lines without a null check, so neither signal may fire before
 * BuildView has made them.
 */
#include "RolesTreeTestScreen.h"

#include <webserver/jobcfg/varn_qmv_job_users_roles_tree.h>
#include <webserver/session/qmk_app.h>

#include <core/db/qmk_recordset.h>
#include <core/users/varn_roles.h>

#include <webui/ItemValue.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <stdexcept>

namespace {

// A table model whose rows drag as `kind`.
class DragKindModel : public webui::WStandardItemModel {
 public:
  DragKindModel(std::string kind, int columns) : webui::WStandardItemModel(0, columns), kind_(std::move(kind)) {}
  std::string mimeType() const override { return kind_; }

 private:
  std::string kind_;
};

// A row of the model: its texts, the first cell draggable with `id` as its user data.
void AppendRow(webui::WStandardItemModel& model, const std::string& id, const std::vector<std::string>& texts) {
  // Needs at least one text, since the id and the drag flag go on the first cell.
  webui::WStandardItem::Items row;
  for (const std::string& text : texts) row.push_back(std::make_unique<webui::WStandardItem>(text));
  row[0]->setData(id, webui::ItemDataRole::User);
  row[0]->setDragEnabled(true);
  model.appendRow(std::move(row));
}

void AddTable(webui::WHBoxLayout* row, const std::string& name, std::shared_ptr<webui::WStandardItemModel> model) {
  auto table = std::make_unique<webui::WTableView>();
  table->setObjectName(name);
  table->setModel(std::move(model));
  // Extended selection lets several users be dragged at once, which the tree answers with one
  // signal for each row.
  table->setSelectionMode(webui::SelectionMode::Extended);
  table->setDragEnabled(true);
  table->setSortingEnabled(false);
  row->addWidget(std::move(table), 1);
}

}  // namespace

RolesTreeTestScreen::RolesTreeTestScreen(std::string job_id) : job_id_(std::move(job_id)) {}

RolesTreeTestScreen::~RolesTreeTestScreen() = default;

// Answers 0 with nothing added to the layout when the job cannot be loaded, else 1.
int RolesTreeTestScreen::BuildView(webui::WVBoxLayout* layout, int) {
  job_ = std::make_unique<C_Varnex_Job>(qmk_app::instance()->client(), 0);
  if (!job_->Load(job_id_)) return 0;
  auto box = std::make_unique<webui::WContainerWidget>();
  auto* row = box->setLayout(std::make_unique<webui::WHBoxLayout>());
  AddUsersTable(row);
  AddBatchesTable(row);
  AddTree(row);
  auto lines = std::make_unique<webui::WContainerWidget>();
  dropped_ = lines->addNew<webui::WText>("", webui::TextFormat::Plain);
  dropped_->setObjectName("dropped");
  lines->addNew<webui::WText>(" | ", webui::TextFormat::Plain);
  selection_ = lines->addNew<webui::WText>("", webui::TextFormat::Plain);
  selection_->setObjectName("selection");
  // The lines are made after the tree but added first, so they stand on top; stretch 0 against 1
  // leaves the remaining height to the tables and the tree.
  layout->addWidget(std::move(lines), 0);
  layout->addWidget(std::move(box), 1);
  return 1;
}

void RolesTreeTestScreen::AddUsersTable(webui::WHBoxLayout* row) {
  // The kind must equal the tree's kUserMimeType, or its dropEvent ignores these rows.
  auto users = std::make_shared<DragKindModel>("varn_user", 2);
  users->setHeaderData(0, webui::Orientation::Horizontal, std::string("Usuario"));
  users->setHeaderData(1, webui::Orientation::Horizontal, std::string("Tipo"));
  qmk_recordset rs(qmk_app::instance()->client());
  // A failed query throws out of BuildView, so the test server does not show an empty users table
  // as if there were no users.
  if (!rs.do_select("SELECT id, name, type FROM qmv_users ORDER BY name")) throw std::runtime_error(rs.last_error());
  for (; !rs.is_eof(); rs.move_next()) {
    user_names_[rs.get_val_string("id")] = rs.get_val_string("name");
    AppendRow(*users, rs.get_val_string("id"), {rs.get_val_string("name"), rs.get_val_string("type")});
  }
  AddTable(row, "users", std::move(users));
}

void RolesTreeTestScreen::AddBatchesTable(webui::WHBoxLayout* row) {
  // A kind the tree does not accept, so that a browser test can check that such a drop changes
  // nothing.
  auto batches = std::make_shared<DragKindModel>("varn_batch", 1);
  batches->setHeaderData(0, webui::Orientation::Horizontal, std::string("Lote"));
  AppendRow(*batches, "batch-1", {"Lote 1"});
  AddTable(row, "batches", std::move(batches));
}

void RolesTreeTestScreen::AddTree(webui::WHBoxLayout* row) {
  // The tree keeps to the job owned by job_, which is declared before tree_ and therefore
  // destroyed after it.
  tree_ = std::make_unique<varn_qmv_job_users_roles_tree>(job_.get());
  std::unique_ptr<qmv_tree_qmv_job_user_roles> view = tree_->CreateView();
  view->user_dropped().connect([this](varn_roles role, const std::string& id) { UserDropped(role, id); });
  view->selectionChanged().connect([this] { SelectionChanged(); });
  row->addWidget(std::move(view), 1);
  tree_->Populate();
}

void RolesTreeTestScreen::UserDropped(int role, const std::string& user_id) {
  const std::string text = dropped_->text();
  // The first drop is written without a comma and later ones follow after ", ". An id missing from
  // user_names_ gives an empty name, as operator[] inserts one.
  dropped_->setText(text + (text.empty() ? "" : ", ") + varn_sys_rolname(static_cast<varn_roles>(role)) + " " +
                    user_names_[user_id]);
  tree_->add_item_to_model(static_cast<varn_roles>(role), user_id);
}

void RolesTreeTestScreen::SelectionChanged() {
  std::string names;
  // Rebuilt from the whole selection at each change, so clearing the selection empties the line.
  for (const webui::WModelIndex& index : tree_->view()->selectedIndexes())
    names += (names.empty() ? "" : ", ") + webui::asString(index.data(webui::ItemDataRole::Display));
  selection_->setText(names);
}
