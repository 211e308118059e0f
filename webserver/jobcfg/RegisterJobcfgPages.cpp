#include "RegisterJobcfgPages.h"

#include "qmk_jobcfg_fields.h"
#include "qmk_jobcfg_flow.h"
#include "qmk_jobcfg_page_table.h"

#include <webui/WVBoxLayout.h>

namespace {

template <class Page>
void RegisterPage(varn_jobscfg_tree::job_cfg_item item) {
  qmk_register_jobcfg_page(item, [](const qmk_jobcfg_page_args& args) -> std::unique_ptr<qmk_jobcfg_open_page> {
    return std::make_unique<qmk_jobcfg_page_holder<Page>>(std::make_unique<Page>(args.job));
  });
}

}  // namespace

void RegisterJobcfgPages() {
  RegisterPage<qmk_jobcfg_flow>(varn_jobscfg_tree::flow);
  RegisterPage<qmk_jobcfg_fields>(varn_jobscfg_tree::fields);
}
