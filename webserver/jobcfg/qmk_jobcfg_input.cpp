/*
 * Builds the job's input page and runs its first section, web upload and batch naming.
 * CreateLayoutView fills one container section by section and wraps it in a scrolling layout.
 * Controls start from the job's stored values; switches, rule texts and the upload size go back as
 * job parameters, while the batch base name is set in the job object, which is then saved. The
 * handlers use the job pointer and the control pointers set by AddWebUpload, so the page must be
 * built before a handler runs and this object must outlive the controls.
 */
#include "qmk_jobcfg_input.h"

#include "qmk_jobcfg_frame.h"
#include "qmk_jobcfg_input_support.h"

#include <webserver/dialogs/qmk_text_dialogs_hook.h>
#include <webserver/session/qmk_app.h>

#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>

#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WIntValidator.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <cstdlib>

namespace {

constexpr int kPageWidth = 500;
constexpr int kNameWidth = 240;
constexpr int kSizeWidth = 90;
constexpr int kMaxUploadKb = 999999;

// The slot names in braces are repeated in AddWebUpload's bindNew calls, so a slot has to be
// renamed in both places.
constexpr const char* kBatchNameTemplate =
    "<div class=\"form-inline\"><div class=\"form-group\">${leBatchNames}</div>"
    "<div class=\"form-group\">${leBatchNames_ValW}</div></div>";
constexpr const char* kMaxSizeTemplate =
    "<div class=\"form-inline\"><div class=\"form-group\">${cbmaxsize}</div>"
    "<div class=\"form-group\">${cbkb}</div></div>";

using OnRule = qmk_jobcfg_input::OnRule;

// The switches of the web upload section, in the page's order.
const qmk_jobcfg_input::Switch kCreateBatches{"input_allow_create_batches",
                                              "Permitir a los usuarios subir documentos desde el interface Web", "1",
                                              OnRule::leading_one};
const qmk_jobcfg_input::Switch kEntity{"input_force_entity_batches", "Los lotes deben pertenecer a una entidad", "0",
                                       OnRule::leading_one};
const qmk_jobcfg_input::Switch kSetName{
    "input_allow_set_batches_name", "Permitir a los usuarios fijar nombre para nuevos lotes", "0", OnRule::leading_one};
const qmk_jobcfg_input::Switch kAddToBatches{"input_allow_add_to_batches",
                                             "Permitir a los usuarios añadir ficheros a lotes existentes", "1",
                                             OnRule::leading_one};
// AddWebUpload disables this switch and the next, so they report the stored value, or on when
// nothing is stored, and cannot be changed here.
const qmk_jobcfg_input::Switch kUploadPdf{"input_allow_upload_pdf_files", "Permitir subir ficheros PDF", "1",
                                          OnRule::leading_one};
const qmk_jobcfg_input::Switch kUploadImages{"input_allow_upload_raster_files", "Permitir subir ficheros imagen.", "1",
                                             OnRule::leading_one};

// The labelled text fields of the section: key, label, default (the help text's default is
// translated).
struct TextRow {
  // Names the job parameter and doubles as the field's object name.
  const char* key;
  const char* label;
  const char* default_value;
  bool translated_default;
};
// The default expression wants at least one capital letter or digit after optional leading "_" or
// "-": "_LOTE 7" passes, "Lote" fails at its first small letter, and "__" fails for want of a
// letter or digit.
const TextRow kNameRules[] = {
    {"input_allow_set_batches_name_regexp", "Expresión regular para validar nombre del lote",
     "^[_-]*[A-Z0-9][A-Z0-9 _-]*$", false},
    {"input_allow_set_batches_name_help", "Mensaje de ayuda para ventana nombre del lote",
     "Mayúsculas, números, espacios o guión bajo", true},
};
// One constant for reading, storing and restoring the size, so the three cannot drift apart.
constexpr const char* kMaxSizeKey = "input_max_upload_size";

}  // namespace

// The rules part on texts such as "01" or "1 ": leading_one shows them on, exactly_one shows them
// off.
bool qmk_jobcfg_input::ShowsOn(const std::string& stored, OnRule rule) {
  return rule == OnRule::exactly_one ? stored == "1" : qmk_jobcfg_is_on(stored);
}

// The job is held as a plain pointer and may be null; code that reads its members has to test it
// first.
qmk_jobcfg_input::qmk_jobcfg_input(C_Varnex_Job* job) : job(job) {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::qmk_jobcfg_input");
}

