/*
 * Turns the files in one job's input folders into batches and archives the handled files.
 * ProcessJobFolders goes through the job's branches, which hand their folders to ImportDirectory;
 * that waits for quiet folders and stable files, opens a batch, adds the files in order and closes
 * it. An accepted file is added, saved together with its intake record and then moved, in this
 * order, because RecoverInterruptedImports relies on the record to finish an import that was
 * killed halfway. The flag may_go_on_ ties the steps together: CriticalMoveError clears it, and
 * the loops and closing steps test it after a move.
 */
#include "JobFolderImport.h"

#include "../BatchServerContext.h"
#include "../PassClient.h"
#include "InputFileWatch.h"
#include "InputServerLog.h"
#include "IntakeStep.h"

#include <common/DateUtils.h>
#include <common/FileListing.h>
#include <common/FileUtils.h>
#include <common/PathUtils.h>
#include <common/RegExpMatch.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/ImportSpec.h>
#include <core/batch/IntakeRecord.h>
#include <core/batch/PdfIntake.h>
#include <core/batch/qmk_batch.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_patterns_man.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <core/files/FileMoves.h>
#include <core/files/ZipUnpack.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/users/qmv_user.h>
#include <core/util/ParallelWork.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

namespace {

// A marker, not a name for Load: MakeBatchName returns it when no name part was filled, and
// OpenBatch compares against it to construct the batch from the job instead.
constexpr const char* kDefaultName = "<default>";
constexpr const char* kCounter = "%job_batch_counter%";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would give where char is signed.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Now(const char* format) { return FormatLocalTime(std::time(nullptr), format); }

// Expects the extension in lower case and without its dot, so callers pass it through Lower first.
bool IsAcceptedExtension(const std::string& extension) {
  return extension == "pdf" || extension == "tiff" || extension == "tif" || extension == "jpg" || extension == "jpeg";
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the search would match at each position without
// end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// The state of one ImportDirectory or RecoverBatch call. A null `batch` means that none is open:
// opening or saving failed, or the batch was closed. The job stays loaded while batches are closed
// and opened one after another.
struct JobFolderImport::OpenImport {
  std::unique_ptr<C_Varnex_Job> job;
  std::unique_ptr<C_Varnex_Batch> batch;
  C_PreciseTimer timer;
  int added = 0;  // files added to the open batch
  std::string createdocforeachfile, import_attachments;
  // Zero or a negative number sets no limit.
  int max_files = -1;
};

// The context, pass and watch are kept as references and must outlive this object. Job "Invoices"
// with id "12" gives the job folder "Invoices@12", which serves both as a path part and as the
// name under which jobs and batches are loaded.
JobFolderImport::JobFolderImport(BatchServerContext& context, PassClient& pass, InputFileWatch& watch,
                                 const std::string& job_id, const std::string& job_name)
    : context_(context),
      pass_(pass),
      watch_(watch),
      job_id_(job_id),
      job_name_(job_name),
      job_folder_(job_name + "@" + job_id) {}

JobFolderImport::~JobFolderImport() = default;

void JobFolderImport::Log(const std::string& text, const char* method, int line) {
  WriteServerLog(context_, text, method, line);
}

std::string JobFolderImport::Param(const std::string& key, const std::string& default_value) {
  std::string value;
  qmk_job::get_param(pass_.client(), job_id_, key, value, default_value);
  return value;
}

// A user folder takes its prefix from the user switch alone and ignores the sub-folder. Otherwise
// the entity or the directory switch, depending on the source, decides whether the sub-folder's
// name leads. With sub "A1", dirname "1", base "_%job_batch_counter%" and counter 7 the result is
// "A1_7"; with dirname "0" it is "_7".
std::string JobFolderImport::MakeBatchName(const Naming& naming, const std::string& usernametobatch,
                                           const std::string& entitydirname, const std::string& dirname,
                                           const std::string& base_name, long long counter) {
  std::string name;
  if (naming.user) {
    if (usernametobatch == "1") name += naming.user_name;
  } else if ((naming.entity ? entitydirname : dirname) == "1") {
    name += naming.sub;
  }
  if (!base_name.empty()) name += ReplaceAll(base_name, kCounter, std::to_string(counter));
  return name.empty() ? kDefaultName : name;
}

void JobFolderImport::ProcessJobFolders() {
  qmk_db db(pass_.client());
  db.qmv_sys_get_param("qmv_input_root", input_root_, "");
  if (input_root_.empty()) return;  // no input root: nothing is watched
  // Later paths are built by appending straight to input_root_, so it has to end in a separator.
  AddPathSeparator(input_root_);
  ImportBranch("hotfolder_batchesdir", "Batches", kOriginBatches, false);
  if (may_go_on_) ImportBranch("hotfolder_basedir", "Base", kOriginBase, true);
  if (may_go_on_) ImportUsers();
  if (may_go_on_) ImportEntities();
}

// Reads the input root itself, since it may run before ProcessJobFolders and the archive path in
// MoveToProcessed is built from it.
void JobFolderImport::RecoverInterruptedImports() {
  qmk_db(pass_.client()).qmv_sys_get_param("qmv_input_root", input_root_, "");
  if (input_root_.empty()) return;
  AddPathSeparator(input_root_);
  qmk_recordset rs(pass_.client());
  rs.add_param_id("job", job_id_);
  rs.add_param("status", "increation");
  if (!rs.do_select("SELECT batch_name FROM qmv_batches_status WHERE id_job = :job AND status = :status")) return;
  // The names are collected and the recordset closed first, because closing a batch changes the
  // status that this query selects by.
  std::vector<std::string> names;
  for (; !rs.is_eof(); rs.move_next()) names.push_back(rs.get_val_string("batch_name"));
  rs.close();
  for (const std::string& name : names) RecoverBatch(name);
}

// A batch that a killed run left filling: its recorded files that are still in place are
// in it already and go to the archive; then it is closed as its import would have closed it.
void JobFolderImport::RecoverBatch(const std::string& name) {
  OpenImport import;
  import.timer.StartTimer();
  import.job = std::make_unique<C_Varnex_Job>(pass_.client(), 0);
  if (!import.job->Load(job_folder_, "", 0, 0)) return;
  import.batch = std::make_unique<C_Varnex_Batch>(pass_.client(), 0, nullptr);
  if (!import.batch->Load(job_folder_, name, 0, 0, "")) return;  // a screen's batch, held by its session
  if (IsInputModuleIntake(*import.batch)) return;                // a hot-folder task's: the tasks close it
  const std::vector<IntakeSource> sources = ReadIntakeRecord(*import.batch);
  // Without recorded files the batch is left as it is, still "increation".
  if (sources.empty()) return;
  Log("	Closing the interrupted import of batch " + name, "ImportDirectory", __LINE__);
  for (const IntakeSource& source : sources) {
    // A kill after the save but before the move leaves a file both in the batch and in its folder;
    // unless it is moved now, the next pass would import it a second time. A file that was already
    // moved needs nothing.
    if (!source.StillInPlace()) continue;
    if (!MoveToProcessed(source.path, "OK_", false, false, name) && may_go_on_) RemoveFile(source.path);
    // After the self-lock the batch is not closed, so its status and record remain for the next
    // start.
    if (!may_go_on_) return;
  }
  // The empty source has no user, so CloseBatch leaves the batch's owner alone.
  CloseBatch(import, {});
}

// Imports one branch whose sub-folders become separate imports. With `base_files` the files lying
// directly in the branch folder follow as one more import, without recursion, because the
// sub-folders have had their turn by then.
void JobFolderImport::ImportBranch(const char* switch_key, const char* branch, int origin, bool base_files) {
  if (Param(switch_key, "0") != "1") {
    Log(std::string("\t") + switch_key + ": inactive", "ProcessJobFolders", __LINE__);
    return;
  }
  Log(std::string("\t") + switch_key + ": active", "ProcessJobFolders", __LINE__);
  const std::string folder = input_root_ + job_folder_ + "/" + branch;
  Log("\tchecking directory: " + folder, "ProcessJobFolders", __LINE__);
  // Archives are unpacked before the sub-folders are listed, so folders that come out of an
  // archive are found in the same pass.
  checkZipFiles(folder);
  std::vector<std::string> subs;
  ListSubFolders(folder + "/*.*", subs);
  Log(subs.empty() ? std::string("\tNo directories were found") : LogFormat("\t%d directories found", int(subs.size())),
      "ProcessJobFolders", __LINE__);
  for (const std::string& sub : subs) {
    // Tested before each sub-folder, since the import of the previous one may have ended in the
    // self-lock or a stop request may have come meanwhile.
    if (!may_go_on_ || context_.stop_event.IsSet()) return;
    Log(LogFormat("\tChecking: %s", sub.c_str()), "ProcessJobFolders", __LINE__);
    ImportDirectory({origin, folder, sub, nullptr, "", true});
  }
  if (base_files && may_go_on_ && FolderExists(folder)) ImportDirectory({origin, folder, "", nullptr, "", false});
}

void JobFolderImport::ImportUsers() {
  if (Param("hotfolder_usersdir", "0") != "1") return;
  Log("\thotfolder_usersdir: active", "ProcessJobFolders", __LINE__);
  std::vector<std::string> names;
  qmv_user::get_job_user_list(pass_.client(), job_id_, "cancreatebatches", names);
  std::string listed = "\tChecking user folders: ";
  for (const std::string& name : names) listed += "\\" + name + "; ";
  Log(listed, "ProcessJobFolders", __LINE__);
  for (const std::string& name : names) {
    if (!may_go_on_ || context_.stop_event.IsSet()) return;
    // The source holds a plain pointer to this local object, which is enough because
    // ImportDirectory finishes with it before the loop's next round.
    qmv_user user(pass_.client());
    const std::string folder = input_root_ + job_folder_ + "/Users/" + name;
    if (!user.load_user("", name, "") || !FolderExists(folder)) continue;
    Log(LogFormat("\tChecking: %s", folder.c_str()), "ProcessJobFolders", __LINE__);
    ImportDirectory({kOriginUser, folder, "", &user, "", true});
  }
}

void JobFolderImport::ImportEntities() {
  if (Param("hotfolder_entitiesdir", "0") != "1") return;
  Log("\thotfolder_entitiesdir: active", "ProcessJobFolders", __LINE__);
  std::vector<std::string> ids, names;
  pass_.client().patterns_man().entities_getList(ids, names);
  std::string listed = "\tChecking entities folders: ";
  for (const std::string& id : ids) listed += "\\" + id + "; ";
  Log(listed, "ProcessJobFolders", __LINE__);
  // When set, a sub-folder of an entity is an import of its own and the entity's root follows
  // without recursion. When not set, the root is imported once with its whole tree. The two flags
  // are opposites so that files in sub-folders are not collected twice.
  const bool each_sub = Param("hotfolder_opt_entitydirname", "0") == "1";
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string folder = input_root_ + job_folder_ + "/Entities/" + ids[i];
    if (!FolderExists(folder)) continue;
    Log(LogFormat("\tChecking: %s (EntityID \"%s\", Entity name: \"%s\")", folder.c_str(), ids[i].c_str(),
                  names[i].c_str()),
        "ProcessJobFolders", __LINE__);
    if (each_sub) {
      Log("\tchecking directory: " + folder, "ProcessJobFolders", __LINE__);
      std::vector<std::string> subs;
      ListSubFolders(folder + "/*.*", subs);
      for (const std::string& sub : subs) {
        if (!may_go_on_ || context_.stop_event.IsSet()) return;
        Log(LogFormat("\tChecking: %s", sub.c_str()), "ProcessJobFolders", __LINE__);
        ImportDirectory({kOriginEntity, folder, sub, nullptr, ids[i], true});
      }
    }
    // The root's turn comes after the sub-folders, whose imports may have locked the service.
    if (!may_go_on_ || context_.stop_event.IsSet()) return;
    Log(LogFormat("\tChecking entity root: %s importing subdirectories = %d", folder.c_str(), each_sub ? 0 : 1),
        "ProcessJobFolders", __LINE__);
    ImportDirectory({kOriginEntity, folder, "", nullptr, ids[i], !each_sub});
  }
}

// Handles the archives lying directly in `folder`, not those deeper down, and unpacks them beside
// themselves.
bool JobFolderImport::checkZipFiles(const std::string& folder) {
  std::vector<std::string> archives;
  ListFiles(folder + "/*.zip", archives, false, 0, "", "");
  for (const std::string& archive : archives) {
    Log(LogFormat("\tUnzip: %s", archive.c_str()), "checkZipFiles", __LINE__);
    if (!watch_.LookAt(archive, std::chrono::system_clock::now()).stable) continue;  // still being written
    std::string error;
    const bool unpacked = UnpackZip(
        archive, GetFolderPart(archive),
        [&](const std::string& name) { Log(LogFormat("\t\tf:%s", name.c_str()), "checkZipFiles", __LINE__); }, error);
    if (!unpacked) Log("\t\t" + error, "checkZipFiles", __LINE__);
    // The new ending takes the archive out of the "*.zip" pattern, so it is not unpacked again in
    // the next pass, whether it succeeded or failed: "scans.zip" becomes "<time>_scans.done" or
    // "<time>_scans.err".
    const std::string renamed = LogFormat("%s/%s_%s", GetFolderPart(archive).c_str(), Now("%Y%m%d%H%M%S").c_str(),
                                          GetFileTitlePart(archive).c_str()) +
                                (unpacked ? ".done" : ".err");
    MoveFileSafe(archive, renamed);
  }
  return true;
}

// Compares the age of the folder's last change with the job's dead time. With a dead time of 60
// and a change 45 seconds ago the folder is refused and the log shows 15.0 left. Nothing sleeps
// here: the folder is simply passed over until a later pass. A growing file need not change its
// folder's time, which is why FilesAreStable looks at the files as well.
bool JobFolderImport::FolderIsQuiet(const std::string& path) {
  std::tm written{};
  // If the write time cannot be read the age stays 0, so a folder with a positive dead time is
  // held back.
  double age = 0;
  if (GetLastWriteTime(path, written)) age = std::difftime(std::time(nullptr), std::mktime(&written));
  Log(LogFormat("\t\tLast directory edit: %.01f sc", age), "ImportDirectory", __LINE__);
  const double deadtime = std::atof(Param("hotfolder_opt_deadtime", "0").c_str());
  if (deadtime > age) {
    Log(LogFormat("\t\tDeadtime sleep (%.01f)", deadtime - age), "ImportDirectory", __LINE__);
    return false;
  }
  return true;
}

// Chooses by name, failed moves and expression, not by file kind. Without an expression a
// "note.txt" is therefore listed too; AddFile refuses it later, and it goes to the archive marked
// "ERR_".
std::vector<std::string> JobFolderImport::FilesToImport(const Source& source, const std::string& path) {
  std::vector<std::string> listed, files;
  ListFiles(path + "/*.*", listed, source.recurse, 0, "", "");
  const std::string expression = Param("hotfolder_opt_regexp", "");
  for (const std::string& file : listed) {
    if (Lower(GetFileNamePart(file)) == "thumbs.db" || watch_.IsFailedMove(file)) continue;
    // The expression is tested against the whole path, not just the file name. A result other than
    // Match, whatever its cause, leaves the file out.
    if (!expression.empty() && RegExpMatchChecked(expression, file).result != RegExpTest::Result::Match) continue;
    files.push_back(file);
  }
  return files;
}

// A file that still changes keeps its folder for a later pass; the pass goes on elsewhere.
// Every file is looked at, so that each has its sighting in this pass.
bool JobFolderImport::FilesAreStable(const std::vector<std::string>& files) {
  const auto now = std::chrono::system_clock::now();
  bool stable = true;
  for (const std::string& file : files) {
    const InputFileWatch::Look look = watch_.LookAt(file, now);
    // Stands before the shortcut below, so a due mail is sent even if an earlier file was already
    // found unstable.
    if (look.mail_due)
      MailAdministrator("Warning: VARN_INPUT_SERVER: Input server cannot lock files.",
                        "\r\n\r\nThe file '" + file +
                            "' cannot be locked for processing. \r\n\r\nPlease, check the file and restart the "
                            "service if necessary.",
                        "ImportDirectory");
    // Just the first unstable file gets the warning line; those after it are looked at but not
    // logged.
    if (look.stable || !stable) {
      stable = stable && look.stable;
      continue;
    }
    stable = false;
    Log(LogFormat("\tWarning: File '%s' cannot be locked: (retry %d/%d)", file.c_str(), look.retries,
                  watch_.retry_limit()),
        "ImportDirectory", __LINE__);
  }
  return stable;
}

// A mail that cannot be sent is a log line under `method`.
void JobFolderImport::MailAdministrator(const std::string& subject, const std::string& body, const char* method) {
  std::string error;
  if (!pass_.client().SendSmtpEmailToAdmin(subject, body, error)) Log("\t" + error, method, __LINE__);
}

// Returns without touching a file when the folder is too fresh, holds nothing to import or has a
// file that still changes, or when the job or batch cannot be opened. A later pass then finds the
// folder as it was.
void JobFolderImport::ImportDirectory(const Source& source) {
  const std::string path = source.sub.empty() ? source.folder : source.folder + "/" + source.sub;
  if (!FolderIsQuiet(path)) return;
  // Needs a sub-folder: the branch, user and entity folders themselves are not removed when they
  // run empty.
  const bool remove_empty = !source.sub.empty() && Param("hotfolder_removesubdirs", "1") == "1";
  // Has to be set before the first file moves, because MoveToProcessed stops removing emptied
  // folders at this path.
  import_base_ = source.folder;
  const std::vector<std::string> files = FilesToImport(source, path);
  if (files.empty()) {
    Log("\tNo files were found", "ImportDirectory", __LINE__);
    return;
  }
  Log(LogFormat("\tfound %d file(s) to import", int(files.size())), "ImportDirectory", __LINE__);
  if (!FilesAreStable(files)) return;
  OpenImport import;
  import.timer.StartTimer();
  import.job = std::make_unique<C_Varnex_Job>(pass_.client(), 0);
  if (!import.job->Load(job_folder_, "", 0, 0)) {
    Log("\tJob can't be loaded: " + job_id_, "ImportDirectory", __LINE__);
    return;
  }
  import.max_files = std::atoi(Param("hotfolder_opt_batchmaxfiles", "-1").c_str());
  import.createdocforeachfile = Param("hotfolder_opt_createdocforeachfile", "1");
  import.import_attachments = Param("hotfolder_opt_import_attachments", "0");
  if (!OpenBatch(import, source)) return;
  // The image files are read and their pages written on every active core ahead of this
  // thread (PageIntake.h), which adds them in the files' order, saves and moves each.
  std::vector<std::string> specs(files.size());
  // A spec stays empty for PDFs and for files that Takes refuses. These are not staged, and
  // ImportFile deals with them entirely on this thread.
  for (size_t i = 0; i < files.size(); ++i)
    if (Takes(files[i]) && Lower(GetFileExtension(GetFileNamePart(files[i]))) != "pdf")
      specs[i] = FileSpec(import, files[i]);
  std::vector<StagedFile> staged(files.size());
  // The folder and the patch code setting are read before the workers start, so that staging does
  // not touch import.batch, which this thread may close and replace meanwhile.
  const std::filesystem::path folder = import.batch->GetFolder();
  const bool patch_codes = import.batch->PatchCodeSeparation();
  // A stop request ends the import between files: the batch is closed with what it holds.
  bool ended = false;
  const auto stop = [&] { return ended || !may_go_on_ || context_.stop_event.IsSet(); };
  ParallelWork(pass_.client().GetActiveCores(), ParallelWork::Order::Given)
      .Run(
          files.size(),
          [&](std::size_t i) {
            // A worker writes to the slot of its own index alone, so the vector needs no lock; it
            // already has its full size.
            if (!specs[i].empty()) staged[i] = StageImageFile(folder, files[i], specs[i], patch_codes);
          },
          [&](std::size_t i) {
            StagedFile file = std::move(staged[i]);
            // A file that was staged but not yet added when the import ends stays in its folder.
            if ((ended = ended || stop())) return;
            // Looked at before a file is added, so a full batch is closed only if another file
            // follows. With a limit of 2, five accepted files give batches of 2, 2 and 1. Refused
            // files do not count.
            if (import.max_files > 0 && import.added >= import.max_files) {
              CloseBatch(import, source);
              // The remaining files stay where they are.
              if ((ended = !OpenBatch(import, source))) return;
            }
            ImportFile(import, files[i], int(i) + 1, int(files.size()), remove_empty,
                       specs[i].empty() ? nullptr : &file);
            ended = !import.batch;  // its save failed: the rest waits for a later pass
          },
          stop);
  // Null after a failed save or a failed reopening: there is nothing left to close.
  if (!import.batch) return;
  // After the self-lock the batch stays filling, with its record, for the next start.
  if (may_go_on_) CloseBatch(import, source);
}

// Leaves import.batch set on success and null on failure. A batch with a made-up name is loaded by
// that name in "increation"; the default name takes the constructor that is given the job.
bool JobFolderImport::OpenBatch(OpenImport& import, const Source& source) {
  const std::string base = Param("hotfolder_opt_batch_base_name", "_%job_batch_counter%");
  // The job's counter is read only if the base name has the placeholder. Otherwise it stays 0, and
  // SetCounter below is skipped.
  const long long counter = base.find(kCounter) != std::string::npos ? import.job->get_batch_current() : 0;
  const std::string name = MakeBatchName(
      {source.user ? source.user->get_username() : "", source.user != nullptr, !source.entity.empty(), source.sub},
      Param("hotfolder_opt_usernametobatch", "0"), Param("hotfolder_opt_entitydirname", "0"),
      Param("hotfolder_opt_dirname", "0"), base, counter);
  Log(LogFormat("\tDest batchname: %s", name.c_str()), "ImportDirectory", __LINE__);
  import.added = 0;
  if (name == kDefaultName) {
    import.batch = std::make_unique<C_Varnex_Batch>(pass_.client(), 0, import.job.get());
    import.batch->SetEdited();
  } else {
    import.batch = std::make_unique<C_Varnex_Batch>(pass_.client(), 0, nullptr);
    if (!import.batch->Load(job_folder_, name, 0, 1, "increation")) {
      const bool locked = import.batch->GetLastLoadError() == C_Varnex_Batch::load_locked;
      Log((locked ? "\tBatch can't be loaded (locked): " : "\tBatch can't be created (locked): ") + job_id_ + "," +
              name,
          "ImportDirectory", __LINE__);
      import.batch.reset();
      return false;
    }
    if (counter) import.batch->SetCounter(counter);
  }
  import.batch->SetOrigin(source.origin);
  if (!source.entity.empty()) import.batch->SetEntityID(source.entity);
  // Saved as "increation", the status that RecoverInterruptedImports selects by. BatchName_Inc is
  // called after this save has succeeded, so a failed opening does not reach it.
  if (!import.batch->Save("increation")) {
    Log("\tBatch can't be created (locked): " + job_id_ + "," + name, "ImportDirectory", __LINE__);
    import.batch.reset();
    return false;
  }
  import.batch->db_sync_batch();
  import.job->BatchName_Inc();
  return true;
}

// True for a file of a kind the import takes: by its extension, or matched by the job's
// expression.
bool JobFolderImport::Takes(const std::string& file) {
  const std::string extension = Lower(GetFileExtension(GetFileNamePart(file)));
  const std::string expression = Param("hotfolder_opt_regexp", "");
  const bool matched = !expression.empty() && RegExpMatchChecked(expression, file).result == RegExpTest::Result::Match;
  // Either condition is enough: a "note.txt" that matches the expression is taken despite its
  // extension.
  return IsAcceptedExtension(extension) || matched;
}

// Staging and AddElementToJob both get their spec from here, so a file is read with the same
// options on either way.
std::string JobFolderImport::FileSpec(const OpenImport& import, const std::string& file) {
  std::string spec = ImportSpec::Item("SrcDoc", file) + "removeReadonly=true;";
  if (import.import_attachments == "1") spec += "opt_import_attachments=true;";
  return spec;
}

// Empty when the file was added, else why not (the core's reason names the file); `staged`
// holds its pages when they were staged ahead.
std::string JobFolderImport::AddFile(OpenImport& import, const std::string& file, StagedFile* staged) {
  const std::string extension = Lower(GetFileExtension(GetFileNamePart(file)));
  if (!Takes(file)) return "'" + GetFileNamePart(file) + "': only PDF, TIFF and JPEG files are taken";
  C_Varnex_Batch& batch = *import.batch;
  // A lambda, so that the batch's last error is read after the attempt to add and not before it.
  const auto why = [&] {
    return batch.GetLastIntakeError().empty() ? "'" + GetFileNamePart(file) + "' cannot be added to the batch"
                                              : batch.GetLastIntakeError();
  };
  // PDFs have their own way in; `staged` is null for them, because ImportDirectory leaves their
  // spec empty.
  if (extension == "pdf") return AddPdf(import, file) ? "" : why();
  const int result =
      staged ? batch.AddStagedFile(std::move(*staged)) : batch.AddElementToJob(0, file, FileSpec(import, file));
  // A negative result is a failure, except for kSeparatorPage: a file of separator pages counts as
  // added although it may bring no page.
  return result >= 0 || result == C_Varnex_Batch::kSeparatorPage ? "" : why();
}

// A PDF by the job's "hotfolder_*" PDF settings (varn_ImportPdf): a straightened copy is
// imported in place of the file, which is what the archive keeps.
bool JobFolderImport::AddPdf(OpenImport& import, const std::string& file) {
  PdfImportSettings settings = varn_PdfImportSettingsOfJob(pass_.client(), job_id_, "300");
  settings.intake.source_name = file;
  return varn_ImportPdf(pass_.client(), *import.batch, file, settings);
}

// Adds one file and settles where it goes. A failed save is reported to ImportDirectory by
// resetting import.batch; a refused file keeps the batch open for the next one.
void JobFolderImport::ImportFile(OpenImport& import, const std::string& file, int n, int count, bool remove_empty,
                                 StagedFile* staged) {
  Log(LogFormat("\tImporting (%d/%d): %s", n, count, file.c_str()), "ImportDirectory", __LINE__);
  C_PreciseTimer timer;
  timer.StartTimer();
  // `n` is the position in the folder's list, not in the batch, so the folder's first file alone
  // goes without an explicit new document.
  varn_item* started = n > 1 && import.createdocforeachfile == "1" ? import.batch->StartNewDoc() : nullptr;
  // Taken before AddFile works on the file, so that the record describes it as it was found.
  const IntakeSource taken = IntakeSource::Of(file);
  const std::string refused = AddFile(import, file, staged);
  const bool added = refused.empty();
  if (!added) Log("\tError importing '" + file + "': " + refused, "ImportDirectory", __LINE__);
  import.batch->EndLastDocument();
  // A file that failed, or held only separator pages, leaves no empty document behind.
  if (started && started->get_item_count() == 0) import.batch->GetFS().remove_item(started);
  timer.StopTimer();
  C_Varnex_Batch& batch = *import.batch;
  const bool companions = import.import_attachments == "1";
  if (added) {
    IntakeStep("added");
    // The save that holds the file's pages also records the file, before it moves.
    AddIntakeRecord(batch, taken);
    // On failure the file has not been moved yet and stays in its folder. The batch is dropped
    // without CloseBatch, so it is not set to "created" here.
    if (!batch.Save("increation")) {
      Log("\tBatch can't be saved: " + batch.GetLastErrorText(), "ImportDirectory", __LINE__);
      import.batch.reset();
      return;
    }
    IntakeStep("saved");
    // Counted after the save, so the limit in ImportDirectory compares with files the stored batch
    // really holds.
    ++import.added;
    // A file that cannot be archived is in the batch already: with the service going on it is
    // deleted; after the self-lock it stays recorded for the next start.
    if (!MoveToProcessed(file, "OK_", remove_empty, companions, batch.GetBatchName()) && may_go_on_) RemoveFile(file);
    IntakeStep("moved");
    pass_.Log("AddFileToBatch", file, 6, batch.GetGuid(), "batch", timer.GetTimeInSeconds());
    return;
  }
  // A refused file is neither recorded nor counted, and goes to the same archive folder under the
  // other mark.
  pass_.Log("AddFileToBatchError", file, 3, batch.GetGuid(), "batch", timer.GetTimeInSeconds());
  // An "ERR_" file whose move failed stays where it is, and is not tried again until it changes.
  if (!MoveToProcessed(file, "ERR_", remove_empty, companions, batch.GetBatchName())) watch_.RememberFailedMove(file);
}

// Does nothing without an open batch, and leaves none open, so OpenBatch can follow on the same
// import.
void JobFolderImport::CloseBatch(OpenImport& import, const Source& source) {
  if (!import.batch) return;
  C_Varnex_Batch& batch = *import.batch;
  // Batches from user folders alone are given an owner here.
  if (source.user) qmk_batch::set_batch_owner(pass_.client(), source.user->id(), batch.GetGuid());
  qmk_batch::set_status(pass_.client(), import.job->GetGuid(), batch.GetGuid(), batch.GetBatchName(), "created",
                        qmv_user::kSystemUserId, batch.GetBatchEntityID());
  batch.SetStatus("created");
  // Cleared before the last save, so that the stored batch no longer lists source files as
  // pending.
  ClearIntakeRecord(batch);
  batch.Save("");
  batch.db_sync_batch();
  import.timer.StopTimer();
  // The same event is logged twice, once under the batch's GUID and once under the job's.
  pass_.Log("BatchImport", batch.GetBatchName(), 5, batch.GetGuid(), "batch", import.timer.GetTimeInSeconds());
  pass_.Log("BatchImport", batch.GetBatchName(), 5, import.job->GetGuid(), "job", import.timer.GetTimeInSeconds());
  import.batch.reset();
}

// Files go to "Imported/<job folder>/<batch>/<day>/", where "scan.pdf" becomes
// "<day>_<time>_OK_scan.pdf". On a failed move this may not return until a stop request comes, so
// callers test may_go_on_ afterwards.
bool JobFolderImport::MoveToProcessed(const std::string& file, const std::string& mark, bool remove_empty,
                                      bool companions, const std::string& batch_name) {
  const std::string folder = input_root_ + "Imported/" + job_folder_ + "/" + batch_name + "/" + Now("%Y-%m-%d");
  CreateFolderTree(folder);
  // Built once, so companions carry the same time and mark as their file.
  const std::string stem = folder + "/" + Now("%Y-%m-%d_%H-%M-%S_") + mark;
  if (!MoveFileSafe(file, stem + GetFileNamePart(file))) {
    CriticalMoveError(file);
    return false;
  }
  if (companions) {
    std::vector<std::string> others;
    // The main file has already moved, so the pattern finds just the others with its title: for
    // "scan.tif" also "scan.xml". A companion that cannot be moved does not change the result.
    ListFiles(GetFolderPart(file) + "/" + GetFileTitlePart(file) + ".*", others, false, 0, "", "");
    for (const std::string& other : others) MoveFileSafe(other, stem + GetFileNamePart(other));
  }
  // The emptied folder goes, and so do the emptied folders above it up to the import's base.
  if (remove_empty)
    for (std::string folder_part = GetFolderPart(file);
         folder_part.size() > import_base_.size() && folder_part.compare(0, import_base_.size(), import_base_) == 0 &&
         RemoveFolder(folder_part);
         folder_part = GetFolderPart(folder_part)) {
    }
  // True speaks for the file itself; a folder that could not be removed does not count.
  return true;
}

// A file that cannot be archived: one mail, then either one line (the service goes on) or
// the self-lock, which lasts until a stop request and then ends the service with code 1.
void JobFolderImport::CriticalMoveError(const std::string& file) {
  MailAdministrator("ERROR: VARN_INPUT_SERVER: Input server is locked.",
                    "\r\n\r\nThe file '" + file +
                        "' cannot be moved to imported directory.\r\n\r\nPlease, check the file and restart the "
                        "service.",
                    "MoveToProcessed");
  std::string go_on;
  qmk_db(pass_.client()).qmv_sys_get_param("qmv_inputservice_continue_oncriticalerror", go_on, "");
  const char* text = "CRITICAL ERROR: Service locked due blocked input files found";
  // The service goes on: may_go_on_ stays true, and the caller deletes or remembers the file.
  if (go_on == "1") {
    Log(text, "MoveToProcessed", __LINE__);
    return;
  }
  // Cleared before the wait, so that once the stop request ends it, the callers leave their loops
  // and keep the batch unclosed.
  may_go_on_ = false;
  // Logs the error again about once a second for as long as the lock lasts.
  while (!context_.stop_event.IsSet()) {
    Log(text, "MoveToProcessed", __LINE__);
    context_.stop_event.WaitFor(std::chrono::milliseconds(1000));
  }
  context_.exit_code = 1;
}
