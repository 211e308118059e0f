#pragma once
// An open batch: its header values, its document tree and its job. Load checks the batch
// out to this client (unless read-only), Save writes the folder crash-safely, db_sync_batch
// brings the database rows in line with the files. The destructor checks the batch in.

#include "BatchFolder.h"
#include "PageImageSteps.h"
#include "PageIntake.h"
#include "varn_fs.h"

#include "../log/TaskLog.h"

#include <opencv2/core/types.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class C_Varnex_Job;
class C_Varnex_Shared_OCR_Trigger;
class C_Varnex_Shared_Type;
class IVarn_converter;
class IVarn_outmod;
class IVarnInputModule;
struct IntakeSource;
class varn_user_field_info;
class varn_client;
class VarnBatchObject;
namespace platform {
class IUnknown;
}
struct PdfImportSettings;

class C_Varnex_Batch {
 public:
  // GetLastLoadError codes.
  enum LoadError {
    load_ok = 0,
    load_bad_key = 2,    // a key that is no single folder name
    load_damaged = 3,    // batch_config.xml or the tree missing or malformed
    load_locked = 4,     // checked out by another user or process
    load_not_found = 5,  // the batch no longer exists
    load_no_job = 6,     // its job cannot be loaded
    load_database = 7,   // the database refused the check-out or the read
    load_closed = 8,     // closed ("exported"): can only be opened read-only
  };

  C_Varnex_Batch(varn_client& client, int flag = 0, C_Varnex_Job* job = nullptr);
  ~C_Varnex_Batch();
  C_Varnex_Batch(const C_Varnex_Batch&) = delete;
  C_Varnex_Batch& operator=(const C_Varnex_Batch&) = delete;

  // Opens <job's batches folder>/<batch_key>. `read_only` 1 opens without checking out.
  // `flag` 1 marks an administrative change (the lists): a closed ("exported") batch then
  // opens for writing too. A non-empty `status` creates the batch in that status when it
  // does not exist.
  int Load(const std::string& job_key, const std::string& batch_key, int read_only, int flag,
           const std::string& status);
  // Opens the batch folder at `folder` read-only, without checking it out (a preview): its
  // job is the one the batch's header names. Nonzero when loaded; Save refuses to write.
  int LoadFromDir(const std::string& folder);
  // Reads only the header of the batch folder `folder` (empty: <job's batches folder>/
  // <batch_key>) of the job, read-only and without checking it out: the batch's values and
  // counters, no document tree. Nonzero when loaded.
  int LoadFast(const std::string& folder, const std::string& job_key, const std::string& batch_key);
  int GetLastLoadError() const { return load_error_; }
  // The batch's object for plug-ins of this process (IID_IVarnBatchObject, IVarnBatchObject.h):
  // the batch keeps the reference it returns (a plug-in that keeps it adds its own); after the
  // batch has gone the object answers 0. `flag` is not used.
  platform::IUnknown* GetCOMInterface(int flag);
  const std::string& GetLastErrorText() const { return error_text_; }
  // Writes the tree and the header (as the next generation); a non-empty status becomes the
  // batch's status. Nonzero on success. A batch made on a job and marked edited without a
  // Load is created here under the name the core gives it (C_Varnex_Job::Current_BatchName,
  // with "_2", "_3", … when a batch of that name exists) and checked out.
  int Save(const std::string& status);
  // Writes the batch row and its document rows in one transaction. Nonzero on success.
  int db_sync_batch();
  // Releases the check-out; nonzero when the batch is no longer held by this client.
  int CheckIn();
  // Nonzero when another client holds the batch.
  static int IsLockedFS(varn_client& client, const std::string& job_key, const std::string& batch_key);
  // True when the database did not match the files at load (it has been resynchronised).
  bool WasOutOfSync() const { return was_out_of_sync_; }
  int IsLoaded() const { return loaded_; }

