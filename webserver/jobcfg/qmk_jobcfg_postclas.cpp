/*
 * Supplies the shared stage page with the name, icon and texts of post-classification; the job key
 * is accepted and dropped, so nothing here reads or changes a job.
 */
#include "qmk_jobcfg_postclas.h"

qmk_jobcfg_postclas::qmk_jobcfg_postclas(const std::string& /*job_key*/)
    : qmk_jobcfg_stage_page("qmk_jobcfg_postclas",
                            {"jobcfg_postclas", "qmv/icons/24x24/index.png", "Post-Classification Options.",
                             "Activate post-classification stage for this Job",
                             "Post-Classification is done manually by batch users after documents are added to the "
                             "batch, and allows to sort, "
                             "join, split, delete, or route pages and documents on the batch."}) {}
