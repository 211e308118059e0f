#pragma once
// The navigation tree of job configuration: every job linked to this server (the rows of
// qmv_jobs, by name) with one item per configuration page under it. Choosing an item emits
// the job's key ("name@id") and the kind of page.

#include <webui/Signal.h>
#include <webui/WObject.h>
#include <webui/WStandardItemModel.h>

#include <memory>
#include <string>
#include <vector>

namespace webui {
class WStandardItem;
class WTreeView;
}  // namespace webui

// The tree's model: a standard item model, one column.
class varn_JobsTree_Model : public webui::WStandardItemModel {};

class varn_jobscfg_tree : public webui::WObject {
 public:
  // The kind of a configuration page (3, 9, 13 and 14 are not used).
  enum job_cfg_item {
    settings = 0,
    users = 1,
    flow = 2,
    input = 4,
    preclas = 5,
    proc = 6,
    postclas = 7,
    manindex = 8,
    stats = 10,
    doctypes = 11,
    doctypes_xls = 12,
    fields = 15,
    output = 16,
    notifications = 17,
    masterkeys = 18,
  };
  // A page item of the tree: its text and tool tip (Spanish keys), icon under
  // "qmv/icons_o/24x24/" and kind.
  struct PageItem {
    const char* text;
    const char* tooltip;
    const char* icon;
    job_cfg_item item;
  };
  // The thirteen page items under each job, in the tree's order.
  static const std::vector<PageItem>& PageItems();
  // The page item of a kind; null for the kinds the tree does not show.
  static const PageItem* FindPageItem(int item);

  varn_jobscfg_tree();
  ~varn_jobscfg_tree() override;

  std::unique_ptr<webui::WTreeView> CreateView();
  webui::WTreeView* view() const { return view_; }
  int PopulateJobs();
  void AddItem(const std::string& job_key, const std::string& name, const std::string& description);
  void handle_selection_changed();

  webui::Signal<std::string, job_cfg_item>& item_selected() { return item_selected_; }

 private:
  void ReadJobs();

  std::shared_ptr<varn_JobsTree_Model> model_;
  webui::WTreeView* view_ = nullptr;
  webui::Signal<std::string, job_cfg_item> item_selected_;
};

// Empties a list of jobs for a refill: one column headed "Nombre", rows 26 px high in the view.
void varn_reset_job_list(const std::shared_ptr<webui::WStandardItemModel>& model, webui::WTreeView* view);
// A job's row of a list: its name, the job key as user data, the description as tool tip.
std::unique_ptr<webui::WStandardItem> varn_job_list_item(const std::string& job_key, const std::string& name,
                                                         const std::string& description, const std::string& icon);

// The job key of a qmv_jobs row: the name, "@" and the id without braces.
std::string varn_job_key(const std::string& name, const std::string& id);
// The name part of a job key (before the first "@") and its id part (after it; the whole key
// when there is no "@").
std::string varn_job_key_name(const std::string& key);
std::string varn_job_key_id(const std::string& key);
