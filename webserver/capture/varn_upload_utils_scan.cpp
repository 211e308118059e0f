// The scan dialog of varn_upload_utils: the scanner list of the desktop scanning client, its
// settings, the scan, and the intake of each scanned page into the batch.

#include "qmk_scan_client.h"
#include "varn_content_named_file.h"
#include "varn_separation_choices.h"
#include "varn_upload_utils.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/ImportSpec.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WAnchor.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// One key for the user whatever the job is, unlike the show-settings tick in ScanDialog and
// ScanNow, whose key starts with the job's name.
constexpr const char* kLastScanner = "last_used_scanner";

// True when the "|"-separated "name=value" pairs hold "duplex=1".
bool IsBackSide(const std::string& params) {
  // Walks the pairs one by one. For "res=200|duplex=1" the first pair ends at 7, the next starts
  // at 8 and matches. An empty text gives one empty pair and false. Name and value must match
  // exactly, so "duplex=10" does not count.
  std::size_t from = 0;
  while (from <= params.size()) {
    std::size_t end = params.find('|', from);
    if (end == std::string::npos) end = params.size();
    const std::string pair = params.substr(from, end - from);
    const std::size_t equals = pair.find('=');
    if (equals != std::string::npos && pair.substr(0, equals) == "duplex" && pair.substr(equals + 1) == "1")
      return true;
    from = end + 1;
  }
  return false;
}

webui::WPushButton* ScanButton(webui::WContainerWidget* parent, const std::string& text, const std::string& icon,
                               const std::string& name) {
  // The parent owns the button, and the returned pointer is only for wiring it up. It starts
  // disabled because there is nothing to scan with until OnScannerListUpdated has a scanner to
  // offer.
  auto* button = parent->addNew<webui::WPushButton>(text);
  button->setObjectName(name);
  button->setIcon(webui::WLink(icon));
  button->disable();
  button->setMargin(webui::WLength(10));
  return button;
}

}  // namespace

void varn_upload_utils::ScanDialog() {
  CNFLogAv log(kTraceModule, "varn_upload_utils::ScanDialog");
  // Without an application, a batch and the batch's job no dialog opens, so the code below and
  // ScanNow can use all three unchecked.
  if (!upload_app_ || !upload_batch_ || !upload_batch_->GetJob()) return;
  C_Varnex_Job& job = *upload_batch_->GetJob();
  webui::WDialog dialog(Loc("Capturar documentos desde escaner"));
  dialog.setObjectName("qmk_scan_dialog");
  dialog.resize(webui::WLength(400), webui::WLength(480));
  // A separator page at the end of an earlier scan must not swallow the first back side of this
  // one.
  skip_next_back_side_ = false;
  std::string split_override;
  qmk_job::get_param(upload_app_->client(), job.GetGuid(), "split_user_override", split_override, "1", 0);

  auto scanners = std::make_unique<webui::WComboBox>();
  scanners->setObjectName("qmk_scan_scanners");
  scanners->addItem("...");
  dialog.contents()->addNew<webui::WText>("<h4><img src='qmv/icons_o/24x24/scanner.png'/>" +
                                          Loc("Seleccionar escaner.") + "</h4>");
  scanner_list_ = dialog.contents()->addWidget(std::move(scanners));
  show_settings_ = dialog.contents()->addNew<webui::WCheckBox>(Loc("Mostrar configuración del escaner al digitalizar"));
  show_settings_->setObjectName("qmk_scan_show_settings");
  show_settings_->setInline(false);
  // The tick is kept per user and job name; ScanNow writes the same key when a scan starts.
  show_settings_->setChecked(upload_app_->user().get_param_value(job.Name + "_show_scansettings_whilescanning", "1") ==
                             "1");
  // Declared outside the block so that the choices, which work on the job's own separation
  // settings, live until the dialog has closed. They are built only for a job whose
  // split_user_override is "1".
  std::unique_ptr<varn_separation_choices> separation;
  if (split_override == "1") {
    separation = std::make_unique<varn_separation_choices>(*upload_app_, job.separation, job.Name);
    separation->Build(dialog.contents(), false);
  }

  // The old client goes before the new one is constructed; a plain assignment would have both
  // alive for a moment.
  scan_client_.reset();
  scan_client_ = std::make_unique<qmk_scan_client>(*upload_app_, &dialog);
  scan_client_->add_cors_code();
  // The handlers are connected before create_scan_session, so nothing the session reports finds
  // them missing. The last one holds a reference to the local dialog, which is why the client has
  // to be gone before this method returns.
  scan_client_->list_received().connect([this] { OnScannerListUpdated(); });
  scan_client_->page_received().connect(
      [this](const std::string& kind, const std::string& name, const std::string& path, const std::string& params) {
        OnScannerFileReceived(kind, name, path, params);
      });
  scan_client_->scan_finished().connect([this, &dialog] { FinishScanning(&dialog); });
  scan_client_->create_scan_session();
  BuildScanButtons(dialog);

  dialog.exec();
  // Closed otherwise than by finishing (Escape, the session's end): no controller outlives it.
  scan_client_.reset();
  // These widgets belong to the dialog, which is destroyed on return. A null scanner_list_ also
  // makes OnScannerListUpdated leave early.
  scanner_list_ = nullptr;
  show_settings_ = nullptr;
  scan_button_ = configure_button_ = nullptr;
}

