#include "RegisterDoctypesPages.h"

#include "qmk_dlg_imapcfg.h"
#include "qmk_dlg_mailrules.h"
#include "qmk_jobcfg_output.h"

#include <webserver/jobcfg/qmk_jobcfg_page_table.h>
#include <webserver/jobcfg/qmk_mail_dialogs_hook.h>

#include <webui/WVBoxLayout.h>

void RegisterDoctypesPages() {
  qmk_register_jobcfg_page(varn_jobscfg_tree::output,
                           [](const qmk_jobcfg_page_args& args) -> std::unique_ptr<qmk_jobcfg_open_page> {
                             return std::make_unique<qmk_jobcfg_page_holder<qmk_jobcfg_output>>(
                                 std::make_unique<qmk_jobcfg_output>(args.job));
                           });
  qmk_register_mail_dialogs(
      [](const std::string& title, const std::string& job_id, const std::string& name) {
        qmk_dlg_imapcfg dialog(title);
        dialog.job_guid = job_id;
        return dialog.ShowDialog(name);
      },
      [](const std::string& title, const std::string& job_id) {
        qmk_dlg_mailrules dialog(title);
        dialog.job_guid = job_id;
        return dialog.ShowDialog();
      });
}