// Does not free the job, which therefore has to be released by its owner.
qmk_jobcfg_input::~qmk_jobcfg_input() { CNFLogAv log(kInputTrace, "qmk_jobcfg_input::~qmk_jobcfg_input"); }

// The container owns the widgets, while the members keep plain pointers into it. A second call
// builds new widgets and points the members set by AddWebUpload at those.
std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_input::CreateLayoutView() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::CreateLayoutView");
  auto page = std::make_unique<webui::WContainerWidget>();
  page->setObjectName("jobcfg_input");
  AddWebUpload(page.get());
  AddSeparation(page.get());
  AddBlankPage(page.get());
  AddPdfImport(page.get());
  AddHotFolder(page.get());
  AddMail(page.get());
  return qmk_jobcfg_page_layout(std::move(page), kPageWidth);
}

std::unique_ptr<webui::WCheckBox> qmk_jobcfg_input::NewSwitch(const Switch& row, bool translated) const {
  auto box = std::make_unique<webui::WCheckBox>(translated ? InputLoc(row.caption) : std::string(row.caption));
  box->setObjectName(row.key);
  // The state is set before a click handler is connected, so showing a value does not store it.
  box->setChecked(ShowsOn(qmk_jobcfg_param(job, row.key, row.default_value), row.rule));
  return box;
}

webui::WCheckBox* qmk_jobcfg_input::AddStoredSwitch(webui::WContainerWidget* container, const Switch& row) {
  webui::WCheckBox* box = container->addWidget(NewSwitch(row));
  box->setInline(false);
  // Captures the key pointer by value instead of the row, so the row may be a temporary as long as
  // its key text lives on.
  box->clicked().connect([this, box, key = row.key](const webui::WMouseEvent&) { StoreSwitch(box, key); });
  return box;
}

void qmk_jobcfg_input::StoreSwitch(const webui::WCheckBox* box, const char* key) {
  qmk_jobcfg_store_for_session(job, key, box->isChecked() ? "1" : "0");
}

// The entry follows a successful save, so the log does not report a change that was refused or
// failed.
void qmk_jobcfg_input::SaveJobAndLog(const std::string& text) {
  if (qmk_jobcfg_save_job(job)) qmk_jobcfg_log_change(job, text);
}