void varn_upload_utils::BuildScanButtons(webui::WDialog& dialog) {
  auto* centre = dialog.contents()->addNew<webui::WContainerWidget>();
  centre->addStyleClass("text-center");
  // Both buttons come from ScanButton and so stay disabled until the scanner list arrives; their
  // click handlers are connected at the end of this method.
  configure_button_ =
      ScanButton(centre, Loc("Configurar escaner"), "qmv/icons_o/24x24/gearwheels.png", "qmk_scan_configure");
  scan_button_ = ScanButton(centre, Loc("Digitalizar ahora"), "qmv/icons_o/24x24/scanner.png", "qmk_scan_now");
  status_text_ = centre->addNew<webui::WText>();
  status_text_->setObjectName("qmk_scan_status");
  status_text_->setInline(false);
  status_text_->setMargin(webui::WLength(10));

  auto* install = dialog.footer()->addNew<webui::WAnchor>(
      webui::WLink("qmv/plugins/varn_webclient.exe"),
      "<img src='qmv/icons_o/32x32/information.png'/> " + Loc("Instalar Plug-in escaner"));
  install->setObjectName("qmk_scan_install");
  install->addStyleClass("btn btn-default");
  install->setToolTip(Loc("Instalar plug-in de digitalización"));
  auto* close = dialog.footer()->addNew<webui::WPushButton>(Loc("Cerrar"));
  close->setObjectName("qmk_scan_close");
  close->setIcon(webui::WLink("qmv/icons_o/32x32/delete.png"));
  // Close takes the same way out as a finished scan, so the pages received so far are saved too.
  close->clicked().connect([this, &dialog] { FinishScanning(&dialog); });
  scan_button_->clicked().connect([this] { ScanNow(); });
  configure_button_->clicked().connect([this] { ConfigureScanner(); });
}

void varn_upload_utils::OnScannerListUpdated() {
  CNFLogAv log(kTraceModule, "varn_upload_utils::OnScannerListUpdated");
  if (!scan_client_ || !scanner_list_) return;
  // An error takes the place of the scanner names in the list, and the method leaves before the
  // buttons are enabled.
  if (!scan_client_->error_text().empty()) {
    scanner_list_->addItem(scan_client_->error_text());
    return;
  }
  // The scanner used last becomes the client's default only if it is in the list just received;
  // otherwise the default the client already has, if any, is the one selected.
  const std::string last = upload_app_->user().get_param_value(kLastScanner, "");
  for (const std::string& name : scan_client_->scanner_names()) {
    scanner_list_->addItem(name);
    if (name == last) scan_client_->set_default_scanner(name);
  }
  if (!scan_client_->default_scanner().empty()) scanner_list_->setValueText(scan_client_->default_scanner());
  // With no scanner the list shows a message as its entry. Leaving here keeps that text from being
  // sent as a scanner name by ScanNow or ConfigureScanner.
  if (scan_client_->scanner_names().empty()) {
    scanner_list_->addItem(Loc("No hay escáneres TWAIN disponibles"));
    return;
  }
  scan_button_->enable();
  configure_button_->enable();
}

void varn_upload_utils::ScanNow() {
  CNFLogAv log(kTraceModule, "varn_upload_utils::ScanNow");
  if (!scan_client_) return;
  C_Varnex_Job& job = *upload_batch_->GetJob();
  job.qmk_check_user_options(upload_app_->user());
  // The scanner and the tick are stored before the scan starts, so they are remembered even when
  // the scan is cancelled or fails.
  const std::string scanner = scanner_list_->currentText();
  upload_app_->user().save_param(job.Name + "_show_scansettings_whilescanning",
                                 show_settings_->isChecked() ? "1" : "0");
  upload_app_->user().save_param(kLastScanner, scanner);
  scan_client_->scan_now(scanner, show_settings_->isChecked());
}

void varn_upload_utils::ConfigureScanner() {
  CNFLogAv log(kTraceModule, "varn_upload_utils::ConfigureScanner");
  if (!scan_client_) return;
  const std::string scanner = scanner_list_->currentText();
  // Configuring a scanner also makes it the remembered one, even if no scan follows. The
  // show-settings tick is stored by ScanNow alone.
  upload_app_->user().save_param(kLastScanner, scanner);
  scan_client_->show_scanner_settings(scanner);
}

void varn_upload_utils::OnScannerFileReceived(const std::string& /*kind*/, const std::string& name,
                                              const std::string& path, const std::string& params) {
  CNFLogAv log(kTraceModule, "varn_upload_utils::OnScannerFileReceived");
  if (!upload_batch_) return;
  // The flag is read first and then cleared by whatever page comes next, so it reaches one page
  // only. After a separator, a page with "duplex=1" is dropped and a second such page is kept; if
  // a front side comes first, it is kept and so is the back side after it.
  const bool skip = IsBackSide(params) && skip_next_back_side_;
  skip_next_back_side_ = false;
  if (skip) return;
  const varn_content_named_file source(path);
  const int result = upload_batch_->AddElementToJob(0, source.path(), ImportSpec::Item("SrcDoc", name));
  if (result == C_Varnex_Batch::kSeparatorPage) skip_next_back_side_ = true;
  // A separator page is reported to the listeners as well, although it is tested apart from the
  // results of zero and above. Other negative results and skipped back sides emit nothing.
  if (result >= 0 || result == C_Varnex_Batch::kSeparatorPage) page_added_.emit(path);
}

void varn_upload_utils::FinishScanning(webui::WDialog* dialog) {
  CNFLogAv log(kTraceModule, "varn_upload_utils::FinishScanning");
  // The client doubles as the mark of an unfinished scan: once it is reset, a second call closes
  // the dialog without saving again.
  if (scan_client_) {
    scan_client_.reset();
    // A failed save is logged and shown as status text, but the last document is still ended and
    // the dialog still closes.
    if (!upload_batch_->Save("")) {
      log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "cannot save batch: " + upload_batch_->GetLastErrorText());
      upload_app_->AddStatusText(upload_batch_->GetLastErrorText(), 0, 0);
    }
    upload_batch_->EndLastDocument();
  }
  dialog->reject();
  upload_FilesUploadEnd();
}
