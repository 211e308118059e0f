#pragma once
// The step dialog of the line and word steps (kinds 6, 7 and 8) of the advanced extraction.

#include "qmk_dlg_advfld_step.h"

class qmk_dlg_advfld_addextract : public qmk_dlg_advfld_step {
 public:
  explicit qmk_dlg_advfld_addextract(const std::string& title) : qmk_dlg_advfld_step(title) {}

  int step_type = kAdvStepLine;  // the kind of a new step

 protected:
  int NewStepType() const override { return step_type; }
  std::string Heading() const override { return tr("Extracción"); }
};