  const std::string& GetGuid() const { return header_.guid; }
  const std::string& GetName() const { return header_.name; }
  void SetName(const std::string& name) { header_.name = name; }
  const std::string& GetBatchName() const { return header_.batch_name; }
  std::string GetJobName() const;
  // "job name@job id", the job's part of the key by which sessions and lists name a batch.
  std::string GetJobKey() const;
  const std::string& GetBatchEntityID() const { return header_.entity_id; }
  void SetEntityID(const std::string& id) { header_.entity_id = id; }
  const std::string& GetStatus() const { return header_.status; }
  // Follows a status written to the row, so that a later save and sync keep it.
  void SetStatus(const std::string& status) { header_.status = status; }
  const std::string& GetDate() const { return header_.created; }
  C_Varnex_Job* GetJob() const { return job_; }
  varn_fs& GetFS() { return fs_; }
  std::string GetFolder() const { return folder_.path().string(); }
  void SetEdited(int edited = 1) { edited_ = edited; }
  // Batch properties kept in the header.
  std::map<std::string, std::string>& properties() { return header_.properties; }

  // Counts documents, pages, documents with validation errors and documents "toconfigure"
  // into the four status counters, and the documents left to index (neither "user_indexed",
  // "system_indexed" nor "exported"); the map gets the documents per "doc_status".
  void UpdateCounters();
  void UpdateCounters(std::map<std::string, int>& by_status);
  int batch_documents() const { return header_.documents; }
  int batch_images() const { return header_.images; }
  int batch_errors() const { return header_.errors; }
  int batch_toconfig() const { return header_.toconfig; }
  int batch_toindex() const { return toindex_; }

  // Checks one field (or, with an empty name, every form field) of a document, writing
  // "sysval_<f>" ("1"/"0") and "sysval_txt_<f>", and the document's error flag and message.
  // Nonzero when what was checked is valid. Ignored documents ("sysval_flagged" "1") pass.
  int Validate_Item(varn_item* document, const std::string& field, int a = 0, int b = 0, int c = 0);
  int GetUserFieldValue(varn_item* document, const std::string& field, std::string& value,
                        const std::string& default_value);
  // Stores a value (blanks around it trimmed); nonzero when the document holds it.
  int SetUserFieldValue(varn_item* document, const std::string& field, const std::string& value, int a = 0, int b = 0);
  // A "visible_when" condition on the document's values: comparisons "field=value",
  // "field!=value" or a bare field name (not empty), joined by "&&"; an empty one holds.
  bool xsd_Check_Field_Condition(varn_item* document, const std::string& condition);
  // The values of the job's master-key fields joined by "|" ("" when the job has none).
  std::string GetDocMasterKey(varn_item* document, int flag = 0);
  // A value read from a zone: the field's value, "FIELD_STATUS_<f>" = "OCR" and
  // "FIELD_OCR_RECT_<f>" = "page:left,top,right,bottom" (page pixels, page from 1).
  int SetFieldValue_FromOCR(varn_item* document, const std::string& field, const std::string& value, int page,
                            const cv::Rect& rect, const void* area_info, int a, int b, int c);
  void db_set_document_status(varn_item* document, const std::string& status);
  // A document type's status reaches the batch's documents of that type that are not
  // finished: "toreview" and "toconfigure" become their "doc_status"; "configured" sends those
  // waiting for the type ("toreview", "toconfigure") to "toreprocess". Each changed document's
  // row follows. The number of documents changed; -1 when a row could not be written.
  int db_set_documenttype_status(const std::string& type_guid, const std::string& status);
  // The document's type: "shared_type_id" and "shared_type_id_version".
  int SetDocumentType(varn_item* document, const C_Varnex_Shared_Type* type, int flag);
  int RemoveDocumentType(varn_item* document);
  // Gives every user field of the document its default value ("default_value", else empty)
  // and forgets where the values came from and their checks. Nonzero for a document of
  // this batch.
  int ResetDocToDefaults(varn_item* document);
  // Forgets where a field's value came from (OCR status, confidence, rectangle, difference).
  int ResetFieldStatus(varn_item* document, const std::string& field);
  // Checks the field of the document again after its value or its reading changed, so its
  // marks ("sysval_<f>", "sysval_txt_<f>") follow; nonzero when the field is valid.
  int UserFields_Rebuild(varn_item* document, const varn_user_field_info* field);
  // Drops what a Zaredor-Udu result left for the field: on the page (when given) the data of
  // the field's pattern trigger `trigger` ("trigger_stat_<field>", "trigger_stat_", "trigger_condition_",
  // "trigger_rect_", "trigger_pat_", "pat_dt_rect_" + trigger, and the page's property named
  // by the field); on the document the field's "sysval_txt_", "sysval_lk_err_", "sysval_",
  // "sysval_dbLookupField_", "sysval_dbKeyvalField_", "sysval_dbKeyvalType_" and the lookup
  // hashes; with `clear_value` also the value. Then the field's status and marks follow.
  // Forgets the document's lookup checks ("sysval_lookup_hash_d", "sysval_lookup_hash_r" and
  // every "sysval_lk_err_" mark), so that its next validation checks its lookups again.
  // Nonzero for a document of this batch.
  int ResetDocLookups(varn_item* document);
  int ResetZaredoruduResult(varn_item* document, varn_item* page, const varn_user_field_info& field,
                            const std::string& trigger, bool clear_value);
  // The Zaredor-Udu table that holds the field's patterns for the page or document (the
  // field's table, C_Varnex_Job::PatternListOf); "" when the field has none.
  std::string GetCurrentPatternTable(const varn_user_field_info* field, const varn_item* item) const;

