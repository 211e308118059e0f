/*
 * Builds the document processing page and writes each change to the job as it is made. The steps
 * come from a block table and a parallel table of codes; the codes of ticked steps are joined into
 * one text in the job, which in turn decides the boxes ticked at opening. Most other controls are
 * bound to a job field by member pointer: a few helpers create the widget, show the field and, on
 * a change, write the field and store it under a key. The page reads the job while it is being
 * built, so it needs a loaded one.
 */
#include "qmk_jobcfg_proc.h"

#include "qmk_jobcfg_frame.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>

#include <webui/WBorderLayout.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <common/HtmlEscape.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr int kSubOptionMargin = 80;
constexpr int kListWidth = 300;

// A text shown as it stands, or looked up.
struct Caption {
  const char* text;
  bool looked_up;
};

std::string Shown(const Caption& caption) {
  return caption.looked_up ? qmk_loc(*qmk_app::instance(), caption.text) : caption.text;
}

std::string Loc(const char* text) { return qmk_loc(*qmk_app::instance(), text); }

std::string IconHtml(const std::string& icon) { return "<img src='" + HtmlEscaped(icon) + "'/>"; }

// The text form of a switch, as handed to the store calls; fields of type int hold 1 or 0 beside
// it.
std::string Switched(const webui::WCheckBox* box) { return box->isChecked() ? "1" : "0"; }

// A list under its label (looked up), named by its key.
webui::WComboBox* AddList(webui::WContainerWidget* parent, const char* label, const char* key) {
  // Plain format keeps a looked-up label from being read as markup, and the block setting puts the
  // list below it.
  parent->addNew<webui::WText>(Loc(label), webui::TextFormat::Plain)->setInline(false);
  auto* list = parent->addNew<webui::WComboBox>();
  list->setObjectName(key);
  list->setWidth(webui::WLength(kListWidth));
  return list;
}

// The caller still owns the result, because a step's box may go into an options panel before it
// reaches the page.
std::unique_ptr<webui::WCheckBox> BlockBox(const std::string& caption, const std::string& name) {
  auto box = std::make_unique<webui::WCheckBox>(caption);
  box->setInline(false);
  box->setObjectName(name);
  return box;
}

// A step's block: its icon, box caption and description.
struct Step {
  const char* icon;
  Caption caption;
  Caption description;  // "<i>…</i>" as it stands, plain text when looked up
};

// Position ties a block to its entry in kStepCodes and step_boxes and to the order of the saved
// codes, so a block moved here must have its code moved too. kOcrStep and kTypeDetectStep name
// positions in the same list. Descriptions that are not looked up reach the page as markup and may
// hold tags; looked-up ones are escaped and would show their tags as text.
const Step kStepBlocks[qmk_jobcfg_proc::kSteps] = {
    {"qmv/icons/32x32/cut.png",
     {"Crop images to remove border", false},
     {"<i>Remove border of the documents, only recommended on documents with excessive borders.</i>", false}},
    {"qmv/icons/32x32/proc_deskew_images.png",
     {"Deskew images to correct orientation.", false},
     {"<i>Deskew allows to correct image orientation, recommended on all scanned document types</i>", false}},
    {"qmv/icons/32x32/potion_green.png",
     {"Image pre-processing.", false},
     {"<i>Image pre-processing allows to execute special filter to improve image quality/size. Recommended only on "
      "color images.</i>",
      false}},
    {"qmv/icons/32x32/document_find.png",
     {"Full page OCR.", false},
     {"<i>Perform a full page OCR to enhanced Zonal OCR an line extraction.</i>", false}},
    {"qmv/icons/32x32/document_find.png",
     {"Detección de idioma.", true},
     {"<i>Detects the language of the document automatically.</i>", false}},
    {"qmv/icons/32x32/text_code_line.png",
     {"OCR Triggers.", false},
     {"<i>Execute OCR triggers on this job documents. OCR triggers are text searchs linked to application "
      "actions</i>",
      false}},
    {"qmv/icons_o/32x32/index.png",
     {"Ejecutar Zaredor-Udus antes del tipo.", true},
     {"Ejecutar ZaredorUdus configuradas antes de la detección del tipo.", true}},
    {"qmv/icons_o/32x32/index.png",
     {"Dividir documentos buscando tipos de documentos conocidos.", true},
     {"<i>Split documents using kwnown document types. If page level type detection is active will use page "
      "settings.</i>",
      false}},
    {"qmv/icons/32x32/index_view.png",
     {"IDR - Document Type Detection.", false},
     {"<i>Execute IDR detection, IDR will try to assign a document type template for each document on the job "
      "batches</i>",
      false}},
    {"qmv/icons_o/32x32/form.png", {"Leer campos", true}, {"Ejecutar lectura automática de campos de datos", true}},
    {"qmv/icons_o/32x32/tags.png",
     {"Buscar etiquetas inteligentes", true},
     {"Ejecuta la lectura de etiquetas inteligentes en el proceso", true}},
    {"qmv/icons_o/32x32/table.png", {"Leer tablas", true}, {"Ejecutar lectura de tablas de datos", true}},
};

