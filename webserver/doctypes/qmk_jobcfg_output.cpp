/*
 * Lets the user set what happens around a job's export and, for a chosen batch, link, configure,
 * delete and test its output modules. The task boxes write to the job at once, while the module
 * tools work on a tree filled from a loaded batch and have no effect before one is loaded. Linking
 * and deleting change the job, save it and load the batch again, so batch objects and tree nodes
 * must not be used after Reload. Calls into output components go through Guarded, whose false
 * result makes the caller stop.
 */
#include "qmk_jobcfg_output.h"

#include "OutputIcon.h"
#include "qmk_link_outcvmodule.h"
#include "qmk_out_ftp_cfg.h"
#include "qmk_out_mfiles.h"
#include "qmk_output_cfg_form.h"
#include "qmv_conv_facturae_cfg.h"
#include "varn_outputcfg_tree.h"

#include <webserver/dialogs/qmk_dlg_info.h>
#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/jobcfg/qmk_jobcfg_frame.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_batch_entry.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <core/output/ExportTasks.h>
#include <core/output/InstalledComponents.h>
#include <core/output/OutputComponents.h>
#include <core/users/qmv_user.h>
#include <core/users/varn_roles.h>

#include <webui/HtmlEscape.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>
#include <webui/WTreeView.h>
#include <webui/WVBoxLayout.h>

#include <fstream>
#include <optional>
#include <type_traits>

namespace {

// Serves both as a program id and as an instance name: handle_module_link keeps it unchanged as
// the name of the new node, and handle_module_delete refuses a node that has it.
constexpr const char* kRoot = "ScannedImageFormat";

// Needs a running session, because the application instance is dereferenced without a test.
std::string L(const char* text) { return qmk_loc(*qmk_app::instance(), text); }

// The form in which a box's state is stored and logged.
std::string Switched(const webui::WCheckBox* box) { return box->isChecked() ? "1" : "0"; }

// Takes plain text and escapes it, so callers must not pass markup or escaped text.
std::unique_ptr<webui::WText> Heading(const std::string& text) {
  auto heading = std::make_unique<webui::WText>("<h4>" + webui::escapeHtml(text) + "</h4>", webui::TextFormat::XHTML);
  heading->setInline(false);
  return heading;
}

void Notice(const std::string& text) { webui::WMessageBox::show(L("Atención"), text, webui::StandardButton::Ok); }

// The export's progress reaches the dialog given as its context.
int ExportProgress(void*, void* context, int, int, int total, int position, const std::string& text) {
  auto* dialog = static_cast<varn_progress_dialog*>(context);
  // A negative total means there is no position to show: the bar stays where it was and only the
  // text changes.
  if (total >= 0) dialog->SetPos(position, total);
  dialog->SetText(text);
  return 1;
}

// The report's text, its lines joined by CR LF; nothing when it cannot be read.
std::optional<std::string> ReportText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file gives no value, whereas an existing empty file gives an empty text; the
  // caller shows the second and not the first.
  if (path.empty() || !in) return std::nullopt;
  std::string text, line;
  for (bool first = true; std::getline(in, line); first = false) {
    // Reading in binary leaves the CR of a CR LF ending on the line. It is dropped here so that
    // joining does not double it: "a", CR LF, "b", LF becomes "a", CR LF, "b", with no break at
    // the end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += (first ? "" : "\r\n") + line;
  }
  // A UTF-8 byte order mark is removed, at the very start only: searching backwards from position
  // 0 can match nowhere else.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

}  // namespace

// The job is borrowed and used without null tests, so it must be a real job that outlives the
// page.
qmk_jobcfg_output::qmk_jobcfg_output(C_Varnex_Job* job) : job(job) {}

qmk_jobcfg_output::~qmk_jobcfg_output() = default;

