#include "BatchStageRule.h"

#include "C_Varnex_Batch.h"
#include "job/C_Varnex_Job.h"
#include "job/qmk_job.h"

#include <algorithm>

std::string BatchStageRule::NextState(const Facts& facts) {
  // Documents put back for pre-classification are never processed before it.
  if (facts.documents_wait_for_preclass) return "pre_class";
  if (facts.job_has_post_class && !facts.post_classified) return "post_class";
  // "processed" is the state in which the operators' lists show the batch.
  if (facts.job_indexes && facts.documents_wait_for_operators) return "processed";
  return facts.job_approves ? "ready_to_approval" : "ready_to_export";
}

std::string BatchStageRule::StateAfterInput(const Facts& facts) {
  return facts.documents_wait_for_preclass ? "pre_class" : "";
}

BatchStageRule::Facts BatchStageRule::Gather(varn_client& client, C_Varnex_Batch& batch) {
  Facts facts;
  const std::string job_id = batch.GetJob() ? batch.GetJob()->GetGuid() : "";
  facts.job_has_post_class = JobHasPostClass(client, batch);
  facts.job_indexes = JobParamIsOn(client, job_id, "job_flow_index", "1");
  facts.job_approves = JobParamIsOn(client, job_id, "job_flow_approval", "0");
  varn_fs& tree = batch.GetFS();
  // A batch without documents has nothing left for post-classification either.
  facts.post_classified = true;
  for (int i = 0; i < tree.get_item_count(); ++i) {
    varn_item* document = tree.get_item(i);
    if (document->get_FieldValue("sys_postclass") != "true") facts.post_classified = false;
    const std::string state = document->get_FieldValue("doc_status");
    if (IsWaitingForOperators(state)) facts.documents_wait_for_operators = true;
    if (state == "topreclass") facts.documents_wait_for_preclass = true;
  }
  return facts;
}

bool BatchStageRule::JobParamIsOn(varn_client& client, const std::string& job_id, const std::string& key,
                                  const char* fallback) {
  std::string value;
  qmk_job::get_param(client, job_id, key, value, fallback);
  return value == "1";
}

// The workspace's job settings switch the stage with "job_flow_post_class_stage"; a job
// configuration may also list it among its flow stages.
bool BatchStageRule::JobHasPostClass(varn_client& client, C_Varnex_Batch& batch) {
  C_Varnex_Job* job = batch.GetJob();
  if (!job) return false;
  const auto& stages = job->flow_stages;
  return JobParamIsOn(client, job->GetGuid(), "job_flow_post_class_stage", "0") ||
         std::find(stages.begin(), stages.end(), "postclass") != stages.end();
}

bool BatchStageRule::IsWaitingForOperators(const std::string& document_state) {
  return document_state == "manual_index" || document_state == "toconfigure" || document_state == "toreview";
}
