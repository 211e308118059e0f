/*
 * Runs the upload dialog and takes the uploaded files into the current batch. UploadDialog wires
 * the widgets and blocks in exec; when the files have arrived, HandleUploaded walks them in order
 * and AddNewFile sends each one down the PDF or the image path. Both paths may ask the user for
 * options, which are kept in members so that one answer can serve the remaining files of the same
 * upload. StopAsked is the shared stop signal for the loop and for a running PDF import. Whatever
 * was added before a stop is still closed and saved, and refused files are gathered and shown at
 * the end.
 */
#include "varn_upload_utils.h"

#include "qmk_dlg_multip_extract_options.h"
#include "qmk_dlg_pdf_extract_options.h"
#include "qmk_scan_client.h"
#include "varn_content_named_file.h"
#include "varn_separation_choices.h"

#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/ImportSpec.h>
#include <core/batch/PdfIntake.h>
#include <core/image/PageImage.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <core/util/C_PreciseTimer.h>
#include <webui/Http/UploadedFile.h>
#include <webui/SessionEnding.h>
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WFileUpload.h>
#include <webui/WMessageBox.h>
#include <webui/WProgressBar.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

std::string JobParam(qmk_app& app, const std::string& job_id, const std::string& key, const std::string& fallback) {
  std::string value;
  qmk_job::get_param(app.client(), job_id, key, value, fallback, 0);
  return value;
}

// Only the text after the last dot counts, in any case: "Scan.PDF" is a PDF, while "a.pdf.jpg" and
// a plain "pdf" are not.
bool IsPdfName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  // The unsigned char parameter matters: tolower is undefined for negative values, which a char
  // from a non-ASCII name can have.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "pdf";
}

// Replaces the first occurrence of each mark, numbered from 1 in the order of the values. An
// inserted value is searched again for later marks, so free text such as a file name belongs last;
// "{1}/{2}: {3}" with 2, 5 and a name follows this.
std::string FillPlaceholders(std::string text, std::initializer_list<std::string> values) {
  int index = 1;
  for (const std::string& value : values) {
    const std::string mark = "{" + std::to_string(index++) + "}";
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
  }
  return text;
}

}  // namespace

PdfImportSettings varn_pdf_choice::Settings(const std::string& source_name) const {
  PdfImportSettings settings;
  // 0 converts and 1 extracts; every other number means automatic. JobPdfChoice uses the same
  // numbering.
  settings.mode = mode == 0 ? "convert" : mode == 1 ? "extract" : "auto";
  settings.orientate = detect_orientation != 0;
  settings.intake.source_name = source_name;
  settings.intake.pages = pages;
  settings.intake.color = varn_upload_utils::ImportColor(color);
  // atoi gives 0 for text that does not start with a number, so "" and "abc" both end as 200,
  // while "300" stays 300.
  const int dpi = std::atoi(resolution.c_str());
  settings.intake.resolution = dpi > 0 ? dpi : 200;
  settings.intake.extract_text = extract_text != 0;
  settings.intake.omit_text_in_images = omit_text_of_image_pdfs != 0;
  settings.intake.keep_page = keep_page != 0;
  settings.intake.keep_document = keep_document != 0;
  return settings;
}

varn_upload_utils::varn_upload_utils() = default;
varn_upload_utils::~varn_upload_utils() = default;

// Only this one colour name is translated; all other values pass unchanged.
std::string varn_upload_utils::ImportColor(const std::string& color) { return color == "Black & White" ? "BW" : color; }