// Widgets appear in the order they are added. The module title, toolbar and tree start hidden, and
// handle_batch_selected shows them once a batch has loaded. The tree object stays in this class
// while its view belongs to the page, since later handlers still need its model.
std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_output::CreateLayoutView() {
  auto page = std::make_unique<webui::WContainerWidget>();
  page->setObjectName("jobcfg_output");
  page->addNew<webui::WText>(
      "<h3><img src='qmv/icons_o/24x24/data_shared.png'/>" + webui::escapeHtml(L("Opciones de exportación.")) + "</h3>",
      webui::TextFormat::XHTML);
  AddExportOptions(page.get());
  AddBatchPicker(page.get());
  modules_title = page->addWidget(Heading(L("Módulos de salida.")));
  modules_title->hide();
  AddToolbar(page.get());
  tree = std::make_unique<varn_outputcfg_tree>();
  tree_view = page->addWidget(tree->CreateView());
  tree_view->setObjectName("output_tree");
  tree_view->hide();
  return qmk_jobcfg_page_layout(std::move(page), 500);
}

void qmk_jobcfg_output::AddExportOptions(webui::WContainerWidget* page) {
  page->addWidget(Heading(L("Opciones de validación.")));
  error_box = page->addNew<webui::WCheckBox>(L("Impedir exportar lotes con errores."));
  error_box->setObjectName("batch_out_noclose_with_errors");
  error_box->setChecked(job->batch_out_noclose_with_errors == 1);
  error_box->clicked().connect([this](const webui::WMouseEvent&) {
    job->batch_out_noclose_with_errors = error_box->isChecked() ? 1 : 0;
    // This setting is stored as a single member of the job, while the task boxes below save the
    // whole job.
    qmk_jobcfg_store_member(job, "batch_out_noclose_with_errors", Switched(error_box));
  });
  // The two task lists are read only to tick the boxes as the page is built; later clicks go the
  // other way, from the boxes to the job.
  const std::string& begin = job->task_OnExportBegin_cfg;
  const std::string& finish = job->task_OnExportFinish_cfg;
  page->addWidget(Heading("OnExportBegin"));
  begin_script_box = AddTaskBox(page, L("Ejecutar un VBScript."), "begin_script", "task_OnExportBegin_cfg/EXEVBSCRIPT",
                                ExportTasks::Has(begin, ExportTasks::kScript), false);
  AddScriptButton(page, "begin_script_edit");
  page->addWidget(Heading(L("OnExportFinish")));
  finish_script_box =
      AddTaskBox(page, L("Ejecutar un VBScript."), "finish_script", "task_OnExportFinish_cfg/EXEVBSCRIPT",
                 ExportTasks::Has(finish, ExportTasks::kScript), false);
  AddScriptButton(page, "finish_script_edit");
  empty_batch_box =
      AddTaskBox(page, L("Vaciar el lote una vez exportado."), "EMPTYBATCH", "task_OnExportFinish_cfg/EMPTYBATCH",
                 ExportTasks::Has(finish, ExportTasks::kEmptyBatch), true);
  mark_exported_box = AddTaskBox(page, L("Marcar documentos como exportados."), "MARKASEXPORTEDDOCS",
                                 "task_OnExportFinish_cfg/MARKASEXPORTEDDOCS",
                                 ExportTasks::Has(finish, ExportTasks::kMarkExported), true);
  delete_exported_box = AddTaskBox(page, L("Eliminar documentos exportados."), "DELETEEXPORTEDDOCS",
                                   "task_OnExportFinish_cfg/DELETEEXPORTEDDOCS",
                                   ExportTasks::Has(finish, ExportTasks::kDeleteExported), true);
  delete_batch_box =
      AddTaskBox(page, L("Eliminar el lote una vez exportado. (debe estar vacio)"), "DELETEBATCH",
                 "task_OnExportFinish_cfg/DELETEBATCH", ExportTasks::Has(finish, ExportTasks::kDeleteBatch), true);
}

