// The input page's document separation and blank-page detection: settings of the job object,
// each change saving the job with an entry of its own.
#include "qmk_jobcfg_frame.h"
#include "qmk_jobcfg_input.h"
#include "qmk_jobcfg_input_support.h"

#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>

#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WImage.h>
#include <webui/WIntValidator.h>
#include <webui/WLineEdit.h>
#include <webui/WPanel.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

#include <charconv>

namespace {

constexpr int kPageCountWidth = 50;
// Used by both PageCountOf and the field's validator, which keeps the two checks at the same upper
// limit.
constexpr int kMaxPageCount = 9999;
constexpr int kBlankPanelWidth = 600;

// The switch slots double as object names, because BindSwitch uses its var for both; a renamed
// slot must be renamed in BindSeparationRows as well.
constexpr const char* kSplitTemplate =
    "<div class=\"form-inline\"><div class=\"form-group\">${split_manual}</div></div>"
    "<div class=\"form-inline\"><div class=\"form-group\">${split_num_pages_active}</div>"
    "<div class=\"form-group\">${split_num_pages}</div></div>"
    "<div class=\"form-inline\"><div class=\"form-group\">${split_patchcodeI}</div>"
    "<div class=\"form-group\">${split_patchcode_type}</div>"
    "<div class=\"form-group\">${split_patchcodeI_img}</div></div>"
    "<div class=\"form-inline\"><div class=\"form-group\">${split_each_file_active}</div></div>";

// The patch code kinds, by the job's patch type index; not translated.
constexpr const char* kPatchTypes[] = {"Patch 1", "Patch 2", "Patch 3", "Patch 4", "Patch T"};

const qmk_jobcfg_input::Switch kUserOverride{"split_user_override", "Permitir a los usuarios elegir modo separación",
                                             "1", qmk_jobcfg_input::OnRule::exactly_one};

// A page count the job takes: a whole number from 1 to 9999, else 0.
int PageCountOf(const std::string& text) {
  int value = 0;
  // The whole text must be consumed: "12" gives 12, while "12a" stops at the letter and gives 0.
  // Empty text, a leading space or plus sign and a number too big for an int are refused as well;
  // "-5" parses but fails the range check below.
  auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || rest != text.data() + text.size()) return 0;
  // Zero can stand for "refused" because it lies outside the accepted range.
  return value >= 1 && value <= kMaxPageCount ? value : 0;
}

// The job keeps its flags as int, and exactly 1 shows as checked.
webui::WCheckBox* BindSwitch(webui::WTemplate* rows, const char* var, const char* caption, int on) {
  auto* box = rows->bindNew<webui::WCheckBox>(var, InputLoc(caption));
  box->setObjectName(var);
  box->setChecked(on == 1);
  return box;
}

}  // namespace

// Used by ToggleBlankPage when a job without the blank-page module has no configuration text for
// new modules; a configuration the job already holds is left as it is.
const char* const qmk_jobcfg_input::kBlankPageDefaultConfig =
    "<?xml version=\"1.0\"?><Varn_blankpage><min_bw_size>5001</min_bw_size><min_gray_size>15000</min_gray_size>"
    "<min_color_size>18000</min_color_size><min_bw_content>0</min_bw_content><min_gray_content>0</min_gray_content>"
    "<min_color_content>0</min_color_content><ask_user>0</ask_user><delete_page>0</delete_page>"
    "<mark_page>0</mark_page><action>newdoc_next</action></Varn_blankpage>";

void qmk_jobcfg_input::AddSeparation(webui::WContainerWidget* page) {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::AddSeparation");
  page->addWidget(qmk_jobcfg_heading("qmv/icons_o/24x24/gearwheels.png", InputLoc("Separación de documentos.")));
  AddStoredSwitch(page, kUserOverride);
  BindSeparationRows(page->addNew<webui::WTemplate>(kSplitTemplate));
}

