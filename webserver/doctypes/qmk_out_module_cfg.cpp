/*
 * Runs a module's settings dialog from opening to "Aceptar", leaving the form's content to the
 * derived class. job, node and module must be set before ShowDialog, which uses them all. It loads
 * the stored configuration into the module before FillForm, because the form takes its values from
 * the module's parameters. "Aceptar" goes the other way: form to module, module to configuration
 * text, text to job.
 */
#include "qmk_out_module_cfg.h"

#include "qmk_output_cfg_form.h"
#include "varn_outputcfg_tree.h"

#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <core/output/OutputComponents.h>

#include <webui/WPushButton.h>
#include <webui/WTemplate.h>

using Form = qmk_output_cfg_form;

qmk_out_module_cfg::qmk_out_module_cfg(const std::string& title, const Frame& frame)
    : webui::WDialog(title), frame_(frame) {
  Trace(frame_.class_name);
}

void qmk_out_module_cfg::Trace(const char* method) const {
  CNFLogAv("varn_qmv.exe", std::string(frame_.class_name) + "::" + method);
}

void qmk_out_module_cfg::AddFooter() {
  const std::string prefix = frame_.prefix;
  auto* test = Form::FooterButton(*this, frame_.test_caption, "qmv/icons_o/24x24/server_into.png", prefix + "_test");
  auto* ok = Form::FooterButton(*this, "Aceptar", "qmv/icons_o/24x24/ok.png", prefix + "_ok");
  auto* cancel = Form::FooterButton(*this, "Cancelar", "qmv/icons_o/24x24/delete.png", prefix + "_cancel");
  test->clicked().connect(bindSafe([this] { handle_clicked_test(); }));
  ok->clicked().connect(bindSafe([this] { handle_clicked_ok(); }));
  cancel->clicked().connect(bindSafe([this] { reject(); }));
  finished().connect(bindSafe([this](webui::DialogCode code) { dialogDone(code); }));
}

bool qmk_out_module_cfg::ShowDialog() {
  Trace("ShowDialog");
  AddFooter();
  module->LoadConfiguration(Form::StoredConfiguration(job->output_modules, node->name));
  webui::WTemplate* form = Form::PlaceForm(*this, 640, 580, Rows());
  form->setObjectName(std::string(frame_.prefix) + "_form");
  FillForm(form);
  return exec() == webui::DialogCode::Accepted;
}

void qmk_out_module_cfg::handle_clicked_ok() {
  Trace("handle_clicked_ok");
  std::string configuration;
  // Both module steps finish before the job is touched, so a throw in either leaves the job's
  // stored text unchanged and the dialog open.
  const bool made = Form::Guarded(node->name, [&] {
    SetParameters();
    configuration = module->GetConfiguration();
  });
  if (!made) return;
  Form::StoreConfiguration(job->output_modules, node->name, configuration);
  accept();
}

void qmk_out_module_cfg::dialogDone(webui::DialogCode) { Trace("dialogDone"); }