webui::WCheckBox* qmk_jobcfg_output::AddTaskBox(webui::WContainerWidget* page, const std::string& caption,
                                                const char* object_name, const std::string& log_key, bool ticked,
                                                bool block) {
  auto* box = page->addNew<webui::WCheckBox>(caption);
  box->setObjectName(object_name);
  box->setInline(!block);
  box->setChecked(ticked);
  // The handler is shared by all the task boxes and reads each of them, not just its own, so every
  // box pointer must be set before the first click. AddExportOptions sets them all while the page
  // is built. The log entry is written after the save.
  box->clicked().connect([this, box, log_key](const webui::WMouseEvent&) {
    UpdateOnExportFinishOptions();
    qmk_jobcfg_log_change(job, qmk_jobcfg_setting_text(log_key, Switched(box)));
  });
  return box;
}

void qmk_jobcfg_output::AddScriptButton(webui::WContainerWidget* page, const char* object_name) {
  auto* button = page->addNew<webui::WPushButton>(L("Editar script"));
  button->setObjectName(object_name);
  button->setIcon("qmv/icons_o/16x16/scroll.png");
  button->clicked().connect([](const webui::WMouseEvent&) {
    webui::WMessageBox::show("Action", "Not ready yet!!", webui::StandardButton::Ok);
  });
}

// Writes both lists anew from the boxes instead of editing the one that changed, so the job
// matches what the page shows after every click. The finish flags are passed by position: with
// only the script and the batch deletion ticked, the list gets true, false, false, false, true.
void qmk_jobcfg_output::UpdateOnExportFinishOptions() {
  job->task_OnExportBegin_cfg = ExportTasks::BeginList(begin_script_box->isChecked());
  job->task_OnExportFinish_cfg = ExportTasks::FinishList(
      {finish_script_box->isChecked(), empty_batch_box->isChecked(), mark_exported_box->isChecked(),
       delete_exported_box->isChecked(), delete_batch_box->isChecked()});
  qmk_jobcfg_save_job(job);
}

void qmk_jobcfg_output::AddBatchPicker(webui::WContainerWidget* page) {
  page->addWidget(Heading(L("Seleccione un lote de trabajo para configurar salida.")));
  batch_combo = page->addNew<webui::WComboBox>();
  batch_combo->setObjectName("output_batch");
  batch_combo->setWidth(webui::WLength(480));
  // An empty first entry lets the page open without a batch, so none is loaded until the user
  // picks one. Without a logged-in user it is the only entry.
  batch_combo->addItem("");
  qmk_app* app = qmk_app::instance();
  if (app && app->has_user()) {
    std::vector<qmk_batch_entry> list;
    // Fills the list with the user's batches of this job, with kBatchesOffered passed as the
    // limit. Only names go into the box, and the chosen batch is later loaded by its name.
    qmv_user::get_user_batch_list(app->client(), app->user(), varn_sys_rolname(varn_role_index), job->GetGuid(), list,
                                  kBatchesOffered);
    for (const qmk_batch_entry& entry : list) batch_combo->addItem(entry.batch_name);
  }
  batch_combo->sactivated().connect([this](const std::string&) { handle_batch_selected(); });
}

void qmk_jobcfg_output::AddToolbar(webui::WContainerWidget* page) {
  toolbar = page->addNew<webui::WToolBar>();
  toolbar->setObjectName("output_toolbar");
  // Each row describes one button and the method it runs, so a new tool needs a row here and a
  // method without parameters.
  struct Button {
    const char* name;
    const char* caption;
    const char* icon;
    const char* tooltip;
    void (qmk_jobcfg_output::*action)();
    bool separator_before;
  } buttons[] = {
      {"module_link", nullptr, "qmv/icons_o/24x24/plus.png", "Añadir módulo", &qmk_jobcfg_output::handle_module_link,
       false},
      {"module_delete", nullptr, "qmv/icons_o/24x24/delete.png", "Borrar módulo",
       &qmk_jobcfg_output::handle_module_delete, false},
      {"module_cfg", "Configurar", "qmv/icons_o/24x24/gearwheels.png", "Configurar módulo",
       &qmk_jobcfg_output::handle_module_cfg, true},
      {"module_export", "Exportar", "qmv/icons_o/24x24/server_into.png", "Ejecutar una exportación de prueba",
       &qmk_jobcfg_output::handle_module_exporttest, true},
  };
  for (const Button& b : buttons) {
    if (b.separator_before) toolbar->addSeparator();
    // A null caption gives a button with an icon only; it must not reach the translation.
    auto button = std::make_unique<webui::WPushButton>(b.caption ? L(b.caption) : "");
    button->setObjectName(b.name);
    button->setIcon(b.icon);
    button->setToolTip(L(b.tooltip));
    // Copied because the button table is local: the handler runs after this method has returned
    // and could not use a reference into it.
    auto action = b.action;
    button->clicked().connect([this, action](const webui::WMouseEvent&) { (this->*action)(); });
    toolbar->addButton(std::move(button));
  }
  toolbar->hide();
}

