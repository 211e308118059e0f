/*
 * Supplies the shared stage page with the name, icon and texts of pre-classification; like its
 * post-classification counterpart it differs in constants alone and does not keep the job key.
 */
#include "qmk_jobcfg_preclas.h"

qmk_jobcfg_preclas::qmk_jobcfg_preclas(const std::string& /*job_key*/)
    : qmk_jobcfg_stage_page("qmk_jobcfg_preclas",
                            {"jobcfg_preclas", "qmv/icons_o/24x24/keyboard.png", "Pre-Classification Options.",
                             "Activate pre-classification stage for this Job",
                             "Pre-Classification is done manually by batch users after documents are added to the "
                             "batch, and allows to sort, "
                             "join, split, delete, or route pages and documents on the batch."}) {}