// Position of the "Full page OCR." block, counted from 0, which gets an extra switch beneath it. A
// block inserted before it shifts this number.
constexpr int kOcrStep = 3;

// The description as rich text: a looked-up one is escaped, the fixed ones are markup.
std::string DescriptionHtml(const Caption& description) {
  return description.looked_up ? HtmlEscaped(Shown(description)) : description.text;
}

}  // namespace

// A plain substring search that takes no account of the ";" separators. With invented codes AB and
// ABC, the text "ABC" would answer yes to both, so a new code must not be part of another or
// contain one. An empty text means that no step is chosen.
bool qmk_jobcfg_proc::StepChosen(const std::string& processing_text, const char* code) {
  return processing_text.find(code) != std::string::npos;
}

// Joins the codes in list order, so the same ticks give the same text whatever the order of the
// clicks. The separator goes in front of each code but the first: ticks at positions 0 and 3 give
// the first code, ";" and the fourth code, and no ticks give an empty text.
std::string qmk_jobcfg_proc::ProcessingText(const std::array<bool, kSteps>& ticked) {
  std::string text;
  for (int i = 0; i < kSteps; ++i) {
    if (!ticked[i]) continue;
    if (!text.empty()) text += ";";
    text += kStepCodes[i];
  }
  return text;
}

// ItemOfCode and CodeOfItem are inverses: one turns the stored number into the entry to show, the
// other the chosen text into the number to store. Both return -1 for no match, so an entry's code
// must not be negative. If a number occurs twice, the first entry wins.
int qmk_jobcfg_proc::ItemOfCode(const std::array<CodeItem, 3>& items, int code) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].code == code) return static_cast<int>(i);
  return -1;
}

// Matches the text shown in the list, so the entries must be added exactly as the table has them
// and must differ from one another.
int qmk_jobcfg_proc::CodeOfItem(const std::array<CodeItem, 3>& items, const std::string& text) {
  for (const CodeItem& item : items)
    if (text == item.text) return item.code;
  return -1;
}

qmk_jobcfg_proc::qmk_jobcfg_proc(C_Varnex_Job* job) : job(job) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_proc::qmk_jobcfg_proc");
}

qmk_jobcfg_proc::~qmk_jobcfg_proc() { CNFLogAv log(kTraceModule, "qmk_jobcfg_proc::~qmk_jobcfg_proc"); }

std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_proc::CreateLayoutView() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_proc::CreateLayoutView");
  auto page = std::make_unique<webui::WContainerWidget>();
  page->setObjectName("jobcfg_proc");
  webui::WContainerWidget* container = page.get();
  container->addWidget(qmk_jobcfg_heading("qmv/icons/32x32/eye_scan.png", "Document processing options."));
  for (int i = 0; i < kSteps; ++i) AddStep(container, i);
  AddPostProcessing(container);
  AddAfterProcessing(container);
  // The AddStep loop has filled all entries of step_boxes by now; a position left out there would
  // be an unset pointer here. All steps share one handler, because their choice is saved as a
  // single text.
  for (webui::WCheckBox* box : step_boxes)
    box->clicked().connect([this](const webui::WMouseEvent&) { handle_processing_configuration_changed(); });
  return qmk_jobcfg_page_layout(std::move(page), 0);
}

// Places the icon to the left, the given widget in the middle and the north text above. The north
// text is parsed as XHTML, so callers pass fixed markup or escaped text. The place below stays
// free, and AddStep uses it for the OCR block.
webui::WContainerWidget* qmk_jobcfg_proc::AddBlock(webui::WContainerWidget* page, const std::string& icon,
                                                   std::unique_ptr<webui::WWidget> center, const std::string& north) {
  auto* block = page->addNew<webui::WContainerWidget>();
  auto* layout = block->setLayout(std::make_unique<webui::WBorderLayout>());
  layout->addWidget(std::make_unique<webui::WText>(IconHtml(icon), webui::TextFormat::XHTML),
                    webui::LayoutPosition::West);
  layout->addWidget(std::move(center), webui::LayoutPosition::Center);
  layout->addWidget(std::make_unique<webui::WText>(north, webui::TextFormat::XHTML), webui::LayoutPosition::North);
  return block;
}