void qmk_jobcfg_output::handle_batch_selected() {
  // The previous batch is released before anything else, so with the empty entry chosen no batch
  // is left and SelectedNode returns null for every tool.
  batch.reset();
  const std::string name = batch_combo->currentText();
  if (name.empty()) return;
  // Hidden before loading and shown again only on success, so a failed load does not leave tools
  // and a tree for a batch that is not there.
  modules_title->hide();
  toolbar->hide();
  tree_view->hide();
  qmk_app* app = qmk_app::instance();
  batch = std::make_unique<C_Varnex_Batch>(app->client(), 0, job);
  qmk_progress_scope progress(app, "Progress", "Loading batch");
  progress.attach(5);
  const int loaded = batch->Load(job->job_basedir(), name, 0, 1, "");
  // The progress display is closed before the outcome is handled, so it is gone when the error
  // message appears.
  progress.close();
  // Only 1 counts as loaded; any other result drops the half-made batch, which keeps the rule that
  // a non-null batch is a loaded one.
  if (loaded != 1) {
    batch.reset();
    Notice(L("No se puede cargar el lote"));
    return;
  }
  modules_title->show();
  toolbar->show();
  tree_view->show();
  // The tree gets a plain pointer to the batch, which this class continues to own.
  tree->Populate(batch.get());
}

// Gives null without a batch, without a selection or for an item that carries no record, so one
// test covers all three for the callers. Of several selected items the first is used. The batch is
// tested first because the tree can still hold items after the batch has gone.
CPanelBM* qmk_jobcfg_output::SelectedNode() const {
  if (!batch) return nullptr;
  const std::vector<webui::WModelIndex> selected = tree_view->selectedIndexes();
  if (selected.empty()) return nullptr;
  return varn_outputcfg_tree::RecordOf(tree->model()->itemFromIndex(selected.front()));
}

// True means the call ran to its end, not that it had the wanted outcome; callers keep that in a
// variable of their own.
bool qmk_jobcfg_output::Guarded(const std::string& module, const std::function<void()>& call) {
  return qmk_output_cfg_form::Guarded(module, call);
}

namespace {

// The chain object of that instance name in the batch's list; null when none.
template <class Entry>
auto ChainObject(const std::vector<Entry>& list, const std::string& name) -> decltype(list.front().object.get()) {
  // The return type mentions the front element only inside decltype, which does not evaluate it,
  // so an empty list is allowed and ends in null. The first entry with the name wins.
  for (const Entry& entry : list)
    if (entry.name == name) return entry.object.get();
  return nullptr;
}

// Runs a settings dialog on the page's job; true when it was accepted. A failing component
// call shows a message naming the module and leaves the job unchanged. The dialog's class is
// named by the caller, since `member` may be one it inherits.
template <class Dialog, class Component>
bool RunSettings(const std::string& title, C_Varnex_Job* job, CPanelBM* node, Component* component,
                 std::type_identity_t<Component * Dialog::*> member) {
  // The dialog works directly on the job, so both module lists are copied first and put back if a
  // call fails halfway. A cancelled dialog passes without a restore: it must not leave edits
  // behind when it returns false.
  const std::vector<C_Varnex_Job::Module> converters = job->converters, modules = job->output_modules;
  Dialog dialog(title);
  dialog.job = job;
  dialog.node = node;
  // The type_identity_t in the signature keeps this argument out of template deduction. Component
  // then comes from the object alone, and a pointer to a member of a base class can convert to one
  // of Dialog.
  dialog.*member = component;
  bool accepted = false;
  // Two answers are kept apart here: Guarded tells whether the dialog ran without failing,
  // accepted whether the user confirmed it.
  if (qmk_output_cfg_form::Guarded(node->name, [&] { accepted = dialog.ShowDialog(); })) return accepted;
  job->converters = converters;
  job->output_modules = modules;
  return false;
}

}  // namespace

