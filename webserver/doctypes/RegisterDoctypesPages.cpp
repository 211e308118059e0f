#include "RegisterDoctypesPages.h"

#include "qmk_jobcfg_output.h"

#include <webserver/jobcfg/qmk_jobcfg_page_table.h>

#include <webui/WVBoxLayout.h>

void RegisterDoctypesPages() {
  qmk_register_jobcfg_page(varn_jobscfg_tree::output,
                           [](const qmk_jobcfg_page_args& args) -> std::unique_ptr<qmk_jobcfg_open_page> {
                             return std::make_unique<qmk_jobcfg_page_holder<qmk_jobcfg_output>>(
                                 std::make_unique<qmk_jobcfg_output>(args.job));
                           });
}
