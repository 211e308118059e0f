#pragma once
// The stage a batch goes to next (the rule of qmk_batch::check_batch_stage): pre-classification
// while documents wait for it; after processing, post-classification when its job has that
// stage and the batch has not been through it;
// the operators while documents wait for them and the job indexes by hand
// ("job_flow_index" "1", also when the job never stored it); else approval ("job_flow_approval" "1") or export.

#include <string>

class C_Varnex_Batch;
class varn_client;

class BatchStageRule {
 public:
  struct Facts {
    bool job_has_post_class = false;
    bool post_classified = false;  // every document has "sys_postclass" "true"
    bool documents_wait_for_operators = false;
    bool job_indexes = false;                  // "job_flow_index" "1" (its default)
    bool job_approves = false;                 // "job_flow_approval" "1"
    bool documents_wait_for_preclass = false;  // a document is "topreclass"
  };

  // The batch state the facts lead to.
  static std::string NextState(const Facts& facts);
  // The state a batch just filled goes to: "pre_class" while documents wait for that stage,
  // else empty (it stays for processing).
  static std::string StateAfterInput(const Facts& facts);
  // The facts of an open batch and its job's parameters.
  static Facts Gather(varn_client& client, C_Varnex_Batch& batch);

 private:
  // The job parameter reads "1"; `fallback` when the job has not stored it.
  static bool JobParamIsOn(varn_client& client, const std::string& job_id, const std::string& key,
                           const char* fallback);
  static bool JobHasPostClass(varn_client& client, C_Varnex_Batch& batch);
  static bool IsWaitingForOperators(const std::string& document_state);
};