// Opens the settings dialog that fits the selected node. The component itself tells its kind
// through the "qmv_module" parameter, so the choice does not depend on the node's name. An output
// module answering "varn_out_ftp" gets the FTP dialog; a kind not listed here opens nothing and
// saves nothing.
void qmk_jobcfg_output::handle_module_cfg() {
  CNFLogAv("varn_qmv.exe", "qmk_jobcfg_output::handle_module_cfg");
  CPanelBM* node = SelectedNode();
  if (!node) return;
  bool accepted = false;
  if (node->converter) {
    IVarn_converter* converter = ChainObject(batch->GetOutConverters(), node->name);
    std::string kind;
    // A node whose object is not in the batch's list is ignored, and a component that fails while
    // giving its kind ends the action before a dialog is made.
    if (!converter || !Guarded(node->name, [&] { kind = converter->GetParameter("qmv_module"); })) return;
    if (kind == "qmv_conv_facturae")
      accepted =
          RunSettings<qmv_conv_facturae_cfg>("Facturae", job, node, converter, &qmv_conv_facturae_cfg::converter);
  } else {
    IVarn_outmod* module = ChainObject(batch->GetOutModules(), node->name);
    std::string kind;
    if (!module || !Guarded(node->name, [&] { kind = module->GetParameter("qmv_module"); })) return;
    if (kind == "varn_out_ftp")
      accepted =
          RunSettings<qmk_out_ftp_cfg>(L("Configuración salida FTP"), job, node, module, &qmk_out_ftp_cfg::module);
    else if (kind == "varn_out_mfiles")
      accepted =
          RunSettings<qmk_out_mfiles>(L("Configuración salida M-FILES"), job, node, module, &qmk_out_mfiles::module);
  }
  // Only accepted settings are saved. Unlike linking and deleting, this does not load the batch
  // again.
  if (accepted) qmk_jobcfg_save_job(job);
}

// Removes everything below an item from the job and the tree, deepest first. It takes child 0 each
// time because removing a row moves the next one up. Deleting converter P, which holds converter C
// with output M and then output O, removes M, C and O in that order; P itself is left to
// handle_module_delete. An item without a record only loses its row.
void qmk_jobcfg_output::DeleteChilds(webui::WStandardItem* item) {
  while (item->rowCount() > 0) {
    CPanelBM* child = varn_outputcfg_tree::RecordOf(item->child(0));
    if (child && child->converter) {
      DeleteChilds(item->child(0));
      job->ConversionModuleRemove(child->name);
    } else if (child) {
      job->OutputModuleRemove(child->name);
    }
    item->removeRow(0);
  }
}

void qmk_jobcfg_output::handle_module_delete() {
  CPanelBM* node = SelectedNode();
  if (!node) return;
  // The entry point for documents cannot be removed, so this is settled before the question is
  // asked.
  if (node->name == kRoot) {
    Notice(L("El módulo de entrada de documentos desde Varnex no puede ser eliminado"));
    return;
  }
  const std::string question = OutputFilled(L("¿Desea quitar el módulo %s de la configuración?"), node->name);
  if (webui::WMessageBox::show(L("Atención"), question, webui::StandardButton::Yes | webui::StandardButton::No) !=
      webui::StandardButton::Yes)
    return;
  webui::WStandardItem* item = node->item;
  const std::string name = node->name;
  if (node->converter) {
    // Only converters have modules linked below them. Those must leave the job before their
    // parent, or they would refer to one that no longer exists.
    DeleteChilds(item);
    job->ConversionModuleRemove(name);
  } else {
    job->OutputModuleRemove(name);
  }
  // The job is saved before Reload, which builds a new batch from it and fills the tree again.
  qmk_jobcfg_save_job(job);
  Reload();
}

