/*
 * Builds the page that configures how a job's batches flow: a section for each stage, the
 * processing delay and the deletion of old batches. A switch takes its first state from a job
 * parameter, with a default for jobs that have none, and a click writes "1" or "0" back through
 * StoreSwitch. The parameter key is also the object name of the widget, so renaming one renames
 * the other. Building the page has an effect of its own, as it stores the processing parameter.
 * The handlers read widget pointers that CreateLayoutView sets, so it has to run first.
 */
#include "qmk_jobcfg_flow.h"

#include "qmk_jobcfg_frame.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>

#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WIntValidator.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WRegExpValidator.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <cstdlib>
#include <functional>

namespace {

constexpr int kPageWidth = 200;
constexpr int kMinutesWidth = 50;
constexpr int kMaxDelayMinutes = 1440;
// StoreDays enforces this limit, and its message spells out the same 2, so both have to change
// together.
constexpr int kMinDays = 2;

// These keys are the names the values are stored under; after renaming one, jobs with a value
// under the old key would show the default again.
constexpr const char* kPreclassKey = "job_flow_pre_class_stage";
constexpr const char* kProcessingKey = "job_flow_processing";
constexpr const char* kDelayKey = "job_flow_processing_delay";
constexpr const char* kDelayMinutesKey = "job_flow_processing_delay_min";
constexpr const char* kPostclassKey = "job_flow_post_class_stage";
constexpr const char* kTemplateCfgKey = "job_flow_template_cfg";
constexpr const char* kIndexKey = "job_flow_index";
constexpr const char* kApprovalKey = "job_flow_approval";
constexpr const char* kDeleteKey = "job_flow_deleteoldbatches";
constexpr const char* kSnapshotKey = "job_flow_deleteoldbatchessnapshot";
constexpr const char* kDaysKey = "job_flow_deleteoldbatchesdays";
constexpr const char* kStateKey = "job_flow_deleteoldbatchesstate";

// The batch states whose old batches are deleted; not translated.
constexpr const char* kStates[] = {"any", "exported", "export_error_status", "exported/export_error_status",
                                   "processed"};

// ${id:processdelaymin} needs the "id" function that AddProcessing registers; the other names must
// match the ones it binds.
constexpr const char* kDelayTemplate =
    "<div class=\"form-inline\">\t<div class=\"form-group\">${cbprocessdelay}</div>\t<div class=\"form-inline\">\t"
    "<label for=\"${id:processdelaymin}\" style=\"font-weight: normal;\">${label_processdelaymin}</label>\t"
    "${processdelaymin}</div></div>";

std::string Loc(const char* text) { return qmk_loc(*qmk_app::instance(), text); }

// The integer at the start of the text, 0 when there is none (as the C library reads it).
long LeadingNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

// The job is not owned and may be null: the page then shows the defaults and nothing is stored.
qmk_jobcfg_flow::qmk_jobcfg_flow(C_Varnex_Job* job) : job(job) {}

std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_flow::CreateLayoutView() {
  auto page = std::make_unique<webui::WContainerWidget>();
  page->setObjectName("jobcfg_flow");
  webui::WContainerWidget* container = page.get();

  // A Section holds bare pointers to string literals, so it can be a local that is gone once the
  // page is built. Its texts are translated when they are added, not here.
  const Section preclass{"qmv/icons/24x24/funnel_preferences.png", "Fase pre-clasificación.",
                         "La pre-clasificación es ejecutada cuando es creado un nuevo lote, o cuando nuevos "
                         "documentos son añadidos al lote, y permite ordenar, borrar, y actualizar documentos."};
  AddSection(container, preclass);
  // The "0" is what a job without a stored value shows. Document type configuration and manual
  // indexing pass "1" instead, so they appear switched on for such a job. Showing a default does
  // not store it.
  preclass_switch = AddSwitch(container, "Activar fase de pre-clasificación para este trabajo", kPreclassKey, "0",
                              [this] { handle_input_preclass(); });
  AddDescription(container, preclass);

  AddProcessing(container);

  const Section postclass{"qmv/icons/24x24/funnel_preferences.png", "Fase pos-clasificado.",
                          "La pos-clasificación es ejecutada despues de crear un nuevo lote, o cuando nuevos "
                          "documentos son añadidos al lote, y permite ordenar, borrar, y actualizar documentos.."};
  AddSection(container, postclass);
  postclass_switch = AddSwitch(container, "Activar fase de pos-clasificación", kPostclassKey, "0",
                               [this] { handle_input_postclass(); });
  AddDescription(container, postclass);

  const Section templatecfg{"qmv/icons/24x24/form_red_edit.png", "Configuración de tipos de documento.",
                            "Configuración de tipos es ejecutada despues del procesado o la pos-clasificación, "
                            "permite configurar la extracción de datos de los documentos. Lo documentos "
                            "configurados serán reprocesados al finalizar esta fase."};
  AddSection(container, templatecfg);
  templatecfg_switch = AddSwitch(container, "Activar configuración de tipos de documento", kTemplateCfgKey, "1",
                                 [this] { handle_input_templatecfg(); });
  AddDescription(container, templatecfg);

  const Section index{"qmv/icons/24x24/keyboard_key.png", "Indexación manual y corrección de errores.",
                      "Activar entrada manual y corrección de errores en lotes de este trabajo."};
  AddSection(container, index);
  index_switch = AddSwitch(container, "Activar entrada manual de datos y corrección de errores", kIndexKey, "1",
                           [this] { handle_input_index(); });
  AddDescription(container, index);

  const Section approval{"qmv/icons/24x24/rubberstamp.png", "Fase aprobación final.",
                         "Permite aprobar/rechazar documentos."};
  AddSection(container, approval);
  approval_switch =
      AddSwitch(container, "Activar aprobación de documentos", kApprovalKey, "0", [this] { handle_input_approval(); });
  AddDescription(container, approval);

  AddDeletion(container);
  return qmk_jobcfg_page_layout(std::move(page), kPageWidth);
}

void qmk_jobcfg_flow::AddSection(webui::WContainerWidget* page, const Section& section) {
  page->addWidget(qmk_jobcfg_heading(section.icon, Loc(section.title)));
}

void qmk_jobcfg_flow::AddDescription(webui::WContainerWidget* page, const Section& section) {
  page->addNew<webui::WText>(Loc(section.description), webui::TextFormat::Plain);
}

// Returns the box unattached and without a click handler, so that it can go into the page
// (AddSwitch) or into a template (the delay switch).
std::unique_ptr<webui::WCheckBox> qmk_jobcfg_flow::MakeSwitch(const char* label, const std::string& key,
                                                              const char* default_value) {
  auto box = std::make_unique<webui::WCheckBox>(Loc(label));
  box->setInline(false);
  box->setObjectName(key);
  // Only a stored number equal to 1 checks the box; an empty text, "0" or "2" leaves it clear.
  box->setChecked(qmk_jobcfg_is_on(qmk_jobcfg_param(job, key, default_value)));
  return box;
}

webui::WCheckBox* qmk_jobcfg_flow::AddSwitch(webui::WContainerWidget* page, const char* label, const std::string& key,
                                             const char* default_value, std::function<void()> on_click) {
  webui::WCheckBox* box = page->addWidget(MakeSwitch(label, key, default_value));
  // The connection keeps its own copy of the handler. The handlers passed in capture this, so the
  // page object must live as long as its widgets.
  box->clicked().connect([on_click = std::move(on_click)](const webui::WMouseEvent&) { on_click(); });
  return box;
}

void qmk_jobcfg_flow::AddProcessing(webui::WContainerWidget* page) {
  const Section processing{"qmv/icons/32x32/eye_scan.png", "Procesado de documentos.",
                           "Procesado de documentos es ejecutado una vez creado y/o preclasificado un lote, ejecuta "
                           "enderezado, procesado de imagen, OCR, etc..."};
  AddSection(page, processing);
  // Processing is always on: building the page stores it, without an entry.
  qmk_app* app = qmk_app::instance();
  // Has to come before MakeSwitch reads the same key; a job that had "0" stored would otherwise
  // show the box clear.
  if (app && job) qmk_job::set_param(app->client(), job->Id, kProcessingKey, "1");
  processing_switch =
      page->addWidget(MakeSwitch("Activar procesado de documentos en este trabajo", kProcessingKey, "1"));
  // MakeSwitch connects no click and the box is disabled, so the user cannot change this value
  // here.
  processing_switch->disable();

  auto delay = std::make_unique<webui::WTemplate>(kDelayTemplate);
  delay->addFunction("id", &webui::WTemplate::Functions::id);
  // The box goes into the template instead of straight into the page, which is why AddSwitch is
  // not used and the click is connected by hand.
  processing_delay_switch =
      delay->bindWidget("cbprocessdelay", MakeSwitch("Comenzar procesado con una espera", kDelayKey, "0"));
  processing_delay_switch->clicked().connect([this](const webui::WMouseEvent&) { handle_input_processing_delay(); });
  auto* minutes = delay->bindNew<webui::WLineEdit>("processdelaymin", qmk_jobcfg_param(job, kDelayMinutesKey, "15"));
  minutes->setObjectName(kDelayMinutesKey);
  minutes->setWidth(webui::WLength(kMinutesWidth));
  // Accepts 0 to 1440, and setMandatory makes an empty field invalid too.
  auto validator = std::make_shared<webui::WIntValidator>(0, kMaxDelayMinutes);
  validator->setMandatory(true);
  minutes->setValidator(validator);
  // Validates the stored text at once, so a value outside the range is marked before the user
  // edits anything.
  minutes->validate();
  delay->bindString("label_processdelaymin", Loc("Minutos de espera"), webui::TextFormat::Plain);
  // The field has no member of its own, so its pointer travels in the capture to StoreMinutes.
  minutes->changed().connect([this, minutes] { StoreMinutes(minutes); });
  page->addWidget(std::move(delay));
  AddDescription(page, processing);
}

void qmk_jobcfg_flow::AddDeletion(webui::WContainerWidget* page) {
  // The description stays empty because this section never calls AddDescription; AddSection reads
  // just the icon and the title.
  AddSection(page, {"qmv/icons_o/24x24/delete.png", "Eliminar lotes antiguos.", ""});
  // The handler reads deleteoldbatches_switch through this when clicked, after the assignment is
  // done. Capturing the pointer itself would copy the null it still holds while AddSwitch runs.
  // The same goes for snapshot_switch.
  deleteoldbatches_switch = AddSwitch(page, "Eliminar lotes con más de n días", kDeleteKey, "0",
                                      [this] { StoreSwitch(deleteoldbatches_switch, kDeleteKey); });
  snapshot_switch = AddSwitch(page, "Hacer un snapshot del lote antes de eliminarlo", kSnapshotKey, "1",
                              [this] { StoreSwitch(snapshot_switch, kSnapshotKey); });

  page->addNew<webui::WText>(Loc("Días de antiguedad de los lotes a eliminar"), webui::TextFormat::Plain);
  days_field = page->addNew<webui::WLineEdit>(qmk_jobcfg_param(job, kDaysKey, "60"));
  days_field->setObjectName(kDaysKey);
  // Digits only, at least one: "60" passes, while an empty text or "-5" is marked. The lower limit
  // is not part of the pattern; StoreDays tests it.
  auto validator = std::make_shared<webui::WRegExpValidator>("^\\d+$");
  validator->setMandatory(true);
  days_field->setValidator(validator);
  days_field->setInline(false);
  days_field->changed().connect([this] { StoreDays(); });

  page->addNew<webui::WText>(Loc("Eliminar solo lotes en el estado"), webui::TextFormat::Plain);
  state_list = page->addNew<webui::WComboBox>();
  state_list->setObjectName(kStateKey);
  for (const char* state : kStates) state_list->addItem(state);
  // A job without a stored state gets "exported", the second entry. A stored text that matches no
  // entry selects nothing here, and the list keeps the entry it starts with.
  const std::string stored = qmk_jobcfg_param(job, kStateKey, "exported");
  for (int i = 0; i < state_list->count(); ++i)
    if (state_list->itemText(i) == stored) state_list->setCurrentIndex(i);
  state_list->setInline(false);
  // Every click stores the entry then shown, as a choice does.
  state_list->clicked().connect([this](const webui::WMouseEvent&) { StoreState(); });
  state_list->changed().connect([this] { StoreState(); });
}

// Each handler pairs a switch with its key. StoreSwitch dereferences the box, so these need
// CreateLayoutView to have run.
void qmk_jobcfg_flow::handle_input_preclass() { StoreSwitch(preclass_switch, kPreclassKey); }
void qmk_jobcfg_flow::handle_input_processing_delay() { StoreSwitch(processing_delay_switch, kDelayKey); }
void qmk_jobcfg_flow::handle_input_postclass() { StoreSwitch(postclass_switch, kPostclassKey); }
void qmk_jobcfg_flow::handle_input_templatecfg() { StoreSwitch(templatecfg_switch, kTemplateCfgKey); }
void qmk_jobcfg_flow::handle_input_index() { StoreSwitch(index_switch, kIndexKey); }
void qmk_jobcfg_flow::handle_input_approval() { StoreSwitch(approval_switch, kApprovalKey); }

void qmk_jobcfg_flow::StoreSwitch(const webui::WCheckBox* box, const std::string& key) {
  qmk_jobcfg_store_for_session(job, key, box->isChecked() ? "1" : "0");
}

void qmk_jobcfg_flow::StoreMinutes(webui::WLineEdit* minutes) {
  // Stored as typed; the validator only marks the field.
  minutes->validate();
  const std::string value = minutes->text();
  qmk_app* app = qmk_app::instance();
  if (!app || !job) return;
  // The parameter is written first, then the job object is saved, and the entry is logged only
  // when that save succeeds. qmk_jobcfg_save_job has by then told the user about a failure, so the
  // early return stays silent.
  qmk_job::set_param(app->client(), job->Id, kDelayMinutesKey, value);
  if (!qmk_jobcfg_save_job(job)) return;
  qmk_jobcfg_log_change(job, std::string(kDelayMinutesKey) + " set to " + value);
}

void qmk_jobcfg_flow::StoreDays() {
  const std::string value = days_field->text();
  // An empty text reads as 0 and "1" as 1, so both are refused with the message and the stored
  // value stays as it was; "2" is the lowest accepted. The field keeps what was typed.
  if (LeadingNumber(value) < kMinDays) {
    webui::WMessageBox::show(Loc("Atención"), Loc("Mínimo 2 días"), webui::StandardButton::Ok);
    return;
  }
  qmk_jobcfg_store_for_session(job, kDaysKey, value);
}

void qmk_jobcfg_flow::StoreState() {
  // The index is -1 when no entry is selected, and there is nothing to store then.
  if (state_list->currentIndex() < 0) return;
  // The text is stored rather than the position, so reordering kStates does not change the meaning
  // of stored jobs.
  qmk_jobcfg_store_for_session(job, kStateKey, state_list->currentText());
}
