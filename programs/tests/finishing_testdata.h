#pragma once
// The fixture of the workspace's validation, finishing and reprocessing: the job "Cierre"
// (fields "Referencia" text, read from a zone over the page's large text "REF 4711", and
// "Fecha" date, required; processing steps "TYPEDETECT;FIELDREAD"), its one type "Cierre",
// and a batch of one-page documents in the given states:
//   "manual_index"  waits for the operator, "Fecha" empty;
//   "user_indexed"  validated, "Fecha" filled;
//   "toreview"      waits for its type's review;
//   "stale"         "manual_index", never processed with its type ("sys_processed_version"
//                   left unset);
//   "error"         validated with "Fecha" empty, so the batch counts a document in error.
// Every other document records its type's version. The job parameter "job_flow_approval"
// and the job's refusal to export batches with errors are written on every call.

#include <string>
#include <vector>

class C_Varnex_Job;
class varn_client;

inline constexpr const char* kFinishingJob = "Cierre";

bool EnsureFinishingJob(varn_client& client, C_Varnex_Job& job, bool approval, bool refuse_errors);
bool EnsureFinishingBatch(varn_client& client, C_Varnex_Job& job, const std::string& batch_name,
                          const std::vector<std::string>& states);
