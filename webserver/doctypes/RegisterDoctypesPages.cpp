/*
 * Hands the job pages and the two mail dialogs of this folder to the tables through which they are
 * opened. Pages are registered as factories: a page object is made when its factory is called, and
 * the holder around it takes ownership.
 */
#include "RegisterDoctypesPages.h"

#include "qmk_dlg_imapcfg.h"
#include "qmk_dlg_mailrules.h"
#include "qmk_jobcfg_doctypes.h"
#include "qmk_jobcfg_doctypes_xls.h"
#include "qmk_jobcfg_masterkeys.h"
#include "qmk_jobcfg_output.h"

#include <webserver/jobcfg/qmk_jobcfg_page_table.h>
#include <webserver/jobcfg/qmk_mail_dialogs_hook.h>

#include <webui/WVBoxLayout.h>

namespace {

// A page made from the loaded job.
template <class Page>
void RegisterPage(varn_jobscfg_tree::job_cfg_item item) {
  // The lambda captures nothing, since the page type is fixed by the template argument. Page needs
  // a constructor that accepts args.job.
  qmk_register_jobcfg_page(item, [](const qmk_jobcfg_page_args& args) -> std::unique_ptr<qmk_jobcfg_open_page> {
    return std::make_unique<qmk_jobcfg_page_holder<Page>>(std::make_unique<Page>(args.job));
  });
}

}  // namespace

void RegisterDoctypesPages() {
  RegisterPage<qmk_jobcfg_doctypes>(varn_jobscfg_tree::doctypes);
  RegisterPage<qmk_jobcfg_masterkeys>(varn_jobscfg_tree::masterkeys);
  // The spreadsheet types page covers the types of every job: it takes no job.
  qmk_register_jobcfg_page(varn_jobscfg_tree::doctypes_xls,
                           [](const qmk_jobcfg_page_args&) -> std::unique_ptr<qmk_jobcfg_open_page> {
                             return std::make_unique<qmk_jobcfg_page_holder<qmk_jobcfg_doctypes_xls>>(
                                 std::make_unique<qmk_jobcfg_doctypes_xls>());
                           });
  RegisterPage<qmk_jobcfg_output>(varn_jobscfg_tree::output);
  // The dialogs live on the handler's stack for as long as ShowDialog blocks. job_guid is set
  // before that call because the rules dialog loads its rows by it and the account dialog saves
  // under it.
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