void qmk_jobcfg_input::AddWebUpload(webui::WContainerWidget* page) {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::AddWebUpload");
  page->addWidget(qmk_jobcfg_heading("qmv/icons_o/24x24/earth.png", InputLoc("Opciones altas Web.")));
  for (const char* line : {"Subir ficheros desde el interface de usuario.", "Opciones de altas.", "Límites de subida."})
    page->addWidget(qmk_jobcfg_bold_line(InputLoc(line)));

  // Connects a click to a member handler and returns the box, so creation, connection and the
  // assignment to a member fit in one expression. The handlers find their box through that member,
  // which is set before the user can click.
  auto named = [this](webui::WCheckBox* box, void (qmk_jobcfg_input::*handler)()) {
    box->clicked().connect([this, handler](const webui::WMouseEvent&) { (this->*handler)(); });
    return box;
  };
  // Leaves the box unconnected: passing it through `named` makes it storable, and the two
  // upload-type boxes below stay display only.
  auto plain = [page, this](const Switch& row) {
    webui::WCheckBox* box = page->addWidget(NewSwitch(row));
    box->setInline(false);
    return box;
  };
  create_batches_box = named(plain(kCreateBatches), &qmk_jobcfg_input::handle_input_allow_create_batches_toggle);
  entity_box = named(plain(kEntity), &qmk_jobcfg_input::handle_input_force_entity_batches_toggle);

  page->addWidget(qmk_jobcfg_bold_line(InputLoc("Nombre base para los nuevos lotes.")));
  auto* name_row = page->addNew<webui::WTemplate>(kBatchNameTemplate);
  // Without a job the field starts empty, and its handler then returns before touching the job.
  batch_name_edit = name_row->bindNew<webui::WLineEdit>("leBatchNames", job ? job->batch_basename : std::string());
  batch_name_edit->setObjectName("leBatchNames");
  batch_name_edit->setWidth(webui::WLength(kNameWidth));
  // Stored once the user commits a change (not on every click into the field).
  batch_name_edit->changed().connect([this] { handle_input_leBatchNames(); });
  variables_button = name_row->bindNew<webui::WPushButton>("leBatchNames_ValW", "...");
  variables_button->setObjectName("leBatchNames_ValW");
  variables_button->clicked().connect([this](const webui::WMouseEvent&) { handle_input_leBatchNames_varW(); });

  set_name_box = named(plain(kSetName), &qmk_jobcfg_input::handle_input_allow_set_batches_name);
  for (const TextRow& row : kNameRules) {
    auto* label = page->addNew<webui::WLabel>(InputLoc(row.label), webui::TextFormat::Plain);
    label->setInline(false);
    // The help text is looked up in the user's language, but the expression must stay as written,
    // since a translated one could match other names.
    const std::string fallback = row.translated_default ? InputLoc(row.default_value) : row.default_value;
    auto* edit = page->addNew<webui::WLineEdit>(qmk_jobcfg_param(job, row.key, fallback));
    edit->setObjectName(row.key);
    edit->setWidth(webui::WLength(kNameWidth));
    label->setBuddy(edit);
    // The saver stores on later changes, so a default that is merely shown is not written to the
    // job.
    qmk_jobcfg_save_text(edit, job, row.key);
  }
  add_to_batches_box = named(plain(kAddToBatches), &qmk_jobcfg_input::handle_input_allow_add_to_batches_toggle);
  pdf_box = plain(kUploadPdf);
  pdf_box->disable();
  image_box = plain(kUploadImages);
  image_box->disable();

  auto* size_row = page->addNew<webui::WTemplate>(kMaxSizeTemplate);
  auto* caption =
      size_row->bindNew<webui::WCheckBox>("cbmaxsize", InputLoc("Tamaño máximo de subida en kb (-1 sin límite):"));
  // The box serves as the caption of the size field: it is fixed on, stores nothing and has no
  // handler.
  caption->setChecked(true);
  caption->disable();
  auto* size = size_row->bindNew<webui::WLineEdit>("cbkb", qmk_jobcfg_param(job, kMaxSizeKey, "2048"));
  size->setObjectName(kMaxSizeKey);
  size->setWidth(webui::WLength(kSizeWidth));
  // Takes -1 (no limit) to 999999; being mandatory, it also turns down an empty field. So "-1" and
  // "2048" are stored, while "1000000" and "" are refused.
  auto validator = std::make_shared<webui::WIntValidator>(-1, kMaxUploadKb);
  validator->setMandatory(true);
  size->setValidator(validator);
  // Only a size the validator takes is stored (then the job is saved); other text is refused
  // and the field shows the stored size again.
  size->changed().connect([this, size] {
    // Copied before the field is reset, so the refusal names what the user typed and not the
    // restored size.
    const std::string text = size->text();
    if (size->validate() != webui::ValidationState::Valid) {
      size->setText(qmk_jobcfg_param(job, kMaxSizeKey, "2048"));
      RefuseInputValue(text);
      return;
    }
    // The parameter goes first, and the job is saved only if that store succeeded.
    if (qmk_jobcfg_store_for_session(job, kMaxSizeKey, text)) qmk_jobcfg_save_job(job);
  });
}

// This and the three other switch handlers pass the box's current state to StoreSwitch, so they
// depend on AddWebUpload having set the box pointer.
void qmk_jobcfg_input::handle_input_allow_create_batches_toggle() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::handle_input_allow_create_batches_toggle");
  StoreSwitch(create_batches_box, kCreateBatches.key);
}

void qmk_jobcfg_input::handle_input_force_entity_batches_toggle() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::handle_input_force_entity_batches_toggle");
  StoreSwitch(entity_box, kEntity.key);
}

void qmk_jobcfg_input::handle_input_allow_set_batches_name() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::handle_input_allow_set_batches_name");
  StoreSwitch(set_name_box, kSetName.key);
}

void qmk_jobcfg_input::handle_input_allow_add_to_batches_toggle() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::handle_input_allow_add_to_batches_toggle");
  StoreSwitch(add_to_batches_box, kAddToBatches.key);
}

void qmk_jobcfg_input::handle_input_leBatchNames() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::handle_input_leBatchNames");
  if (!job) return;
  // Set in the job object first because the save writes that object; the log text below is then
  // built from the same value.
  job->batch_basename = batch_name_edit->text();
  // The entry keeps the spelling its readers know.
  SaveJobAndLog("BatcgName set to " + job->batch_basename);
}

void qmk_jobcfg_input::handle_input_leBatchNames_varW() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::handle_input_leBatchNames_varW");
  // A reference list of the variables a name may hold; nothing comes back from it.
  qmk_show_variables_dialog(InputLoc("Nombre del lote"));
}