  // One activity row for the document (user activity log, object type "document").
  int EnterpriseLogEvent(varn_item* document, const std::string& event, const std::string& description, double seconds,
                         const std::string& object_id, const std::string& object_type);
  // Notification hooks: recorded in the activity log; mail recipients come with the mail layer.
  int OnBatchOpen_Recipients();
  int OnCommented_Document_Recipients(varn_item* document, const std::string& user, const std::string& text);
  // A new batch whose documents wait for pre-classification ("BatchNewDocumentsToPreclass").
  int OnBatch_New_documents_to_preclass(const std::string& text);
  // A batch created by a user and handed on ("BatchCreated").
  int OnBatchCreated_Recipients();

  // Mails the job's users that the batch has been processed when the job parameter
  // "OnBatchProcessed_RecipientsActive" is "1"; the number of mails sent.
  int OnBatchProcessed_Recipients(const std::string& text);
  // The advanced reading engine for this batch: there is no second engine, so the choice is
  // only recorded (batch property "idr_advanced_engine" "1", one trace line).
  int ActivateAdvIDR();
  // Where the batch came from (1001 hot-folder task, 2001-2005 job folders and mail; 0 for
  // the screens), batch property "batch_origin".
  int GetOrigin() const;
  void SetOrigin(int origin);
  // The job's batch counter that the batch's name was made with (batch property
  // "batch_counter"; 0 when none).
  long long GetCounter() const;
  void SetCounter(long long counter);
  // The batch folder as a zip in <data folder>/snapshots/<job folder>/, named after the
  // batch and the time; nonzero when written.
  int TakeSnapShot();
  // The path of the last snapshot taken.
  const std::string& GetLastSnapShot() const { return last_snapshot_; }
  // Removes the batch folder (checking a read-only batch out for it) and releases the
  // check-out; nonzero on success. The database rows stay for qmk_batch::remove_batch.
  int Delete();
  // The result of the last export (1 success), set by CBatch_processing::export_batch.
  int GetExportResult() const { return export_result_; }
  void SetExportResult(int result) { export_result_ = result; }

