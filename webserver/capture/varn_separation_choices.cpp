/*
 * Offers the ways to split a job into documents as check boxes, and keeps the job, the user's
 * stored parameters and the boxes in step. Build draws the rows, fills them from the user's
 * parameters with the job's own values as fallback, and routes the widgets' events into Choose.
 * Choose lets varn_apply_split_choice change the shared JobSeparation and say what to store, saves
 * and logs that when there is a user, and then has ShowChoices set the boxes from the result. The
 * JobSeparation and the app are held by reference, so both must outlive the object.
 */
#include "varn_separation_choices.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/JobSeparation.h>
#include <core/users/qmv_user.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WImage.h>
#include <webui/WIntValidator.h>
#include <webui/WLineEdit.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

#include <memory>

namespace {

// The placeholder names must match the names given to bindNew in Build. The each-file placeholder
// appears in this variant only, because Build binds that box only when it is asked for.
constexpr const char* kRowsWithEachFile =
    "<div class='form-inline'><div class='form-group'>${split_manual}</div></div>"
    "<div class='form-inline'><div class='form-group'>${split_num_pages_active}</div>"
    "<div class='form-group'>${split_num_pages}</div>"
    "<div class='form-group'>${split_patchcodeI}${split_patchcodeI_img}</div></div>"
    "<div class='form-inline'><div class='form-group'>${split_each_file_active}</div></div>";
constexpr const char* kRowsWithoutEachFile =
    "<div class='form-inline'><div class='form-group'>${split_manual}</div></div>"
    "<div class='form-inline'><div class='form-group'>${split_num_pages_active}</div>"
    "<div class='form-group'>${split_num_pages}</div></div>"
    "<div class='form-inline'><div class='form-group'>${split_patchcodeI}${split_patchcodeI_img}</div></div>";

const char* Text(int flag) { return flag ? "1" : "0"; }

// The three excluding modes: one on, the others and the three further ways off.
void ChooseMode(JobSeparation& separation, int manual, int every_n_pages, int patch_code) {
  separation.manual = manual;
  separation.every_n_pages = every_n_pages;
  separation.patch_code_1 = patch_code;
  // These modes have no box here. Left on, they would stay active beside the chosen mode with
  // nothing to show it. num_pages and each_file keep their values.
  separation.blank_page = separation.barcode = separation.patch_code_2 = 0;
}

// All three flags are returned, not just the one switched on, so that saving them overwrites an
// earlier "1". Patch code, for example, gives "0", "0", "1".
std::vector<std::pair<std::string, std::string>> ModeParams(const JobSeparation& separation) {
  return {{"Manual_active", Text(separation.manual)},
          {"NumPages_active", Text(separation.every_n_pages)},
          {"PatchCode_active_Type1", Text(separation.patch_code_1)}};
}

}  // namespace

varn_split_change varn_apply_split_choice(JobSeparation& separation, varn_split_choice choice,
                                          const std::string& value) {
  varn_split_change change;
  switch (choice) {
    case varn_split_choice::manual:
      ChooseMode(separation, 1, 0, 0);
      change.description = "batch manual split set";
      break;
    case varn_split_choice::every_n_pages:
      ChooseMode(separation, 0, 1, 0);
      change.description = "batch num pages split set";
      break;
    case varn_split_choice::page_count:
      // Entering a page count also selects the every-n-pages mode, so "25" sets every_n_pages to 1
      // and num_pages to 25 and turns manual and patch code off.
      ChooseMode(separation, 0, 1, 0);
      separation.num_pages = JobSeparation::PageCount(value);
      change.description = "batch num pages split set";
      break;
    case varn_split_choice::patch_code:
      ChooseMode(separation, 0, 0, 1);
      change.description = "split_batch_pages_PatchCode_TypeI split set";
      break;
    case varn_split_choice::each_file:
      separation.each_file = value == "1";
      change.params = {{"each_file_active", Text(separation.each_file)}};
      change.description = "split_batch_pages_each_file_active split set";
      // Returns early because this choice is independent of the three modes: their flags are
      // neither changed nor stored again.
      return change;
  }
  change.params = ModeParams(separation);
  // The typed text is stored here, while the job holds the parsed number.
  if (choice == varn_split_choice::page_count) change.params.emplace_back("NumPages_pages", value);
  return change;
}

varn_separation_choices::varn_separation_choices(qmk_app& app, JobSeparation& separation, std::string job_name)
    : app_(app), separation_(separation), job_name_(std::move(job_name)) {}

std::string varn_separation_choices::Loc(const std::string& text) const { return qmk_loc(app_, text); }