void qmk_jobcfg_input::BindSeparationRows(webui::WTemplate* rows) {
  // Gives the reference below something to bind to when there is no job, so the rows can be built
  // from default values without a null check on each line.
  static const JobSeparation kNone;
  const JobSeparation& split = job ? job->separation : kNone;
  manual_box = BindSwitch(rows, "split_manual", "Separación manual de documentos", split.manual);
  // A click asks for the mode whichever way it turned the box; ShowSeparationModes then sets the
  // boxes from the job, so clicking the active mode does not switch it off by itself.
  manual_box->clicked().connect(
      [this](const webui::WMouseEvent&) { ChooseSeparation(JobSeparation::Mode::manual, "batch manual split set"); });
  every_n_box = BindSwitch(rows, "split_num_pages_active", "Separador cada n páginas", split.every_n_pages);
  every_n_box->clicked().connect([this](const webui::WMouseEvent&) { ChooseEveryNPages(); });
  page_count_edit = rows->bindNew<webui::WLineEdit>("split_num_pages", std::to_string(split.num_pages));
  page_count_edit->setObjectName("split_num_pages");
  page_count_edit->setWidth(webui::WLength(kPageCountWidth));
  // The narrow box keeps room for four digits inside its border.
  page_count_edit->addStyleClass("form-control-sm px-1");
  // Same limits as PageCountOf, which makes the actual decision in StorePageCount.
  auto validator = std::make_shared<webui::WIntValidator>(1, kMaxPageCount);
  validator->setMandatory(true);
  page_count_edit->setValidator(validator);
  page_count_edit->changed().connect([this] { StorePageCount(); });

  patch_box = BindSwitch(rows, "split_patchcodeI", "Separador usando un PatchCode", split.patch_code_1);
  patch_box->changed().connect([this] { StorePatchCodeMode(); });
  patch_list = rows->bindNew<webui::WComboBox>("split_patchcode_type");
  patch_list->setObjectName("split_patchcode_type");
  for (const char* kind : kPatchTypes) patch_list->addItem(kind);
  // Set before the changed handler is connected, so that showing the stored kind cannot save the
  // job.
  patch_list->setCurrentIndex(split.patch_type);
  patch_list->changed().connect([this] {
    // The index is negative when no entry is selected, and such a value must not reach the job.
    if (!job || patch_list->currentIndex() < 0) return;
    // The list position itself is stored, "Patch T" as 4 for example, so reordering kPatchTypes
    // would change the meaning of the jobs already saved.
    job->separation.patch_type = patch_list->currentIndex();
    job->KeepSeparation();
    SaveJobAndLog("Patch code changed to " + patch_list->currentText());
  });
  rows->bindNew<webui::WImage>("split_patchcodeI_img", webui::WLink("qmv/icons_o/24x24/barcode.png"));

  // Stands apart from the three modes: its handler sets the flag directly instead of calling
  // Choose, and ShowSeparationModes does not touch it, so a local pointer is enough.
  auto* each_file = BindSwitch(rows, "split_each_file_active", "Separar en cada fichero", split.each_file);
  each_file->changed().connect([this, each_file] {
    if (!job) return;
    job->separation.each_file = each_file->isChecked() ? 1 : 0;
    job->KeepSeparation();
    SaveJobAndLog("split_batch_pages_each_file_active split set");
  });
}

// The common path for the three modes: the job is changed first, then the boxes are redrawn from
// it, and the job is saved with the given log entry. Callers that also change a count or kind set
// it beforehand, so that one save covers both.
void qmk_jobcfg_input::ChooseSeparation(JobSeparation::Mode mode, const char* entry) {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::ChooseSeparation");
  if (!job) return;
  job->separation.Choose(mode);
  job->KeepSeparation();
  ShowSeparationModes();
  SaveJobAndLog(entry);
}

// Copies the job's flags to the boxes, undoing a tick the click made if the mode was not taken. It
// needs a job and the bound rows; its callers check the job.
void qmk_jobcfg_input::ShowSeparationModes() {
  manual_box->setChecked(job->separation.manual == 1);
  every_n_box->setChecked(job->separation.every_n_pages == 1);
  patch_box->setChecked(job->separation.patch_code_1 == 1);
}

