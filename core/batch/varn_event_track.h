#pragma once
// The event track (table varnsys_event_track): one row per event of a document that the core
// records while it processes and validates, with the document's master key (NULL when it has
// none), the job's folder name and the batch's name. The master-key search counts them.

#include <string>

class C_Varnex_Batch;
class varn_client;
class varn_item;

class varn_event_track {
 public:
  // The event of a whole document's validation; its first value is "1" passed or "0" failed.
  static constexpr const char* kDocValidation = "doc_validation";

  struct Event {
    std::string masterkey;  // "" is stored as NULL
    std::string event_id;
    std::string text1;
    std::string guid1;
    std::string job_id;    // the job's folder name
    std::string batch_id;  // the batch's name
  };

  // Nonzero when the row was written; a client without database writes nothing and says 0.
  static int add_event(varn_client& client, const Event& event);
  // A "doc_validation" row for the document of the batch.
  static int add_doc_validation(varn_client& client, C_Varnex_Batch& batch, varn_item* document, bool passed);
};