void qmk_jobcfg_proc::AddStep(webui::WContainerWidget* page, int position) {
  const Step& step = kStepBlocks[position];
  auto box = BlockBox(Shown(step.caption), std::string("step_") + kStepCodes[position]);
  box->setChecked(StepChosen(job->processing_steps, kStepCodes[position]));
  // Noted before the box is moved away. The move hands over ownership and leaves the widget at its
  // address, so the pointer stays good.
  step_boxes[position] = box.get();
  std::unique_ptr<webui::WWidget> center;
  // For type detection the box becomes the first line of a panel of options; for the other steps
  // it is the middle of the block itself.
  if (position == kTypeDetectStep)
    center = TypeDetectionOptions(std::move(box));
  else
    center = std::move(box);
  webui::WContainerWidget* block = AddBlock(page, step.icon, std::move(center), DescriptionHtml(step.description));
  if (position != kOcrStep) return;
  auto pdf = std::make_unique<webui::WContainerWidget>();
  // This field is a text in the job, hence the text switch; the last argument makes it store on
  // the click signal.
  AddTextSwitch(pdf.get(), Loc("Completar PDF texto con OCR activo"), "task_Ocr_Options_PDFComplete",
                &C_Varnex_Job::task_Ocr_Options_PDFComplete, false)
      ->setMargin(webui::WLength(kSubOptionMargin), webui::Side::Left);
  // The cast relies on AddBlock having given the block a border layout, and has to change with it.
  static_cast<webui::WBorderLayout*>(block->layout())->addWidget(std::move(pdf), webui::LayoutPosition::South);
}

// Takes over the step's box and puts it at the head of its options. Options kept as numbers go
// through AddMemberSwitch and AddCodeList, those kept as text through AddTextSwitch and
// AddStatusList; the member pointer's type decides which helper fits.
std::unique_ptr<webui::WWidget> qmk_jobcfg_proc::TypeDetectionOptions(std::unique_ptr<webui::WCheckBox> step_box) {
  auto options = std::make_unique<webui::WContainerWidget>();
  webui::WContainerWidget* center = options.get();
  center->addWidget(std::move(step_box));
  AddMemberSwitch(center, "Allows to learn new document types.", "job_documentLearnTypeActive",
                  &C_Varnex_Job::learn_new_types);
  AddMemberSwitch(center, Loc("Activar reconocimiento de tipos a nivel de página."), "job_documentTypePageLevel",
                  &C_Varnex_Job::page_level_type_detection);
  // For information: the box appears just while a master key is active, names the keys in its
  // caption, and is ticked, disabled and connected to no handler.
  if (job->MasterKeyActive()) {
    auto* active =
        center->addWidget(BlockBox(Loc("Clave maestra activa:") + " " + job->GetMasterKeysTitle(), "masterkey_active"));
    active->setChecked(true);
    active->disable();
  }
  AddMemberSwitch(center, Loc("Utilizar clave maestra para detección de tipo"), "job_documentTypeMASTERKEYMODE",
                  &C_Varnex_Job::job_documentTypeMASTERKEYMODE);
  AddMemberSwitch(center, Loc("Crear siempre tipo de documento para clave maestra"),
                  "job_documentTypeAlwaysCreateTypeForMasterKey",
                  &C_Varnex_Job::job_documentTypeAlwaysCreateTypeForMasterKey);
  AddMemberSwitch(center, Loc("Forzar fijar tipo a tipos ya existentes para la clave maestra"),
                  "job_documentTypeLinkToExistingOne", &C_Varnex_Job::job_documentTypeLinkToExistingOne);
  AddCodeList(center, "Modo precisión IDR", "job_types_analysis", kPrecisionItems, &C_Varnex_Job::job_types_analysis);
  AddCodeList(center, "Modo confianza IDR", "job_types_confidence", kConfidenceItems,
              &C_Varnex_Job::job_types_confidence);
  // Stores on the changed signal, unlike the PDF switch of the OCR block, which stores on the
  // click.
  AddTextSwitch(center, Loc("Fijar el estado del documento a 'manual_index' despues de la detección de tipo"),
                "job_set_tomanualindex_after_typedetect", &C_Varnex_Job::job_set_tomanualindex_after_typedetect, true);
  AddStatusList(center, "Al detectar un nuevo tipo fijar estado del tipo a", "job_types_onnewtype_status",
                {"toconfigure", "configured"}, &C_Varnex_Job::job_types_onnewtype_status, "toconfigure");
  AddStatusList(center, "Si no se detecta clave maestra fijar el estado del documento a", "job_masterkey_onnotdetected",
                {"manual_index", "toconfigure"}, &C_Varnex_Job::job_masterkey_onnotdetected, "manual_index");
  return options;
}