// "Every n pages" needs a count to separate by: without one (a job that never stored one has
// 0) the mode is refused, saying which value is wrong, and the modes stay as they were.
void qmk_jobcfg_input::ChooseEveryNPages() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::ChooseEveryNPages");
  if (!job) return;
  // Turning the number into text lets the same range check serve stored and typed counts: 0 gives
  // "0" and is refused, 25 passes.
  if (PageCountOf(std::to_string(job->separation.num_pages)) == 0) {
    // The click has already ticked the box, so it is set back before the message appears.
    ShowSeparationModes();
    page_count_edit->validate();
    RefuseInputValue(std::to_string(job->separation.num_pages));
    return;
  }
  ChooseSeparation(JobSeparation::Mode::every_n_pages, "batch num pages split set");
}

// A count from 1 to 9999 chooses "every n pages" with it; other text is refused and the
// field shows the job's count again.
void qmk_jobcfg_input::StorePageCount() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::StorePageCount");
  if (!job) return;
  const std::string text = page_count_edit->text();
  page_count_edit->validate();
  // The outcome rests on this result, not on the validator's, whose return value is ignored above.
  const int count = PageCountOf(text);
  if (count == 0) {
    page_count_edit->setText(std::to_string(job->separation.num_pages));
    RefuseInputValue(text);
    return;
  }
  // Stored before the mode is chosen, because ChooseSeparation saves the job. Typing 20 while
  // manual separation is on therefore also asks for the "every n pages" mode.
  job->separation.num_pages = count;
  ChooseSeparation(JobSeparation::Mode::every_n_pages, "batch num pages split set");
}

// Runs whenever the box changes, in either direction, and puts the kind back to the first one:
// with "Patch T" stored, index 4 becomes 0 and the list returns to "Patch 1".
void qmk_jobcfg_input::StorePatchCodeMode() {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::StorePatchCodeMode");
  if (!job) return;
  job->separation.patch_type = 0;
  // The list shows the kind that is stored.
  patch_list->setCurrentIndex(0);
  ChooseSeparation(JobSeparation::Mode::patch_code, "split_batch_pages_PatchCode_TypeI split set");
}

void qmk_jobcfg_input::AddBlankPage(webui::WContainerWidget* page) {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::AddBlankPage");
  page->addWidget(qmk_jobcfg_heading("qmv/icons_o/24x24/gearwheels.png", InputLoc("Detección de página en blanco")));
  auto* box = page->addNew<webui::WCheckBox>(InputLoc("Detectar páginas en blanco"));
  box->setObjectName("job_blankPageDetection");
  box->setInline(false);
  const C_Varnex_Job::JobModule* module = job ? job->FindJobModule(kBlankPageModule) : nullptr;
  // The active state is text, and just "true" counts as on; a job without the module shows the box
  // unticked.
  box->setChecked(module && module->active == "true");
  box->clicked().connect([this, box](const webui::WMouseEvent&) { ToggleBlankPage(box); });
  webui::WPanel* group = page->addWidget(qmk_jobcfg_folder_group(InputLoc("Configurar detección páginas en blanco")));
  group->setObjectName("blank_page_group");
  group->setWidth(webui::WLength(kBlankPanelWidth));
}

// Adds the module on first use and afterwards just switches its active text, so unticking keeps
// the module and its configuration in the job.
void qmk_jobcfg_input::ToggleBlankPage(const webui::WCheckBox* box) {
  CNFLogAv log(kInputTrace, "qmk_jobcfg_input::ToggleBlankPage");
  if (!job) return;
  C_Varnex_Job::JobModule* module = job->FindJobModule(kBlankPageModule);
  if (!module) {
    if (job->new_module_config.empty()) job->new_module_config = kBlankPageDefaultConfig;
    job->job_modules.push_back({kBlankPageModule, job->new_module_config, "true"});
    // The lookup gave null, so the pointer is taken again from the entry just appended.
    module = &job->job_modules.back();
  }
  // Also runs for a module just added, replacing the "true" it was created with; if the box is
  // unticked, the new module ends up as "false".
  module->active = box->isChecked() ? "true" : "false";
  SaveJobAndLog(std::string("job_blankPageDetection set to ") + (box->isChecked() ? "1" : "0"));
}
