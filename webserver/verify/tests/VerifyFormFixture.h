#pragma once
// The form test server's fixture, written through the core: a job with one field of each
// kind the form shows (a web group, scripts, a master key), and a batch of two documents
// with one generated page each.

#include <string>

class varn_client;

class VerifyFormFixture {
 public:
  static constexpr const char* kJob = "FormularioPruebas";
  static constexpr const char* kBatch = "Lote1";

  // Creates the job and the batch unless they exist; false with the reason on stderr.
  static bool Create(varn_client& client);

 private:
  static bool CreateJob(varn_client& client);
  static bool CreateBatch(varn_client& client);
  static std::string WritePageImage(varn_client& client, const std::string& text);
};