// One main switch and two that depend on it. The main one sits in a block with a heading; the
// dependent ones are added to the page right below that block, and their left margin shows that
// they belong to it.
void qmk_jobcfg_proc::AddPostProcessing(webui::WContainerWidget* page) {
  auto main = std::make_unique<webui::WContainerWidget>();
  postproc_box = AddMemberSwitch(main.get(), Loc("Forzar todos los documentos como indexados despues de procesar"),
                                 "POSTPROC_SETASINDEX", &C_Varnex_Job::POSTPROC_SETASINDEX);
  AddBlock(page, "qmv/icons_o/32x32/checkbox.png", std::move(main), HtmlEscaped(Loc("Opciones Post-Procesado")));
  postproc_omit_user_batches_box =
      AddMemberSwitch(page, Loc("Omitir lotes creados desde hotfolder de usuario"),
                      "POSTPROC_SETASINDEX_OMIT_USER_BATCHES", &C_Varnex_Job::POSTPROC_SETASINDEX_OMIT_USER_BATCHES);
  postproc_omit_not_configured_box = AddMemberSwitch(page, Loc("Excluir documentos sin tipo o con tipo sin configurar"),
                                                     "POSTPROC_SETASINDEX_OMIT_NOT_CONFIGURED",
                                                     &C_Varnex_Job::POSTPROC_SETASINDEX_OMIT_NOT_CONFIGURED);
  for (webui::WCheckBox* sub : {postproc_omit_user_batches_box, postproc_omit_not_configured_box}) {
    sub->setMargin(webui::WLength(kSubOptionMargin), webui::Side::Left);
    // Sets the state at opening; the click handler below repeats it later. Disabling changes
    // neither the tick nor the job's field, so ticking the main box again brings back the earlier
    // choice.
    sub->setDisabled(!postproc_box->isChecked());
  }
  // A second handler on this box's click, beside the one from AddMemberSwitch that stores the
  // value. It just reads the box, so the order in which the two run does not matter.
  postproc_box->clicked().connect([this](const webui::WMouseEvent&) {
    postproc_omit_user_batches_box->setDisabled(!postproc_box->isChecked());
    postproc_omit_not_configured_box->setDisabled(!postproc_box->isChecked());
  });
}

// Three blocks after the processing itself. The first two switch fields of the job object; the
// mail switch has a helper of its own, because its value is a job parameter.
void qmk_jobcfg_proc::AddAfterProcessing(webui::WContainerWidget* page) {
  auto post_class = std::make_unique<webui::WContainerWidget>();
  post_class_box = AddMemberSwitch(post_class.get(), Loc("Resetear campos de datos al finalizar post-clasificación"),
                                   "post_class_RESETFIELDS", &C_Varnex_Job::post_class_RESETFIELDS);
  AddBlock(page, "qmv/icons_o/32x32/checkbox.png", std::move(post_class),
           HtmlEscaped(Loc("Opciones Post-clasificación")));
  auto trace = std::make_unique<webui::WContainerWidget>();
  event_trace_box = AddMemberSwitch(trace.get(), Loc("Activar registro de eventos de reconocimiento e Zaredorudus"),
                                    "job_event_trace_active", &C_Varnex_Job::job_event_trace_active);
  AddBlock(page, "qmv/icons_o/32x32/information.png", std::move(trace),
           HtmlEscaped(Loc("Notificaciones de procesado")));
  auto mail = std::make_unique<webui::WContainerWidget>();
  AddMailSwitch(mail.get());
  AddBlock(page, "qmv/icons_o/32x32/mail_attachment.png", std::move(mail),
           HtmlEscaped(Loc("Notificaciones de procesado")));
}

// Binds a box to an int field through a member pointer, so one helper serves all such switches.
// Ticking the event trace box, for example, sets job_event_trace_active to 1 and stores "1" under
// the key of that name.
webui::WCheckBox* qmk_jobcfg_proc::AddMemberSwitch(webui::WContainerWidget* parent, const std::string& caption,
                                                   const char* key, int C_Varnex_Job::*member) {
  webui::WCheckBox* box = parent->addWidget(BlockBox(caption, key));
  // Just 1 counts as on. A field holding another number, such as 2, shows unticked and keeps its
  // number until the box is clicked.
  box->setChecked(job->*member == 1);
  box->clicked().connect([this, box, key, member](const webui::WMouseEvent&) {
    // The field is set before the store call, so the call is made on a job that already has the
    // new value.
    job->*member = box->isChecked() ? 1 : 0;
    qmk_jobcfg_store_member(job, key, Switched(box));
  });
  return box;
}