  // The output chain's objects (CacheOutModules): the instance name, the converter that feeds
  // it ("" for the root) and the component, created and loaded with its stored configuration.
  struct OutConverter {
    std::string name, source;
    std::shared_ptr<IVarn_converter> object;
  };
  struct OutModule {
    std::string name, source;
    std::shared_ptr<IVarn_outmod> object;
  };
  // Builds both lists from the job: the root converter "ScannedImageFormat" first, then each
  // linked converter and output module in the job's order. A component that cannot be
  // created is left out with a line in GetOutModulesErrors. The number of objects made.
  int CacheOutModules();
  const std::vector<OutConverter>& GetOutConverters() const { return out_converters_; }
  const std::vector<OutModule>& GetOutModules() const { return out_modules_; }
  const std::vector<std::string>& GetOutModulesErrors() const { return out_errors_; }
  int GetDocumentCount() const { return fs_.get_item_count(); }
  // Progress of ExportBatch: (unused, context, step, steps, total, position, text); 0 stops.
  using ExportProgress = int (*)(void* unused, void* context, int step, int steps, int total, int position,
                                 const std::string& text);
  // Exports the batch through the job's chain and its export tasks, writing the report.
  // `test` 1 is a test export: the chain runs and the report is written, but the batch and
  // its documents are left as they were. 2 (nothing run) when the job forbids exporting a
  // batch with errors and it has some; 1 success; 0 failure.
  int ExportBatch(int test, int flag, ExportProgress progress, void* context, ExportProgress second);
  // The report file of the last ExportBatch ("" before one).
  const std::string& GetExportReportPath() const { return export_report_path_; }
  // Marks a batch for deletion (the export's "DELETEBATCH").
  void MarkForDeletion() { marked_for_deletion_ = true; }

  // Intake: a new document, then pages from image files (multipage TIFF gives one page per
  // frame). AddElementToJob returns the number of pages added, or a negative number:
  // kMultipageWantsPages for a multipage file under "**MODEDROPFILES**" without a page choice
  // (nothing added), another negative number for a file that cannot be read or is refused:
  // told by its content, a JPEG, PNG, TIFF or BMP within the intake limits (PageFileCheck.h),
  // else nothing of it is added and GetLastIntakeError() says why. `spec` is an
  // option text (ImportSpec): "SrcDoc=" names the source in the document ("SrcFile"),
  // "removeReadonly=true" makes the file writable, "PagesToExtact=*(…)*" chooses pages. A
  // document that is full under the job's "every n pages" separation is followed by a new one.
  // A file that was only separator pages (patch code I sheets under the job's patch code
  // separation): nothing added, and the next page starts a new document. Not an error.
  static constexpr int kMultipageWantsPages = -11;
  static constexpr int kSeparatorPage = -10;
  varn_item* StartNewDoc();
  int AddElementToJob(int flag, const std::string& path, const std::string& spec);
  // The second half of AddElementToJob: the pages of a file staged by StageImageFile (which
  // reads and writes only files, so that the files of an import are staged on several threads
  // at once, PageIntake.h) added to the tree on the batch's own thread, in the files' order.
  int AddStagedFile(StagedFile staged);
  // True when the job separates documents at patch code I sheets.
  bool PatchCodeSeparation() const;
  void EndLastDocument() { current_document_ = nullptr; }
  // The page AddElementToJob added last (null before the first), for callers that complete it.
  varn_item* LastAddedPage() const { return last_added_page_; }
  // Why the last intake call (AddElementToJob, a PDF import) added nothing, naming the file:
  // "image 'x.tif': 40000 × 40000 pixels is over the limit of 80,000,000"; empty after one
  // that added its pages. A refused file leaves no page behind.
  const std::string& GetLastIntakeError() const { return intake_error_; }
  void SetLastIntakeError(const std::string& reason) { intake_error_ = reason; }

