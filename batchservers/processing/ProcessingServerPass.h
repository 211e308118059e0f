#pragma once
// The processing server's pass: the batches waiting for processing, each held back while its
// job's processing delay runs, parked when its folder holds another batch, otherwise claimed,
// processed (CBatch_processing), given its documents' and its own new states, logged, its
// recipients told and moved to its next stage; then "Sleeping Service (%d active cores)".

#include "../BatchServerPass.h"

#include <string>

struct BatchServerContext;
class C_Varnex_Batch;
class varn_item;
class PassClient;
class qmk_batch_entry;

class ProcessingServerPass : public BatchServerPass {
 public:
  explicit ProcessingServerPass(BatchServerContext& context) : context_(context) {}
  void RunPass() override;

 private:
  void DoTheJob();
  // True when the job's delay still holds the batch back (the text has been shown).
  bool IsDelayed(PassClient& pass, const qmk_batch_entry& entry);
  void ProcessBatch(const qmk_batch_entry& entry, PassClient& pass);
  void SetAsIndexed(const qmk_batch_entry& entry, PassClient& pass, C_Varnex_Batch& batch);
  // Ends a batch of no documents in "processing_error", saying why.
  void EndEmpty(PassClient& pass, C_Varnex_Batch& batch);
  // Saves and synchronises; false (logged, the claim given back) when either failed.
  bool SaveAndSync(PassClient& pass, C_Varnex_Batch& batch);
  void SetRunStatus(PassClient& pass, C_Varnex_Batch& batch, const std::string& result, double seconds);
  bool RecordRunEnd(PassClient& pass, C_Varnex_Batch& batch, const std::string& result, double seconds);

  BatchServerContext& context_;
};
