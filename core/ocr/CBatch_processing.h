#pragma once
// Processing and export of a batch. process_batch runs processing steps by name
// ("CROP;DESKEW;OCR;FIELDREAD;…", the job's processing steps when the text is empty):
//   CROP       cuts the dark scanner borders off every page;
//   DESKEW     straightens pages scanned at a slant;
//              (CROP, DESKEW and IMGPREPRO change pages on every active core, as OCR does)
//   OCR        writes the words of every page beside its image, one single-threaded
//              Tesseract per active core (varn_client::GetActiveCores);
//   IMGPREPRO  cleans the background and stretches the contrast of colour and grey pages
//              (PreparePageImage), in their own files;
//   LANG_DETECT records each document's language and the OCR language it reads with next
//              (LanguageDetection);
//   PRETRIGGERS finds the triggers of each document and runs their actions (TriggerActions);
//   PATTERNBTREAD / PATTERNREAD search the job's Zaredor-Udus before the type / after it
//              (ZaredoruduReading);
//   TYPESPLIT  splits documents where a page starts a known type (TypeSplit);
//   TYPEDETECT gives each document without a type one (TypeDetection), then finds the
//              triggers its type owns;
//   FIELDREAD  reads every OCR zone of each document's type ("shared_type_id") into its field
//              (writing the words of pages that have none first);
//   XGRIDREAD  reads the capture tables of each document's type (XgridReading).
// A run over the whole batch (no pages given) leaves out the documents already processed
// with their type's current version and their master key's current stamp
// ("sys_processed_version", "sysval_MKV"), unless they are "toreprocess"; a run on chosen
// pages processes them whatever they hold.
// export_batch hands the batch's documents through the job's output chain (ExportChain).
// Both report progress through the progress callback and as rows of qmv_process_monitor,
// ask the cancel callback between pages, and change the batch's tree only on the calling
// thread.

#include "varn_event.h"

#include <functional>
#include <string>
#include <vector>

enum class PageImageStep;
class C_Varnex_Batch;
class varn_client;
class varn_item;
class varn_zone_reader;

class CBatch_processing {
 public:
  // True once the run should stop (asked between pages, on the calling thread).
  using CancelCallback = std::function<bool()>;
  // steps -1: `text` alone; otherwise step `step` of `steps` (from 0) at item `item` of
  // `items` (from 0). The result is not looked at.
  using ProgressCallback = std::function<int(int steps, int step, int items, int item, const std::string& text)>;

  explicit CBatch_processing(varn_client& client);

  void SetCancelCallback(CancelCallback callback) { cancel_ = std::move(callback); }
  void SetProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }

  // Runs synchronously on the given pages (every page when null) and signals
  // completion_event, when set, once at the end. Nonzero on success. The result status is
  // "processed", or "cancelled" when the cancel callback stopped the run (the pages read
  // until then keep their words).
  int process_batch(C_Varnex_Batch* batch, const std::vector<varn_item*>* pages, int flag, const std::string& steps);
  // Exports the batch through its job's output chain, writes the export report and sets the
  // batch's export result (1 success); with success every document becomes "exported". The
  // result status is "exported", "export_error_status", or "cancelled" when stopped.
  int export_batch(C_Varnex_Batch* batch, const std::vector<varn_item*>* pages, int flag);

  const std::string& result_status() const { return result_status_; }
  void clear_result_status() { result_status_.clear(); }

  varn_event* completion_event = nullptr;  // owned by the caller
  int page_dpi = 200;                      // for pages without "ImageDpi"

 private:
  struct Run;
  bool Cancelled();
  void Progress(Run& run, int item, const std::string& text);
  void RunPageStep(Run& run, const std::string& step, const std::vector<varn_item*>& pages);
  // DESKEW, CROP and IMGPREPRO: the pages on every active core, as OCR reads them.
  void ChangePageImages(Run& run, PageImageStep step, const std::vector<varn_item*>& pages);
  static std::vector<varn_item*> DocumentsOf(Run& run, const std::vector<varn_item*>& pages);
  // Runs `body` on each document of the pages; a document whose body throws gets the error
  // in "sys_processing_error" (and the trace) and the run goes on.
  void ForEachDocument(Run& run, const std::vector<varn_item*>& pages, const std::function<void(varn_item*)>& body);
  void DetectTypes(Run& run, const std::vector<varn_item*>& pages);
  void RunTriggers(Run& run, const std::vector<varn_item*>& pages);
  void SplitByTypes(Run& run, const std::vector<varn_item*>& pages);
  void ReadPageWords(Run& run, const std::vector<varn_item*>& pages);
  void DetectLanguages(Run& run, const std::vector<varn_item*>& pages);
  void ReadPatterns(Run& run, const std::vector<varn_item*>& pages, bool before_type);
  void ReadTables(Run& run, const std::vector<varn_item*>& pages);
  void ReadFields(Run& run, const std::vector<varn_item*>& pages, varn_zone_reader& reader);
  void ReadDocumentFields(C_Varnex_Batch& batch, varn_item* document, varn_zone_reader& reader);

  varn_client& client_;
  CancelCallback cancel_;
  ProgressCallback progress_;
  std::string result_status_;
};