  // Hot-folder import: the input module of `module_type` (created by its programmatic
  // identifier) lists the files of the parameter text; each file becomes a document (a PDF by
  // the job's PDF settings, varn_ImportPdf, which the module's "pdf_mode", "pdf_res",
  // "pdf_color" and "pages" items replace), the batch is saved with "increation" recording the
  // file (IntakeRecord), and then the module archives the file. A file that cannot be added, a
  // failed save or archive move sets the import error. A batch left without documents is
  // marked for deletion. 1 when the module could be made, else 0 (with the import error).
  int InputStart(int module_type, const std::string& parameters, int flag);
  // For a batch that a killed InputStart left: the module archives (as imported) every
  // recorded file still in place, which the batch holds already. The number archived; -1
  // when the module cannot be made (import error set).
  int InputFinishInterrupted();
  // Called with "added", "saved" and "moved" at those steps of each file of InputStart.
  void SetInputStep(std::function<void(const char*)> step) { input_step_ = std::move(step); }
  // Where InputStart writes a record per file (WriteTaskLogLine); none when not set.
  void SetTaskLog(const std::string& path, TaskLogRoutine routine) {
    task_log_path_ = path;
    task_log_ = routine;
  }
  // Asked between files: true ends the import with what it holds.
  void SetInputCancel(std::function<bool()> cancel) { input_cancel_ = std::move(cancel); }
  bool HasImportError() const { return !import_error_.empty(); }
  const std::string& GetImportErrorText() const { return import_error_; }
  bool IsMarkedForDeletion() const { return marked_for_deletion_; }

  // Page operations of the workspace; files of removed pages go only after the next save.
  int DeletePage(varn_item* page, int flag);
  int ToggleIgnorePage(varn_item* page);
  int RotatePage(varn_item* page, double angle, int a, int b);
  // Straightens a page scanned at a slant (up to 10 degrees); nonzero when it turned it.
  int DeSkewPage(varn_item* page, int a, int b);
  // Cuts the dark scanner borders off a page; nonzero when it cut something.
  int CropPage(varn_item* page, int flag);
  // Prepares a colour or grey page for reading (PreparePageImage) in its own file: nonzero
  // when the page changed ("ImageDpi" follows a reduced resolution).
  int PreparePage(varn_item* page);
  // The three above in their two halves, for the processing steps that run them on many pages
  // at once: the task (the page's files) taken on the batch's thread, run on any thread
  // (RunPageImageTask, PageImageSteps.h), and its outcome recorded on the page on the batch's
  // thread; nonzero when the page changed.
  // No task for a page that is not this batch's to change.
  std::optional<PageImageTask> PageImageTaskOf(const varn_item& page, PageImageStep step) const;
  int ApplyPageImageOutcome(varn_item* page, const PageImageOutcome& outcome);
  // Makes `page` the first page of a new document holding it and the pages after it.
  int SplitDocument(varn_item* page, int flag);
  // Splits the document before each of `starts` (its pages, in order): the documents it
  // became, itself first. The parts' triggers are found again, so that what a document
  // records of them ("trigger_page_<t>") is of its own pages.
  std::vector<varn_item*> SplitDocumentAt(varn_item* document, const std::vector<varn_item*>& starts);

  // The trigger finder (TriggerSearch) over the document's pages, each trigger on the pages its
  // page rule gives: BeforeType the job's global triggers and every trigger that forces a
  // type, AfterType the triggers `type` owns. Each page gets "trigger_stat_<t>" ("1" found,
  // "0" not), and where found "trigger_rect_<t>" (pixels "%d,%d,%d,%d"), "trigger_tx_<t>" and
  // "trigger_ty_<t>" (the found words' top left corner, mm "%.04f") and
  // "trigger_condition_<t>" ("text:" or "regexp:" and what was read); an expression that
  // cannot run leaves "error:<why>" there. The document gets "trigger_page_<t>" (the first
  // page found on, from 0). `found_pages` receives the pages where a trigger was found, in
  // order. Zaredor-Udu triggers (with a linked field) are the pattern reading's and left
  // alone. The number of triggers found.
  int ExecuteBatchDocActionsBeforeType(varn_item* document, std::vector<varn_item*>& found_pages, int flag, int b);
  int ExecuteBatchDocActionsAfterType(varn_item* document, std::vector<varn_item*>& found_pages,
                                      const C_Varnex_Shared_Type* type, int flag, int b);
  // The triggers BeforeType looks for (the job's and its types', not owned by the batch), and
  // those AfterType looks for on a document of `type`.
  std::vector<C_Varnex_Shared_OCR_Trigger*> BeforeTypeTriggers();
  std::vector<C_Varnex_Shared_OCR_Trigger*> AfterTypeTriggers(const C_Varnex_Shared_Type& type);

