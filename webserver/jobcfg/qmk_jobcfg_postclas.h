#pragma once
// The job's post-classification page: what the stage does, with a ticked box naming it.

#include "qmk_jobcfg_stage_page.h"

#include <string>

class qmk_jobcfg_postclas : public qmk_jobcfg_stage_page {
 public:
  // The job key of the tree, which the page does not keep.
  explicit qmk_jobcfg_postclas(const std::string& job_key);
};
