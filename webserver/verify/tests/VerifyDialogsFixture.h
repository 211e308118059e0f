#pragma once
// The fixture batch of the dialogs' test server, made through the core: a job with three
// index fields (one shown to administrators only), a document type with a sample page and
// one capture zone, and four documents of two generated pages each, the third failing validation of "Importe".

#include <string>

class varn_client;

struct VerifyDialogsFixture {
  static constexpr const char* kJob = "Facturas";
  static constexpr const char* kBatch = "Lote1";
  // Nonzero when the job, the type and the batch were written.
  static int Create(varn_client& client, const std::string& image_folder);
};
