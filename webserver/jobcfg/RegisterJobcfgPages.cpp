/*
 * Gives the job page table a factory for each tree item listed here, not a finished page. Three
 * templates differ in what the page's constructor receives: the loaded job, the job key or the job
 * id. Each factory wraps its page in a qmk_jobcfg_page_holder, so pages of unrelated types are all
 * returned as qmk_jobcfg_open_page pointers.
 */
#include "RegisterJobcfgPages.h"

#include "qmk_jobcfg_fields.h"
#include "qmk_jobcfg_flow.h"
#include "qmk_jobcfg_input.h"
#include "qmk_jobcfg_manindex.h"
#include "qmk_jobcfg_notifications.h"
#include "qmk_jobcfg_page_table.h"
#include "qmk_jobcfg_postclas.h"
#include "qmk_jobcfg_preclas.h"
#include "qmk_jobcfg_proc.h"
#include "qmk_jobcfg_settings.h"
#include "qmk_jobcfg_stats.h"
#include "qmk_jobcfg_users.h"

#include <webui/WVBoxLayout.h>

namespace {

// A page made from the loaded job.
template <class Page>
void RegisterPage(varn_jobscfg_tree::job_cfg_item item) {
  // The return type is spelled out because make_unique yields a pointer to the holder, which must
  // convert to the base pointer. The lambda captures nothing and takes all its data from args at
  // the time of the call.
  qmk_register_jobcfg_page(item, [](const qmk_jobcfg_page_args& args) -> std::unique_ptr<qmk_jobcfg_open_page> {
    return std::make_unique<qmk_jobcfg_page_holder<Page>>(std::make_unique<Page>(args.job));
  });
}

// A page made from the job key of the tree.
template <class Page>
void RegisterKeyPage(varn_jobscfg_tree::job_cfg_item item) {
  qmk_register_jobcfg_page(item, [](const qmk_jobcfg_page_args& args) -> std::unique_ptr<qmk_jobcfg_open_page> {
    return std::make_unique<qmk_jobcfg_page_holder<Page>>(std::make_unique<Page>(args.job_key));
  });
}

// A page made from the job's id.
template <class Page>
void RegisterIdPage(varn_jobscfg_tree::job_cfg_item item) {
  qmk_register_jobcfg_page(item, [](const qmk_jobcfg_page_args& args) -> std::unique_ptr<qmk_jobcfg_open_page> {
    return std::make_unique<qmk_jobcfg_page_holder<Page>>(std::make_unique<Page>(args.job_id));
  });
}

}  // namespace

// The template chosen must match the page's constructor: preclas and postclas take the key, stats
// takes the id and the others take the job. A new page needs its include and one line here.
void RegisterJobcfgPages() {
  RegisterPage<qmk_jobcfg_settings>(varn_jobscfg_tree::settings);
  RegisterPage<qmk_jobcfg_flow>(varn_jobscfg_tree::flow);
  RegisterPage<qmk_jobcfg_input>(varn_jobscfg_tree::input);
  RegisterKeyPage<qmk_jobcfg_preclas>(varn_jobscfg_tree::preclas);
  RegisterPage<qmk_jobcfg_proc>(varn_jobscfg_tree::proc);
  RegisterKeyPage<qmk_jobcfg_postclas>(varn_jobscfg_tree::postclas);
  RegisterPage<qmk_jobcfg_manindex>(varn_jobscfg_tree::manindex);
  RegisterPage<qmk_jobcfg_fields>(varn_jobscfg_tree::fields);
  RegisterPage<qmk_jobcfg_users>(varn_jobscfg_tree::users);
  RegisterPage<qmk_jobcfg_notifications>(varn_jobscfg_tree::notifications);
  RegisterIdPage<qmk_jobcfg_stats>(varn_jobscfg_tree::stats);
}
