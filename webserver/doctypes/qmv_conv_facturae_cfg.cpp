/*
 * Edits one converter's settings in a modal dialog and leaves the result in the job's in-memory
 * list. The caller sets job, node and converter before ShowDialog, which uses all three unchecked.
 * Stored text is loaded into the converter, its parameters fill the widgets, and an accepted click
 * sends the widget values back through the converter, which produces the new text. The component
 * thus stays the one place that parses and writes the configuration format.
 */
#include "qmv_conv_facturae_cfg.h"

#include "qmk_output_cfg_form.h"
#include "varn_outputcfg_tree.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <core/output/OutputComponents.h>

#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>

namespace {

using Form = qmk_output_cfg_form;

std::string L(const char* text) { return qmk_loc(*qmk_app::instance(), text); }

}  // namespace

qmv_conv_facturae_cfg::qmv_conv_facturae_cfg(const std::string& title) : webui::WDialog(title) {
  CNFLogAv("varn_qmv.exe", "qmv_conv_facturae_cfg::qmv_conv_facturae_cfg");
}

qmv_conv_facturae_cfg::~qmv_conv_facturae_cfg() {
  CNFLogAv("varn_qmv.exe", "qmv_conv_facturae_cfg::~qmv_conv_facturae_cfg");
}

bool qmv_conv_facturae_cfg::ShowDialog() {
  CNFLogAv("varn_qmv.exe", "qmv_conv_facturae_cfg::ShowDialog");
  auto* ok = footer()->addNew<webui::WPushButton>(L("Aceptar"));
  ok->setIcon("qmv/icons_o/24x24/ok.png");
  ok->setObjectName("facturae_ok");
  ok->clicked().connect(bindSafe([this] { handle_clicked_ok(); }));
  auto* cancel = footer()->addNew<webui::WPushButton>(L("Cancelar"));
  cancel->setIcon("qmv/icons_o/24x24/delete.png");
  cancel->setObjectName("facturae_cancel");
  cancel->clicked().connect(bindSafe([this] { reject(); }));
  finished().connect(bindSafe([this](webui::DialogCode code) { dialogDone(code); }));

  // Must come before the fields are bound, because they are filled from the converter's
  // parameters. An instance without an entry in the list loads an empty text.
  converter->LoadConfiguration(Form::StoredConfiguration(job->converters, node->name));
  webui::WTemplate* form =
      Form::PlaceForm(*this, 480, 480, Form::Row("name") + Form::Row("source") + Form::Row("source_filters"));
  form->setObjectName("facturae_form");
  Form::BindLabel(form, "name", L("Nombre"));
  Form::BindLabel(form, "source", L("Origen"));
  Form::BindLabel(form, "source_filters", L("Filtros origen"));
  name_ = Form::BindEdit(form, "name", converter->GetParameter("name"));
  source_ = Form::BindSource(form, *job, node->name, converter->GetParameter("source"));
  source_filters_ = Form::BindFilter(form, converter->GetParameter("sourcefilters"));
  return exec() == webui::DialogCode::Accepted;
}

void qmv_conv_facturae_cfg::handle_clicked_ok() {
  CNFLogAv("varn_qmv.exe", "qmv_conv_facturae_cfg::handle_clicked_ok");
  // Filled inside the guarded call and used only after it succeeds. If a SetParameter or
  // GetConfiguration call fails, the job's list keeps its old text and the dialog stays open for
  // another try.
  std::string configuration;
  const bool made = Form::Guarded(node->name, [&] {
    converter->SetParameter("name", name_->text());
    converter->SetParameter("source", source_->currentText());
    converter->SetParameter("sourcefilters", source_filters_->currentText());
    configuration = converter->GetConfiguration();
  });
  if (!made) return;
  Form::StoreConfiguration(job->converters, node->name, configuration);
  accept();
}

void qmv_conv_facturae_cfg::dialogDone(webui::DialogCode) {
  CNFLogAv("varn_qmv.exe", "qmv_conv_facturae_cfg::dialogDone");
}
