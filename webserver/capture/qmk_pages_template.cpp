/*
 * Builds the pieces the option dialogs have in common: a template row with the pages field, and a
 * footer with two buttons. The callers keep the flow in their hands: they fill the returned field
 * and pass the action for confirming, which has to accept the dialog itself, as nothing here does.
 */
#include "qmk_pages_template.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

webui::WLineEdit* qmk_add_pages_template(qmk_app& app, webui::WContainerWidget* parent, const std::string& heading) {
  const std::string row = "<div class=\"form-inline\">${label_Pages} ${Pages} ${desc_Pages}</div>";
  // Without a heading the template has no ${other_options}, so that name is bound only when a
  // heading is given.
  auto* form = parent->addNew<webui::WTemplate>(
      heading.empty() ? row : "<p class=\"bg-info\"><b>${other_options}</b></p>" + row);
  if (!heading.empty()) form->bindNew<webui::WText>("other_options", qmk_loc(app, heading));
  form->bindNew<webui::WText>("label_Pages", qmk_loc(app, "Extraer las páginas"));
  auto* pages = form->bindNew<webui::WLineEdit>("Pages");
  pages->setObjectName("qmk_pages");
  form->bindNew<webui::WText>("desc_Pages", qmk_loc(app, "ej: 1- ó 1-2 ó 2- ó 1,2,8"));
  return pages;
}

void qmk_add_ok_cancel(qmk_app& app, webui::WDialog& dialog, const std::function<void()>& ok) {
  auto* accept = dialog.footer()->addNew<webui::WPushButton>(qmk_loc(app, "Aceptar"));
  accept->setObjectName("qmk_dialog_ok");
  accept->setIcon(webui::WLink("qmv/icons_o/24x24/check.png"));
  accept->clicked().connect(ok);
  auto* cancel = dialog.footer()->addNew<webui::WPushButton>(qmk_loc(app, "Cancelar"));
  cancel->setObjectName("qmk_dialog_cancel");
  cancel->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));
  // The handler refers to the dialog without owning it; its button sits in that same dialog's
  // footer.
  cancel->clicked().connect([&dialog] { dialog.reject(); });
  dialog.contents()->enterPressed().connect(ok);
}