// The counterpart of AddMemberSwitch for fields that hold "1" or "0" as text. An empty field shows
// unticked and stays empty until the box is used.
webui::WCheckBox* qmk_jobcfg_proc::AddTextSwitch(webui::WContainerWidget* parent, const std::string& caption,
                                                 const char* key, std::string C_Varnex_Job::*member, bool on_change) {
  webui::WCheckBox* box = parent->addWidget(BlockBox(caption, key));
  box->setChecked(job->*member == "1");
  auto store = [this, box, key, member] {
    job->*member = Switched(box);
    qmk_jobcfg_store_member(job, key, job->*member);
  };
  // The changed signal is connected without an argument and takes the lambda as it is, while
  // clicked passes a mouse event and needs the wrapper, which keeps its own copy of the lambda.
  if (on_change)
    box->changed().connect(store);
  else
    box->clicked().connect([store](const webui::WMouseEvent&) { store(); });
  return box;
}

void qmk_jobcfg_proc::AddCodeList(webui::WContainerWidget* parent, const char* label, const char* key,
                                  const std::array<CodeItem, 3>& items, int C_Varnex_Job::*member) {
  webui::WComboBox* list = AddList(parent, label, key);
  for (const CodeItem& item : items) list->addItem(item.text);
  // A number that no entry stands for shows the first entry and stays as it is.
  const int shown = ItemOfCode(items, job->*member);
  list->setCurrentIndex(shown < 0 ? 0 : shown);
  // The handler keeps the address of the table, not a copy, so items must live as long as the
  // list; a temporary array must not be passed.
  list->changed().connect([this, list, key, codes = &items, member] {
    const int code = CodeOfItem(*codes, list->currentText());
    // A text that the table does not know gives -1, and the field keeps its number.
    if (code < 0) return;
    job->*member = code;
    // The store call gets the entry's text, while the field holds its number.
    qmk_jobcfg_store_member(job, key, list->currentText());
  });
}

// The entries are added as they stand, not looked up, because the chosen text itself becomes the
// field's value; a translated entry would change what is stored. The fallback should be one of the
// items so that the list can show it, as "toconfigure" is for the status of new types.
void qmk_jobcfg_proc::AddStatusList(webui::WContainerWidget* parent, const char* label, const char* key,
                                    const std::vector<const char*>& items, std::string C_Varnex_Job::*member,
                                    const char* fallback) {
  webui::WComboBox* list = AddList(parent, label, key);
  for (const char* item : items) list->addItem(item);
  // Shown with its default, which stays in the job in memory until the job is next saved.
  if ((job->*member).empty()) job->*member = fallback;
  list->setValueText(job->*member);
  list->changed().connect([this, list, key, member] {
    // An index below 0 means that no entry is selected, and the field keeps its value.
    if (list->currentIndex() < 0) return;
    job->*member = list->currentText();
    qmk_jobcfg_store_member(job, key, job->*member);
  });
}

// The value has no field in the job object, so the member pointer helpers do not fit: it is read
// and written as a parameter under kMailKey.
void qmk_jobcfg_proc::AddMailSwitch(webui::WContainerWidget* parent) {
  mail_box = parent->addWidget(
      BlockBox(Loc("Enviar correo a los usuarios del trabajo cuando se procese un nuevo lote"), kMailKey));
  mail_box->setChecked(qmk_jobcfg_param(job, kMailKey, "0") == "1");
  // A job parameter: stored and logged, the job object is not saved.
  mail_box->clicked().connect(
      [this](const webui::WMouseEvent&) { qmk_jobcfg_store_for_session(job, kMailKey, Switched(mail_box)); });
}

// Rebuilds the whole text from all boxes instead of changing one code in it. A code in the old
// text that belongs to no step is therefore dropped at the first click.
void qmk_jobcfg_proc::handle_processing_configuration_changed() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_proc::handle_processing_configuration_changed");
  std::array<bool, kSteps> ticked{};
  for (int i = 0; i < kSteps; ++i) ticked[i] = step_boxes[i]->isChecked();
  job->processing_steps = ProcessingText(ticked);
  // The type detection choice is kept twice, as a code in the text and as this number. Both are
  // set before the single store call, so they agree when it runs.
  job->type_detection_active = ticked[kTypeDetectStep] ? 1 : 0;
  qmk_jobcfg_store_member(job, "processing options", job->processing_steps);
}