// For a job named "Invoices" and the suffix "Manual_active" the key is
// "Invoices_split_batch_pages_Manual_active". Without a user the job's own value is shown.
std::string varn_separation_choices::Param(const std::string& suffix, const std::string& fallback) const {
  if (!app_.has_user()) return fallback;
  return app_.user().get_param_value(job_name_ + "_split_batch_pages_" + suffix, fallback);
}

void varn_separation_choices::Build(webui::WContainerWidget* parent, bool with_each_file) {
  parent->addNew<webui::WText>("<h4><img src='qmv/icons_o/24x24/documents_empty.png'/>" +
                               Loc("Separación de documentos.") + "</h4>");
  auto rows = std::make_unique<webui::WTemplate>(with_each_file ? kRowsWithEachFile : kRowsWithoutEachFile);
  manual_ = rows->bindNew<webui::WCheckBox>("split_manual", Loc("Separación manual de documentos"));
  manual_->setObjectName("qmk_split_manual");
  every_n_pages_ = rows->bindNew<webui::WCheckBox>("split_num_pages_active", Loc("Separador cada n páginas"));
  every_n_pages_->setObjectName("qmk_split_num_pages_active");
  every_n_pages_->setInline(false);
  page_count_ = rows->bindNew<webui::WLineEdit>("split_num_pages",
                                                Param("NumPages_pages", std::to_string(separation_.num_pages)));
  page_count_->setObjectName("qmk_split_num_pages");
  page_count_->setInline(false);
  page_count_->setWidth(webui::WLength(50));
  auto validator = std::make_shared<webui::WIntValidator>(1, 9999);
  validator->setMandatory(true);
  page_count_->setValidator(validator);
  patch_code_ = rows->bindNew<webui::WCheckBox>("split_patchcodeI", Loc("Separador usando un PatchCode Type I"));
  patch_code_->setObjectName("qmk_split_patchcode");
  rows->bindNew<webui::WImage>("split_patchcodeI_img", webui::WLink("qmv/icons_o/24x24/barcode.png"));
  if (with_each_file) {
    each_file_ = rows->bindNew<webui::WCheckBox>("split_each_file_active", Loc("Separar en cada fichero"));
    each_file_->setObjectName("qmk_split_each_file");
    each_file_->setInline(false);
    each_file_->setChecked(Param("each_file_active", Text(separation_.each_file)) == "1");
  }
  // Ownership passes to the parent here and rows is empty afterwards, so every bindNew has to come
  // before it. The raw widget pointers kept in the members remain usable while the parent keeps
  // the template.
  parent->addWidget(std::move(rows));
  manual_->setChecked(Param("Manual_active", Text(separation_.manual)) == "1");
  every_n_pages_->setChecked(Param("NumPages_active", Text(separation_.every_n_pages)) == "1");
  patch_code_->setChecked(Param("PatchCode_active_Type1", Text(separation_.patch_code_1)) == "1");

  // The mode boxes send no state, since a click always means "choose this one". Clicking a ticked
  // manual box sets manual to 1 again, and ShowChoices puts the tick back.
  manual_->clicked().connect([this] { Choose(varn_split_choice::manual); });
  every_n_pages_->clicked().connect([this] { Choose(varn_split_choice::every_n_pages); });
  page_count_->changed().connect([this] { Choose(varn_split_choice::page_count, page_count_->text()); });
  patch_code_->changed().connect([this] { Choose(varn_split_choice::patch_code); });
  // This pointer is null when Build was called without the each-file row. Unlike the modes, this
  // box can be switched off, so its state is sent as "1" or "0".
  if (each_file_)
    each_file_->changed().connect(
        [this] { Choose(varn_split_choice::each_file, each_file_->isChecked() ? "1" : "0"); });
}

// The job's separation changes even without a user; only storing and logging depend on one.
void varn_separation_choices::Choose(varn_split_choice choice, const std::string& value) {
  const varn_split_change change = varn_apply_split_choice(separation_, choice, value);
  if (app_.has_user()) {
    std::vector<std::pair<std::string, std::string>> params;
    for (const auto& [suffix, text] : change.params)
      params.emplace_back(job_name_ + "_split_batch_pages_" + suffix, text);
    app_.user().save_params(params);
    qmv_user::log_user_activity(app_.client(), app_.user().id(), "UserSettingsChanged", change.description, 1,
                                app_.user().id(), "user", 0);
  }
  ShowChoices();
}

// The null tests cover a Choose made before Build has created the boxes. The each-file box is left
// alone because no mode changes it.
void varn_separation_choices::ShowChoices() {
  if (manual_) manual_->setChecked(separation_.manual != 0);
  if (every_n_pages_) every_n_pages_->setChecked(separation_.every_n_pages != 0);
  if (patch_code_) patch_code_->setChecked(separation_.patch_code_1 != 0);
}