 private:
  int CreateCoreNamed(const std::string& status);
  void ResetForLoad();
  template <typename Steps>
  int GuardedLoad(Steps&& steps);
  int LoadFolderSteps(const std::string& folder);
  int LoadHeaderSteps(const std::string& folder, const std::string& job_key, const std::string& batch_key);
  int LoadSteps(const std::string& job_key, const std::string& batch_key, int read_only, const std::string& status);
  int Fail(LoadError code, const std::string& text);
  bool ResolveJob(const std::string& job_key);
  void CreateFolder(const std::string& batch_key, const std::string& status);
  void CheckDatabaseMatches();
  int ValidateField(varn_item* document, const varn_user_field_info& field);
  void RemovePendingFiles();
  bool IsOwnPage(const varn_item* page) const;
  // Writes the new image of a page in place and drops what no longer matches it.
  void ReplacePageImage(varn_item* page, const cv::Mat& image);
  // The page's fields after its image was replaced; `old_dpi` is what the old file recorded.
  void RecordNewImage(varn_item* page, int width, int height, int old_dpi);
  int RunPageImageStep(varn_item* page, PageImageStep step);
  static PageFiles FilesOf(const varn_item& page);
  varn_item* AddStagedPage(StagedPage& staged, const std::string& source);
  int RefuseIntakeFile(const std::string& reason);
  bool TakeInputFile(IVarnInputModule& module, const std::string& parameters, const std::string& file,
                     const IntakeSource& taken, StagedFile staged);
  bool InputFile(const std::string& file, const std::string& parameters, StagedFile staged);
  int FindTriggers(varn_item* document, const std::vector<C_Varnex_Shared_OCR_Trigger*>& triggers,
                   std::vector<varn_item*>& found_pages);
  void FindPageTriggers(varn_item* page, int index, int count,
                        const std::vector<C_Varnex_Shared_OCR_Trigger*>& triggers,
                        std::vector<varn_item*>& found_pages);
  void InputLog(const std::string& result, const std::string& action, const std::string& message);
  PdfImportSettings PdfSettings(const std::string& file, const std::string& parameters);
  void InputStep(const char* step) {
    if (input_step_) input_step_(step);
  }

  varn_client& client_;
  std::unique_ptr<C_Varnex_Job> owned_job_;
  C_Varnex_Job* job_;
  BatchFolder folder_{""};
  BatchHeader header_;
  varn_fs fs_;
  std::string lock_key_;
  bool locked_ = false;
  bool read_only_ = false;
  bool administrative_ = false;  // Load's flag 1
  int loaded_ = 0;
  int edited_ = 0;
  bool was_out_of_sync_ = false;
  int load_error_ = load_ok;
  std::string error_text_;
  varn_item* current_document_ = nullptr;
  varn_item* last_added_page_ = nullptr;
  std::vector<std::string> pending_removals_;
  std::string last_snapshot_;
  int export_result_ = 0;
  int toindex_ = 0;
  std::string task_log_path_;
  TaskLogRoutine task_log_ = nullptr;
  std::function<bool()> input_cancel_;
  std::function<void(const char*)> input_step_;
  std::string import_error_;
  std::string intake_error_;
  bool marked_for_deletion_ = false;
  std::vector<OutConverter> out_converters_;
  std::vector<OutModule> out_modules_;
  std::vector<std::string> out_errors_;
  std::string export_report_path_;
  VarnBatchObject* com_object_ = nullptr;
};