void qmk_jobcfg_output::handle_module_link() {
  CPanelBM* node = SelectedNode();
  // New modules can hang only from a converter; for an output module the button does nothing.
  if (!node || !node->converter) return;
  qmk_link_outcvmodule dialog("Link module");
  dialog.batch = batch.get();
  dialog.parent_node = node;
  // The icons are built under Guarded because that asks the components. If it fails, the dialog is
  // not shown, and a cancelled dialog also ends here with the job unchanged.
  if (!Guarded(node->name, [&] { dialog.BuildIcons(); }) || !dialog.ShowDialog()) return;
  // Names are checked only against modules of the kind being added: a new output is compared with
  // the outputs and a new converter with the converters.
  std::vector<std::string> taken;
  if (dialog.chosen_is_output)
    for (const auto& module : batch->GetOutModules()) taken.push_back(module.name);
  else
    for (const auto& converter : batch->GetOutConverters()) taken.push_back(converter.name);
  // The kRoot program id keeps its fixed name, which the deletion check relies on. Others get a
  // name made from the parent, the chosen key and the names already taken.
  std::string name = dialog.chosen_progid == kRoot
                         ? dialog.chosen_progid
                         : InstalledComponents::LinkedName(node->name, L("a"), dialog.chosen_key, taken);
  const int added = dialog.chosen_is_output ? job->AddOutputModule(node->name, dialog.chosen_progid, name, nullptr)
                                            : job->AddConversionModule(node->name, dialog.chosen_progid, name, nullptr);
  // Zero means the job refused the module. The job's own error text is then logged and shown, and
  // nothing is saved.
  if (!added) {
    CNFLogAv("varn_qmv.exe", "qmk_jobcfg_output::handle_module_link")
        .syslog(__FILE__, __LINE__, CNFLogAv::kError, job->GetModuleError());
    Notice(job->GetModuleError());
    return;
  }
  qmk_jobcfg_save_job(job);
  Reload();
}

void qmk_jobcfg_output::handle_module_exporttest() {
  if (!batch) return;
  // Exactly at the limit the export starts without asking. The figure in the question is fixed
  // text, so it has to change together with the constant and the translations.
  if (batch->GetDocumentCount() > kExportQuestionAbove &&
      webui::WMessageBox::show(
          L("Atención"), L("El lote tiene más de 20 documentos y puede tardar en exportarse, ¿Desea continuar?."),
          webui::StandardButton::Yes | webui::StandardButton::Cancel) != webui::StandardButton::Yes)
    return;
  qmk_progress_scope progress(qmk_app::instance(), "Exporting batch", "Loading batch");
  int result = 0;
  const bool ran = Guarded(batch->GetName(),
                           [&] { result = batch->ExportBatch(1, 0, &ExportProgress, progress.dialog(), nullptr); });
  progress.close();
  // A component failure ends the test here, before the result is looked at, since it would still
  // be 0.
  if (!ran) return;
  // A result of 2 means the batch was refused because of errors, so no report is opened; any other
  // result goes on to the report.
  if (result == 2) {
    Notice(L("No se puede exportar un lote con errores."));
  } else {
    std::optional<std::string> report = ReportText(batch->GetExportReportPath());
    if (!report) return;
    qmk_dlg_info(L("Informe de salida")).ShowDialog(*report);
  }
  Reload();
}

// Loads the batch chosen in the box again, which replaces the batch, its module objects and the
// tree. Pointers from SelectedNode taken earlier must not be used after it.
void qmk_jobcfg_output::Reload() {
  batch.reset();
  handle_batch_selected();
}
