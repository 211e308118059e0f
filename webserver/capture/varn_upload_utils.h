#pragma once
// Files into the open batch of a screen: the upload dialog (browser upload with the
// document-separation choices), the end of an upload, and the intake of each file (plain and
// multipage image files through the core's intake, PDF files through the shared PDF import).

#include <webui/Signal.h>

#include <memory>
#include <string>
#include <vector>

class C_Varnex_Batch;
class qmk_app;
class qmk_scan_client;
class varn_progress_dialog;
struct PdfImportSettings;

namespace webui {
class WCheckBox;
class WComboBox;
class WDialog;
class WPushButton;
class WFileUpload;
class WText;
namespace Http {
class UploadedFile;
}
}  // namespace webui

// The PDF options of one upload: what the options dialog or the job's own options gave.
struct varn_pdf_choice {
  int mode = 1;  // 0 convert to image, 1 extract the images, 2 automatic
  std::string color = "Color";
  std::string resolution = "200";
  std::string pages = "1-";
  int extract_text = 1;
  int omit_text_of_image_pdfs = 0;
  int detect_orientation = 1;
  int keep_page = 0;
  int keep_document = 0;

  // The import settings of the core's PDF import.
  PdfImportSettings Settings(const std::string& source_name) const;
};

class varn_upload_utils {
 public:
  varn_upload_utils();
  varn_upload_utils(const varn_upload_utils&) = delete;
  varn_upload_utils& operator=(const varn_upload_utils&) = delete;

  void UploadDialog();
  // 1: go on with the next file; 0: stop the upload.
  int AddNewFile(const webui::Http::UploadedFile& file, int index, int count);
  void fileTooLarge(long long size);
  // The scan dialog: scanning on the operator's own scanner through the desktop scanning
  // client, straight into the batch (see varn_upload_utils_scan.cpp).
  void ScanDialog();
  void OnScannerListUpdated();
  // A scanned page: into the batch with "SrcDoc=" + page name, except the first back side
  // ("duplex=1" in the "|"-separated parameters) after a separator page.
  void OnScannerFileReceived(const std::string& kind, const std::string& name, const std::string& path,
                             const std::string& params);
  // Emitted with the file of every scanned page put into the batch.
  webui::Signal<std::string>& page_added() { return page_added_; }
  virtual void upload_FilesUploadEnd() {}

  // The job's PDF options ("job_force_pdf_import_opts/*"), used without asking when the job's
  // "job_force_pdf_import_opts/force_options" is "0".
  static varn_pdf_choice JobPdfChoice(qmk_app& app, const std::string& job_id);
  // "Black & White" is the import's "BW"; other texts pass as they are.
  static std::string ImportColor(const std::string& color);

 protected:
  ~varn_upload_utils();
  void SetUploadContext(qmk_app* app, C_Varnex_Batch* batch) {
    upload_app_ = app;
    upload_batch_ = batch;
  }

 private:
  void FinishScanning(webui::WDialog* dialog);
  void ScanNow();
  void ConfigureScanner();
  void BuildScanButtons(webui::WDialog& dialog);
  void HandleUploaded(webui::WDialog* dialog, webui::WFileUpload* upload);
  int AddImageFile(const webui::Http::UploadedFile& file, int count);
  int AddPdfFile(const webui::Http::UploadedFile& file, int count);
  bool AskPdfChoice(const webui::Http::UploadedFile& file, int count);
  // The PDF's import settings, its pages reported on the progress dialog and the import
  // stopped by its Cancel or the session's end.
  PdfImportSettings PdfSettings(const webui::Http::UploadedFile& file);
  // The upload's Cancel was pressed, or nobody waits for it any more.
  bool StopAsked() const;
  // A file the core refused: its name and the core's reason, in the log now and shown to the
  // person once the upload has ended (ShowRefusedFiles).
  void ReportRefusedFile(const webui::Http::UploadedFile& file);
  void ShowRefusedFiles();
  void LogFileActivity(const std::string& activity, const std::string& file_name);
  std::string Loc(const std::string& text) const;

  qmk_app* upload_app_ = nullptr;
  C_Varnex_Batch* upload_batch_ = nullptr;
  std::unique_ptr<varn_progress_dialog> progress_;
  std::string progress_text_;
  bool upload_cancelled_ = false;
  std::vector<std::string> refused_files_;  // this upload's refusals, one line each
  webui::WText* status_text_ = nullptr;
  int pdf_options_chosen_ = 0;
  int pdf_apply_to_all_ = 0;
  varn_pdf_choice pdf_;
  int multipage_options_chosen_ = 0;
  int multipage_apply_to_all_ = 0;
  std::string multipage_pages_ = "1-";
  std::unique_ptr<qmk_scan_client> scan_client_;
  webui::WPushButton* scan_button_ = nullptr;
  webui::WPushButton* configure_button_ = nullptr;
  webui::WCheckBox* show_settings_ = nullptr;
  webui::WComboBox* scanner_list_ = nullptr;
  bool skip_next_back_side_ = false;
  webui::Signal<std::string> page_added_;
};
