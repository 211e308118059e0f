#pragma once
// The form test server's fixture, written through the core: a job with one field of each
// kind the form shows (a web group, data-template groups and a list, scripts, a master key,
// rights), and a batch of three documents with one generated page each.

#include <string>

class C_Varnex_Job;
class varn_client;
class varn_user_field_info;

class VerifyFormFixture {
 public:
  static constexpr const char* kJob = "FormularioPruebas";
  static constexpr const char* kBatch = "Lote1";

  // Creates the job and the batch unless they exist; false with the reason on stderr.
  static bool Create(varn_client& client);

 private:
  static bool CreateJob(varn_client& client);
  static bool CreateBatch(varn_client& client);
  static varn_user_field_info* AddXsdItem(C_Varnex_Job& job, const std::string& name, const std::string& path,
                                          const std::string& parent, bool group);
  static std::string WritePageImage(varn_client& client, const std::string& text);
};