// Builds the choice from the job's parameters, for jobs that do not let the user choose. The
// second argument of each param call is the fallback handed to the lookup.
varn_pdf_choice varn_upload_utils::JobPdfChoice(qmk_app& app, const std::string& job_id) {
  const std::string prefix = "job_force_pdf_import_opts/";
  auto param = [&](const std::string& key, const std::string& fallback) {
    return JobParam(app, job_id, prefix + key, fallback);
  };
  varn_pdf_choice choice;
  const std::string mode = param("extract_mode", "extract_auto");
  // Any value other than these two names becomes 1, which Settings turns into "extract".
  choice.mode = mode == "extract_auto" ? 2 : mode == "cv_to_img" ? 0 : 1;
  choice.extract_text = param("extract_text", "1") == "1";
  choice.omit_text_of_image_pdfs = param("extract_text_omit_images", "1") == "1";
  choice.color = param("color", "Color");
  choice.resolution = param("resolution", "300");
  choice.pages = param("pages", "1-");
  choice.detect_orientation = param("orientate_auto", "0") == "1";
  std::string keep_page = param("save_original_pdf_page", "0");
  // An empty page setting hands the decision to the more general save_original_pdf key.
  if (keep_page.empty()) keep_page = param("save_original_pdf", "0");
  choice.keep_page = keep_page == "1";
  choice.keep_document = param("save_original_pdf_document", "0") == "1";
  return choice;
}

std::string varn_upload_utils::Loc(const std::string& text) const { return qmk_loc(*upload_app_, text); }

void varn_upload_utils::UploadDialog() {
  CNFLogAv log(kTraceModule, "varn_upload_utils::UploadDialog");
  if (!upload_app_ || !upload_batch_ || !upload_batch_->GetJob()) return;
  webui::WDialog dialog(Loc("Seleccione ficheros para subir"));
  dialog.setObjectName("qmk_upload_dialog");
  dialog.resize(webui::WLength(400), webui::WLength(480));
  C_Varnex_Job& job = *upload_batch_->GetJob();
  // Declared outside the if because its click handlers point back to this object, which therefore
  // has to live until exec returns.
  std::unique_ptr<varn_separation_choices> separation;
  // With any value but "1" the choices are not built, and the job's separation stays as this
  // dialog found it.
  if (JobParam(*upload_app_, job.GetGuid(), "split_user_override", "1") == "1") {
    separation = std::make_unique<varn_separation_choices>(*upload_app_, job.separation, job.Name);
    separation->Build(dialog.contents(), true);
  }

  auto* centre = dialog.contents()->addNew<webui::WContainerWidget>();
  centre->addStyleClass("text-center");
  auto* upload = centre->addNew<webui::WFileUpload>();
  upload->setObjectName("qmk_upload_files");
  upload->setMultiple(true);
  upload->setProgressBar(std::make_unique<webui::WProgressBar>());
  upload->setMargin(webui::WLength(10));
  auto* send = centre->addNew<webui::WPushButton>(Loc("Subir ficheros al lote"));
  send->setObjectName("qmk_upload_send");
  send->setIcon(webui::WLink("qmv/icons_o/32x32/upload.png"));
  send->setInline(false);
  send->setMargin(webui::WLength(10));
  // Sending is possible only after a file list has been chosen. A click disables the button again,
  // and the next change of the list enables it.
  send->disable();
  status_text_ = centre->addNew<webui::WText>();
  status_text_->setObjectName("qmk_upload_status");
  status_text_->setInline(false);
  status_text_->setMargin(webui::WLength(10));

  auto* close = dialog.footer()->addNew<webui::WPushButton>(Loc("Cerrar"));
  close->setObjectName("qmk_upload_close");
  close->setIcon(webui::WLink("qmv/icons_o/32x32/delete.png"));
  close->clicked().connect([&dialog] { dialog.reject(); });

  send->clicked().connect([upload, send] {
    upload->upload();
    send->disable();
  });
  upload->changed().connect([this, send] {
    send->enable();
    status_text_->setText(Loc("Lista ficheros actualizada."));
  });
  // HandleUploaded runs while exec below is still waiting, so the dialog captured by reference is
  // alive. It ends by rejecting the dialog, which lets exec return.
  upload->uploaded().connect([this, &dialog, upload] { HandleUploaded(&dialog, upload); });
  upload->fileTooLarge().connect([this](std::int64_t size) { fileTooLarge(size); });
  dialog.exec();
  // The text widget belongs to the dialog, which is destroyed on return. Clearing the pointer
  // makes a later fileTooLarge return early instead of using a dead widget.
  status_text_ = nullptr;
}

