#pragma once
// The step dialog of the Zaredor-Udu search step (kind 0): the step form with the Zaredor-Udu
// table, whose names the session's pattern manager suggests.

#include "qmk_dlg_advfld_step.h"

class qmk_dlg_advfld_addzaredorudusearch : public qmk_dlg_advfld_step {
 public:
  explicit qmk_dlg_advfld_addzaredorudusearch(const std::string& title) : qmk_dlg_advfld_step(title) {}

 protected:
  int NewStepType() const override { return kAdvStepZaredorUdu; }
  std::string Heading() const override { return tr("Búsqueda"); }
  std::string ExtraRows() const override;
  void BindExtraRows(webui::WTemplate* form) override;
  void ReadExtraRows() override;

 private:
  webui::WLineEdit* zaredorudu_ = nullptr;
};
