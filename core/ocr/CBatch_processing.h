#pragma once
// Processing of a batch's pages by step names ("PRETRIGGERS;TYPEDETECT;FIELDREAD;…"; an
// empty text runs every step there is). FIELDREAD reads every OCR zone of each document's
// type ("shared_type_id") into its field and writes the words of each page beside its image.
// The other steps come with the processing server and are skipped with a log line for now.

#include "varn_event.h"

#include <string>
#include <vector>

class C_Varnex_Batch;
class varn_client;
class varn_item;
class varn_zone_reader;

class CBatch_processing {
 public:
  explicit CBatch_processing(varn_client& client);

  // Runs synchronously on the given pages (every page when null) and signals
  // completion_event, when set, once at the end. Nonzero on success.
  int process_batch(C_Varnex_Batch* batch, const std::vector<varn_item*>* pages, int flag, const std::string& steps);
  const std::string& result_status() const { return result_status_; }

  varn_event* completion_event = nullptr;  // owned by the caller
  int page_dpi = 200;                      // for pages without "ImageDpi"

 private:
  void ReadFields(C_Varnex_Batch& batch, varn_item* document, varn_zone_reader& reader);

  varn_client& client_;
  std::string result_status_;
};
