/*
 * Adds a table row to the shared step form, filled from and written back to the step's itag_list.
 */
#include "qmk_dlg_advfld_addzaredorudusearch.h"

#include <webserver/session/qmk_app.h>

#include <core/client/varn_patterns_man.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WTemplate.h>

std::string qmk_dlg_advfld_addzaredorudusearch::ExtraRows() const {
  // The two placeholders must match the names bound in BindExtraRows.
  return "<div class=\"form-group\">${label_zaredorudu}<div class=\"col-xs-8\">${zaredorudu}</div></div>";
}

void qmk_dlg_advfld_addzaredorudusearch::BindExtraRows(webui::WTemplate* form) {
  std::vector<std::string> lists;
  // Without a session the list stays empty and the name can still be typed.
  if (qmk_app* app = qmk_app::instance()) lists = app->client().patterns_man().get_patterns_list(0);
  zaredorudu_ = AddEdit(form, "zaredorudu", tr("Seleccione tabla Zaredorudu"), lists, false);
  zaredorudu_->setText(step->itag_list);
  auto* label = form->bindNew<webui::WLabel>("label_zaredorudu", tr("Zaredor-Udu"));
  label->setStyleClass("control-label col-xs-4");
  label->setBuddy(zaredorudu_);
}

// Called by the base handleOk before it accepts, so cancelling leaves itag_list alone.
void qmk_dlg_advfld_addzaredorudusearch::ReadExtraRows() { step->itag_list = zaredorudu_->text(); }