void varn_upload_utils::fileTooLarge(long long size) {
  if (!status_text_ || !upload_app_) return;
  const long long limit = upload_app_->maximumRequestSize();
  // Both sizes are shown in whole kilobytes, rounded down: 5000000 bytes appear as 4882.
  status_text_->setText(FillPlaceholders(Loc("Fichero demasiado grande: {1} {2}"),
                                         {std::to_string(size / 1024), std::to_string(limit / 1024)}));
}

void varn_upload_utils::HandleUploaded(webui::WDialog* dialog, webui::WFileUpload* upload) {
  CNFLogAv log(kTraceModule, "varn_upload_utils::HandleUploaded");
  const std::vector<webui::Http::UploadedFile> files = upload->uploadedFiles();
  if (upload_batch_ && upload_batch_->GetJob() && upload_app_->has_user())
    upload_batch_->GetJob()->qmk_check_user_options(upload_app_->user());
  if (!files.empty() && upload_batch_) {
    const int count = static_cast<int>(files.size());
    // Cancellable: a long PDF conversion is stopped by it, and the files after it stay out.
    progress_ = upload_app_->CreateProgressDialog(Loc("Progreso"), Loc("Cargando nuevos ficheros"), 0, count, true);
    // Cleared for every upload, otherwise a Cancel from the previous one would stop the loop
    // before its first file.
    upload_cancelled_ = false;
    refused_files_.clear();
    progress_->canceled().connect([this] { upload_cancelled_ = true; });
    upload_app_->SetProgressApp(10, progress_.get());
    // The "apply to all" answers hold for one upload only, so the next upload asks again.
    pdf_apply_to_all_ = 0;
    multipage_apply_to_all_ = 0;
    for (int i = 0; i < count && upload_batch_ && !StopAsked(); ++i) {
      progress_->SetPos(i, count);
      progress_text_ = FillPlaceholders(Loc("Cargando {1}/{2}: {3}"),
                                        {std::to_string(i + 1), std::to_string(count), files[i].clientFileName()});
      progress_->SetText(progress_text_);
      const int go_on = AddNewFile(files[i], i, count);
      // A zero ends the whole upload. AddImageFile returns 1 even for a refused file, so the next
      // one is tried, whereas AddPdfFile returns 0 on refusal or cancellation.
      if (!go_on) break;
    }
    // Reached after an early stop too, so files already taken are kept. The last document is ended
    // before saving so that the saved batch includes that step.
    upload_batch_->EndLastDocument();
    if (!upload_batch_->Save("")) {
      log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "cannot save batch: " + upload_batch_->GetLastErrorText());
      upload_app_->AddStatusText(upload_batch_->GetLastErrorText(), 0, 0);
    }
    // The app was given a raw pointer to the progress dialog, so it is detached before the dialog
    // is closed.
    upload_app_->SetProgressApp(10, nullptr);
    qmk_app::CloseProgressDialog(progress_);
    ShowRefusedFiles();
    upload_FilesUploadEnd();
  }
  dialog->reject();
}

// Also true when the session is ending, so that a long import does not hold up its shutdown.
bool varn_upload_utils::StopAsked() const {
  return upload_cancelled_ || webui::sessionEnding(webui::WApplication::instance());
}

// The reason has to be read before another file is added, because it is the batch's last intake
// error. The line is kept unescaped here, and ShowRefusedFiles escapes it for the message box.
void varn_upload_utils::ReportRefusedFile(const webui::Http::UploadedFile& file) {
  std::string line = qmk_fill_text(Loc("Error añadiendo fichero: %s"), {file.clientFileName()});
  const std::string& reason = upload_batch_->GetLastIntakeError();
  if (!reason.empty()) line += " (" + reason + ")";
  upload_app_->AddStatusText(line, 0, 0);
  refused_files_.push_back(line);
}

