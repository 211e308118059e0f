#pragma once
// The fixture batch of the field properties' test server, made through the core: a job whose
// document type has capture zones on a generated page with known printed text (a code, an
// amount, a ticked and an empty box), a PDF whose text layer the first page names, the job's
// triggers "CABECERA" (found on the first page) and "PIE" (not found), and one document of
// three pages, the third printed "TRES" where the code stands on the first.

#include <string>

class varn_client;

struct FieldsFixture {
  static constexpr const char* kJob = "Facturas";
  static constexpr const char* kBatch = "Lote1";
  static constexpr const char* kTypeName = "Factura";
  // Nonzero when the job, the type, the PDF and the batch were written.
  static int Create(varn_client& client, const std::string& image_folder);
};
