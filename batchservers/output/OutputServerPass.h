#pragma once
// The output server's pass: the export of the batches ready for it and, on the first pass
// and every 3601st after it, the archive check (snapshot and deletion of old batches).

#include "../BatchServerPass.h"

#include <memory>
#include <string>

struct BatchServerContext;
class C_Varnex_Batch;
class PassClient;
class qmk_batch_entry;

class OutputServerPass : public BatchServerPass {
 public:
  // Passes between two archive checks: about five hours at one pass in five seconds.
  static constexpr int kPassesPerArchiveCheck = 3600;

  explicit OutputServerPass(BatchServerContext& context) : context_(context) {}
  void RunPass() override;

 private:
  void DoTheJob();
  void ExportBatch(const qmk_batch_entry& entry, PassClient& pass);
  void RecordExport(PassClient& pass, const std::string& batch_id, C_Varnex_Batch& batch, const std::string& state,
                    double seconds);
  void CheckBatchesToArchive();
  void ArchiveBatch(const qmk_batch_entry& entry, PassClient& pass, bool snapshot);
  // The pass's client, connected; null (the reason shown) when the pass cannot run.
  std::unique_ptr<PassClient> Prepare(const char* method);
  // Shows the text and writes it as a trace line of the method.
  void Show(PassClient& pass, const char* method, const std::string& text);

  BatchServerContext& context_;
  int archive_counter_ = 9999;  // above the limit: the first pass archives
};