void varn_upload_utils::ShowRefusedFiles() {
  // After a stop nothing is shown and the list stays filled; HandleUploaded clears it at the start
  // of the next upload.
  if (refused_files_.empty() || StopAsked()) return;
  std::string text;
  for (const std::string& line : refused_files_) text += "<p>" + HtmlEscaped(line) + "</p>";
  refused_files_.clear();
  webui::WMessageBox::show(Loc("Atención"), text, webui::StandardButton::Ok);
}

int varn_upload_utils::AddNewFile(const webui::Http::UploadedFile& file, int /*index*/, int count) {
  CNFLogAv log(kTraceModule, "varn_upload_utils::AddNewFile");
  if (!upload_batch_ || !upload_batch_->GetJob()) return 0;
  // The client's file name alone picks the path; the content type it sent is not consulted.
  return IsPdfName(file.clientFileName()) ? AddPdfFile(file, count) : AddImageFile(file, count);
}

void varn_upload_utils::LogFileActivity(const std::string& activity, const std::string& file_name) {
  if (!upload_app_->has_user()) return;
  // Error and cancel entries share code 3, as does any activity name not listed here.
  const int code = activity == "UserFileUpload" ? 6 : activity == "AddPdfExtractImages" ? 1 : 3;
  qmv_user::log_user_activity(upload_app_->client(), upload_app_->user().id(), activity, file_name, code,
                              upload_batch_->GetGuid(), "batch", 0);
}

int varn_upload_utils::AddImageFile(const webui::Http::UploadedFile& file, int count) {
  C_Varnex_Job& job = *upload_batch_->GetJob();
  // Must stay alive to the end of the method: its destructor removes the link it made, and the
  // second AddElementToJob reads the same path again.
  const varn_content_named_file source(file.spoolFileName());
  const std::string base =
      ImportSpec::Item("SrcDoc", file.clientFileName()) + ImportSpec::Item("ContentType", file.contentType());
  // Done once, before the first attempt, so a second attempt after the page dialog does not start
  // another document.
  if (job.separation.each_file) upload_batch_->StartNewDoc();
  std::string spec = base;
  // Pages already chosen for all files go straight into the spec. Otherwise the drop-files mode is
  // sent, and the batch can answer that it wants pages.
  if (multipage_options_chosen_ && multipage_apply_to_all_) {
    if (!multipage_pages_.empty()) spec += ImportSpec::PagesItem(multipage_pages_);
  } else {
    spec += ImportSpec::kModeDropFiles;
  }
  int result = upload_batch_->AddElementToJob(0, source.path(), spec);
  bool cancelled = false;
  if (result == C_Varnex_Batch::kMultipageWantsPages) {
    const std::string title = qmk_fill_text(
        Loc("Va a incorporar el fichero multipágina %s puede elegir las páginas a extraer"), {file.clientFileName()});
    qmk_dlg_multip_extract_options dialog(*upload_app_, job.GetGuid(), file.clientFileName(), count, title);
    if (dialog.ShowDialog()) {
      multipage_options_chosen_ = 1;
      multipage_apply_to_all_ = dialog.apply_to_all;
      multipage_pages_ = dialog.pages.empty() ? "1-" : dialog.pages;
      // Starts again from base, not spec, so the drop-files item is left out and the chosen pages
      // take its place. An empty selection has already become "1-".
      result = upload_batch_->AddElementToJob(0, source.path(), base + ImportSpec::PagesItem(multipage_pages_));
    } else {
      cancelled = true;
      LogFileActivity("UserFileUploadCancel", file.clientFileName());
    }
  }
  // A separator page is a special result and not a refusal, so it is neither reported nor logged
  // as an error.
  const bool failed = !cancelled && result < 0 && result != C_Varnex_Batch::kSeparatorPage;
  if (failed) ReportRefusedFile(file);
  LogFileActivity(failed ? "UserFileUploadError" : "UserFileUpload", file.clientFileName());
  return 1;
}

