#pragma once
// One pass over one job's folder tree under the input root: "Batches", "Base", "Users" and
// "Entities", each behind its job switch; zip archives unpacked; each folder whose files have
// stopped changing becomes (or fills) a batch that ends "created", and each handled file goes
// to the dated "Imported" archive with an "OK_" or "ERR_" mark.

#include <core/util/C_PreciseTimer.h>

#include <memory>
#include <string>
#include <vector>

struct BatchServerContext;
class C_Varnex_Batch;
class C_Varnex_Job;
class InputFileWatch;
class PassClient;
class qmv_user;
struct StagedFile;

// Batch origin codes of the job folders.
constexpr int kOriginBase = 2001;
constexpr int kOriginBatches = 2002;
constexpr int kOriginUser = 2003;
constexpr int kOriginEntity = 2004;

class JobFolderImport {
 public:
  JobFolderImport(BatchServerContext& context, PassClient& pass, InputFileWatch& watch, const std::string& job_id,
                  const std::string& job_name);
  ~JobFolderImport();

  void ProcessJobFolders();
  // At the server's start: closes the imports into this job's batches that a killed run
  // left "increation" (IntakeRecord).
  void RecoverInterruptedImports();
  // False once the service has locked itself after a file that could not be archived: the
  // pass ends.
  bool may_go_on() const { return may_go_on_; }

  // The import's batch name by the job's naming options ("<default>": the core names it).
  struct Naming {
    std::string user_name;  // with a user folder
    bool user = false;
    bool entity = false;
    std::string sub;
  };
  static std::string MakeBatchName(const Naming& naming, const std::string& usernametobatch,
                                   const std::string& entitydirname, const std::string& dirname,
                                   const std::string& base_name, long long counter);

 private:
  struct Source {
    int origin = 0;
    std::string folder;
    std::string sub;
    qmv_user* user = nullptr;
    std::string entity;
    bool recurse = false;
  };
  struct OpenImport;

  void ImportBranch(const char* switch_key, const char* branch, int origin, bool base_files);
  void ImportUsers();
  void ImportEntities();
  void ImportDirectory(const Source& source);
  bool FolderIsQuiet(const std::string& path);
  bool FilesAreStable(const std::vector<std::string>& files);
  std::vector<std::string> FilesToImport(const Source& source, const std::string& path);
  bool OpenBatch(OpenImport& import, const Source& source);
  void CloseBatch(OpenImport& import, const Source& source);
  void ImportFile(OpenImport& import, const std::string& file, int n, int count, bool remove_empty, StagedFile* staged);
  void RecoverBatch(const std::string& name);
  bool Takes(const std::string& file);
  static std::string FileSpec(const OpenImport& import, const std::string& file);
  std::string AddFile(OpenImport& import, const std::string& file, StagedFile* staged);
  void MailAdministrator(const std::string& subject, const std::string& body, const char* method);
  bool AddPdf(OpenImport& import, const std::string& file);
  bool checkZipFiles(const std::string& folder);
  // False when the move failed (the file stays where it was).
  bool MoveToProcessed(const std::string& file, const std::string& mark, bool remove_empty, bool companions,
                       const std::string& batch_name);
  void CriticalMoveError(const std::string& file);
  std::string Param(const std::string& key, const std::string& default_value);
  void Log(const std::string& text, const char* method, int line);

  BatchServerContext& context_;
  PassClient& pass_;
  InputFileWatch& watch_;
  std::string job_id_;
  std::string job_name_;
  std::string job_folder_;  // "<job name>@<job id>"
  std::string input_root_;
  std::string import_base_;  // the folder above the sub-folder being imported
  bool may_go_on_ = true;
};