int varn_upload_utils::AddPdfFile(const webui::Http::UploadedFile& file, int count) {
  C_Varnex_Job& job = *upload_batch_->GetJob();
  // The options step is skipped only when an earlier answer was given for all files.
  if (!pdf_options_chosen_ || !pdf_apply_to_all_) {
    if (JobParam(*upload_app_, job.GetGuid(), "job_force_pdf_import_opts/force_options", "1") != "0") {
      // Cancelling the options returns 0, which leaves out this file and the ones after it.
      if (!AskPdfChoice(file, count)) return 0;
      pdf_options_chosen_ = 1;
    } else {
      pdf_ = JobPdfChoice(*upload_app_, job.GetGuid());
      pdf_apply_to_all_ = 1;
    }
    if (progress_) progress_->SetText(progress_text_);
  }
  C_PreciseTimer timer(true);
  // Comes after the options step, so cancelling there does not start a new document.
  if (job.separation.each_file) upload_batch_->StartNewDoc();
  std::string used;
  // The spool path is passed directly, without the content-named link that images need. On
  // success, used tells which mode was really applied, which can differ from the requested one
  // when that was automatic.
  const bool added =
      varn_ImportPdf(upload_app_->client(), *upload_batch_, file.spoolFileName(), PdfSettings(file), &used);
  // Logged whenever the pages were taken as stored: chosen so, or decided by the automatic mode.
  if (added && used == "extract") LogFileActivity("AddPdfExtractImages", file.clientFileName());
  if (!added && StopAsked()) {
    // Stopped on purpose: its pages were taken back, and that is no error to show.
    upload_app_->AddStatusText(upload_batch_->GetLastIntakeError(), 0, 0);
    LogFileActivity("UserFileUploadCancel", file.clientFileName());
    return 0;
  }
  if (!added) {
    ReportRefusedFile(file);
    LogFileActivity("UserFileUploadError", file.clientFileName());
    return 0;
  }
  LogFileActivity("UserFileUpload", file.clientFileName());
  return 1;
}

PdfImportSettings varn_upload_utils::PdfSettings(const webui::Http::UploadedFile& file) {
  PdfImportSettings settings = pdf_.Settings(file.clientFileName());
  // The import calls this to learn whether to stop. It captures this object, so the settings must
  // not be used after it is gone.
  settings.intake.cancel = [this] { return StopAsked(); };
  // Through the session's status texts: the status line "(n/total) name" and the bar, whose
  // page update also lets a Cancel click in.
  settings.intake.progress = [this, name = file.clientFileName()](int done, int total) {
    // done counts from 0 and is shown from 1: with 12 pages, the first call shows 1 of 12.
    upload_app_->AddStatusText(name, done + 1, total);
  };
  return settings;
}

// The options of this upload's PDF files; false when the user cancelled.
bool varn_upload_utils::AskPdfChoice(const webui::Http::UploadedFile& file, int count) {
  qmk_dlg_pdf_extract_options dialog(*upload_app_, "PDF Options: " + file.clientFileName(),
                                     upload_batch_->GetJob()->GetGuid(), file.clientFileName(), count);
  if (!dialog.ShowDialog()) return false;
  // Copied only after the dialog was accepted, so a cancelled one leaves the previous choice
  // whole. Apply-to-all is kept outside pdf_ because it steers the asking and not the import.
  pdf_.mode = dialog.mode;
  pdf_apply_to_all_ = dialog.apply_to_all;
  pdf_.extract_text = dialog.extract_text;
  pdf_.omit_text_of_image_pdfs = dialog.omit_text;
  pdf_.color = dialog.color;
  pdf_.resolution = dialog.resolution;
  pdf_.pages = dialog.pages;
  pdf_.detect_orientation = dialog.detect_orientation;
  pdf_.keep_page = dialog.keep_page;
  pdf_.keep_document = dialog.keep_document;
  return true;
}
