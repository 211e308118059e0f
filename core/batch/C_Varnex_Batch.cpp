/*
 * Opens a batch folder, holds its tree of documents and pages in memory, edits that tree and
 * writes it back. Loads run through GuardedLoad, which first drops the previous state and turns
 * exceptions into a load error code. A writable batch is checked out through BatchLock from
 * loading until CheckIn. Edits change fs_ and header_; Save then writes the folder, and
 * db_sync_batch, a separate call, rewrites the database rows. New and changed page images reach
 * the disk at once, while the files of deleted pages go away only at Save.
 */
#include "C_Varnex_Batch.h"

#include "varn_event_track.h"

#include "BatchLock.h"
#include "BatchStates.h"
#include "FieldValidation.h"
#include "VarnBatchObject.h"
#include "batch/varn_dbfs.h"
#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/DbTransaction.h"
#include "db/qmk_recordset.h"
#include "db/varn_ids.h"
#include "files/AtomicFile.h"
#include "files/FolderZip.h"
#include "files/SafeFolderName.h"
#include "image/PageImage.h"
#include "job/C_Varnex_Job.h"
#include "job/C_Varnex_Shared_Type.h"
#include "job/qmk_job.h"
#include "log/CNFLogAv.h"
#include "log/CoreLog.h"
#include "log/TraceLog.h"
#include "mail/qmk_mail.h"
#include "qmk_batch.h"
#include "qmk_doc.h"
#include "users/qmv_user.h"
#include "varn_event_track.h"

#include <common/FileUtils.h>
#include <common/GuidString.h>
#include <common/PathUtils.h>
#include <common/VarnFolders.h>

#include <opencv2/core.hpp>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace {

// The page's "ImageDpi", else the resolution its image file records; 0 when neither says.
int RecordedDpi(const varn_item& page) {
  // A missing, non-numeric or zero "ImageDpi" gives 0, and only then is the image file read. A
  // resolution of 299.72 in the file is rounded to 300.
  const int dpi = std::atoi(page.get_FieldValue("ImageDpi").c_str());
  return dpi > 0 ? dpi : static_cast<int>(std::lround(ReadPageImageInfo(page.get_ImageFile()).x_resolution));
}

// Text made only of white space gives an empty string. That case is tested first because
// find_first_not_of then returns npos, a start that substr would answer with an exception.
std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

}  // namespace

// A job passed in stays the caller's and must outlive the batch: owned_job_ remains empty, and
// ResolveJob then uses that job for every load.
C_Varnex_Batch::C_Varnex_Batch(varn_client& client, int /*flag*/, C_Varnex_Job* job) : client_(client), job_(job) {}

// Gives back the check-out, then cuts the COM object's link to this batch before releasing it,
// because an outside holder may keep that object alive through its own reference.
C_Varnex_Batch::~C_Varnex_Batch() {
  CheckIn();
  if (com_object_) {
    com_object_->Detach();
    com_object_->Release();
  }
}

platform::IUnknown* C_Varnex_Batch::GetCOMInterface(int /*flag*/) {
  if (!com_object_) com_object_ = new VarnBatchObject(this);
  return com_object_;
}

// Records why a load failed and returns 0, so that a load step can end with it. It releases
// nothing itself; GuardedLoad cleans up when it sees the 0.
int C_Varnex_Batch::Fail(LoadError code, const std::string& text) {
  load_error_ = code;
  error_text_ = text;
  LogCoreError("C_Varnex_Batch::Load", text);
  return 0;
}

// Lets one object open several batches in turn. The old lock is released while lock_key_ still
// names the old batch. Queued file removals that were never saved are forgotten, which leaves
// those files on disk.
void C_Varnex_Batch::ResetForLoad() {
  CheckIn();
  loaded_ = 0;
  was_out_of_sync_ = false;
  load_error_ = load_ok;
  error_text_.clear();
  pending_removals_.clear();
  current_document_ = nullptr;
}

// Runs the steps of one kind of load between a reset and a clean-up. loaded_ gets the result only
// at the end, so steps that need a loaded batch earlier must raise it themselves.
template <typename Steps>
int C_Varnex_Batch::GuardedLoad(Steps&& steps) {
  ResetForLoad();
  int ok = 0;
  try {
    ok = steps();
  } catch (const BatchFilesError& e) {
    ok = Fail(load_damaged, e.what());
  } catch (const std::exception& e) {
    ok = Fail(load_database, e.what());
  }
  // A failed load must not keep the batch checked out or leave half a tree behind, and
  // last_added_page_ would otherwise point into the cleared tree.
  if (!ok) {
    CheckIn();
    fs_.clear();
    last_added_page_ = nullptr;
  }
  loaded_ = ok;
  return ok;
}

int C_Varnex_Batch::Load(const std::string& job_key, const std::string& batch_key, int read_only, int flag,
                         const std::string& status) {
  return GuardedLoad([&] {
    administrative_ = flag == 1;
    return LoadSteps(job_key, batch_key, read_only, status);
  });
}

int C_Varnex_Batch::LoadFromDir(const std::string& folder) {
  return GuardedLoad([&] { return LoadFolderSteps(folder); });
}

int C_Varnex_Batch::LoadFast(const std::string& folder, const std::string& job_key, const std::string& batch_key) {
  return GuardedLoad([&] { return LoadHeaderSteps(folder, job_key, batch_key); });
}

// A batch is created only when a status is given and the load is writable; otherwise a missing
// folder ends the load before a lock is taken. From the lock onwards a failure relies on
// GuardedLoad to check the batch in again.
int C_Varnex_Batch::LoadSteps(const std::string& job_key, const std::string& batch_key, int read_only,
                              const std::string& status) {
  // The key becomes a folder name below the job's batches directory, so it is checked before a
  // path is built from it.
  if (!IsSafeFolderName(batch_key)) return Fail(load_bad_key, "The batch key '" + batch_key + "' is not valid");
  if (!ResolveJob(job_key)) return Fail(load_no_job, "The job '" + job_key + "' cannot be loaded");
  read_only_ = read_only != 0;
  folder_ = BatchFolder(job_->GetBatchesDir() + "/" + batch_key);
  lock_key_ = BatchLock::Key(job_->basedir, batch_key);
  const bool may_create = !status.empty() && !read_only_;
  if (!folder_.Exists() && !may_create) return Fail(load_not_found, "The batch " + lock_key_ + " no longer exists");
  if (!read_only_) {
    // Taken with an empty guid because the header that holds the guid has not been read yet; the
    // later Touch passes it.
    if (!BatchLock::Take(client_, lock_key_, ""))
      return Fail(load_locked, "The batch " + lock_key_ + " is checked out");
    locked_ = true;
  }
  // Checked again under the lock: another client may have created it meanwhile.
  if (!folder_.Exists()) {
    CreateFolder(batch_key, status);
    if (locked_) BatchLock::Touch(client_, lock_key_, header_.guid);
    // db_sync_batch returns 0 at once while loaded_ is 0, so the flag is raised here, ahead of
    // GuardedLoad.
    loaded_ = 1;
    db_sync_batch();
    return 1;
  }
  folder_.Read(header_, fs_);
  fs_.set_folder(folder_.path().string());
  if (locked_) BatchLock::Touch(client_, lock_key_, header_.guid);
  // Must come before the test for a closed batch, since it can replace the status read from the
  // files: a header with "processed" and a row with "exported" count as closed.
  CheckDatabaseMatches();
  if (!read_only_ && !administrative_ && IsClosedBatchState(header_.status))
    return Fail(load_closed, "The batch " + lock_key_ + " is closed");
  // Only a writable load repairs the rows, taking the files as the truth; a read-only one just
  // keeps was_out_of_sync_ set.
  if (was_out_of_sync_ && !read_only_) {
    LogCoreError("C_Varnex_Batch::Load", "The database did not match the files of " + lock_key_ + "; resynchronised");
    loaded_ = 1;
    db_sync_batch();
  }
  return 1;
}

// Opens a folder by its path, read-only and without a lock. The files are read before ResolveJob
// because the header names the job to load when the constructor was given none.
int C_Varnex_Batch::LoadFolderSteps(const std::string& folder) {
  read_only_ = true;
  folder_ = BatchFolder(folder);
  if (folder.empty() || !folder_.Exists())
    return Fail(load_not_found, "The batch folder '" + folder + "' does not exist");
  folder_.Read(header_, fs_);
  fs_.set_folder(folder_.path().string());
  if (!ResolveJob(header_.job_basedir))
    return Fail(load_no_job,
                "The job '" + header_.job_basedir + "' of the batch folder '" + folder + "' cannot be loaded");
  lock_key_ = BatchLock::Key(job_->basedir, header_.batch_name);
  CheckDatabaseMatches();
  return 1;
}

bool C_Varnex_Batch::ResolveJob(const std::string& job_key) {
  if (job_ && !owned_job_) return true;  // the caller's job
  // Cleared first because the assignment below destroys the previously owned job, which job_ may
  // still point to.
  job_ = nullptr;
  owned_job_ = std::make_unique<C_Varnex_Job>(client_, 0);
  if (!owned_job_->Load(job_key, "", 0, 0)) {
    owned_job_.reset();
    return false;
  }
  job_ = owned_job_.get();
  return true;
}

// Writes a fresh header and an empty tree at once, so the folder exists before any page arrives.
// An unknown status throws before anything is changed, and GuardedLoad reports that as
// load_database.
void C_Varnex_Batch::CreateFolder(const std::string& batch_key, const std::string& status) {
  if (!IsBatchState(status)) throw std::runtime_error("Unknown batch state '" + status + "'");
  header_ = BatchHeader{};
  header_.guid = NewGuidString();
  header_.name = batch_key;
  header_.batch_name = batch_key;
  header_.job_id = job_->GetGuid();
  header_.job_basedir = job_->basedir;
  header_.status = status;
  header_.created = FormatDbTime(NowLocalTm());
  fs_.clear();
  last_added_page_ = nullptr;
  fs_.set_folder(folder_.path().string());
  folder_.Write(header_, fs_);
}

// The database keeps the status; the generation it last synchronised tells whether the
// rows describe the files.
void C_Varnex_Batch::CheckDatabaseMatches() {
  // Without a connection the status from the files stands and the batch does not count as out of
  // sync.
  if (!client_.IsQMVConnected()) return;
  qmk_recordset rs(client_);
  rs.add_param_id("id", header_.guid);
  if (!rs.do_select("SELECT status, tree_generation FROM qmv_batches_status WHERE id_batch = :id"))
    throw std::runtime_error(rs.last_error());
  if (rs.is_eof()) {
    was_out_of_sync_ = true;
    return;
  }
  if (!rs.get_val_string("status").empty()) header_.status = rs.get_val_string("status");
  // Compared as text: files at generation 7 match a stored "7", while "6" or an empty value means
  // the rows describe another state of the files.
  was_out_of_sync_ = rs.get_val_string("tree_generation") != std::to_string(header_.generation);
}

// Gives a folder to a batch that got its properties before it had one. If the job proposes "B" and
// the folders B and B_2 exist, the key becomes B_3. Properties and entity are copied first because
// creating the folder starts from a blank header, and they are put back afterwards.
int C_Varnex_Batch::CreateCoreNamed(const std::string& status) {
  const std::string base = job_->Current_BatchName();
  std::string key = base;
  for (int n = 2; std::filesystem::exists(job_->GetBatchesDir() + "/" + key); ++n) key = base + "_" + std::to_string(n);
  std::map<std::string, std::string> properties = header_.properties;
  std::string entity = header_.entity_id;
  if (!Load(job_->Name + "@" + job_->GetGuid(), key, 0, 0, status.empty() ? "increation" : status)) return 0;
  for (const auto& [name, value] : properties) header_.properties[name] = value;
  header_.entity_id = entity;
  return 1;
}

// Writes the batch to its folder and leaves its status rows to db_sync_batch. A batch that was
// edited but never loaded is first created through CreateCoreNamed; a read-only one gives 0.
int C_Varnex_Batch::Save(const std::string& status) {
  if (!loaded_ && !read_only_ && job_ && edited_ && !CreateCoreNamed(status)) return 0;
  if (!loaded_ || read_only_) return 0;
  // A caller shows why a save failed: the reason is the batch's last error text.
  return CoreGuard("C_Varnex_Batch::Save", error_text_, [&] {
    if (!status.empty()) {
      if (!IsBatchState(status)) throw std::runtime_error("Unknown batch state '" + status + "'");
      header_.status = status;
    }
    // Never write over files that another client may now be writing.
    if (!BatchLock::Touch(client_, lock_key_, header_.guid))
      throw std::runtime_error("The batch " + lock_key_ + " is no longer checked out to this client");
    UpdateCounters();
    // The new tree is on disk before the files of deleted pages are removed. In the other order, a
    // failed write would leave the stored tree naming files that are gone.
    folder_.Write(header_, fs_);
    RemovePendingFiles();
    edited_ = 0;
    return 1;
  });
}

// Rewrites the batch's rows from the tree in one transaction, and Commit is reached only when no
// step has thrown. write_row is given header_.generation, the number CheckDatabaseMatches compares
// at the next load.
int C_Varnex_Batch::db_sync_batch() {
  if (!loaded_ || read_only_) return 0;
  return CoreGuard("C_Varnex_Batch::db_sync_batch", error_text_, [&] {
    UpdateCounters();
    DbTransaction transaction(client_.db());
    qmk_batch::write_row(client_, *this, header_.generation);
    qmk_recordset rs(client_);
    rs.add_param_id("id", header_.guid);
    // The old rows go first, so documents removed since the last synchronisation leave none
    // behind.
    if (rs.do_execute("DELETE FROM qmv_doc_status WHERE id_batch = :id") < 0) throw std::runtime_error(rs.last_error());
    for (int i = 0; i < fs_.get_item_count(); ++i) qmk_doc::write_row(client_, *this, *fs_.get_item(i));
    varn_dbfs::write_batch_rows(client_, *this);
    transaction.Commit();
    return 1;
  });
}

// Returns 1 when nothing is checked out, so callers need not test first. If the release fails,
// locked_ stays set and a later call tries again.
int C_Varnex_Batch::CheckIn() {
  if (!locked_) return 1;
  int released = CoreGuard("C_Varnex_Batch::CheckIn", [&] {
    BatchLock::Release(client_, lock_key_);
    return 1;
  });
  if (released) locked_ = false;
  return released;
}

// A check-out held by this same client does not count as locked, and a job that cannot be loaded
// also gives 0.
int C_Varnex_Batch::IsLockedFS(varn_client& client, const std::string& job_key, const std::string& batch_key) {
  return CoreGuard("C_Varnex_Batch::IsLockedFS", [&] {
    C_Varnex_Job job(client, 0);
    if (!job.Load(job_key, "", 0, 0)) return 0;
    auto holder = BatchLock::Find(client, BatchLock::Key(job.basedir, batch_key));
    return holder && holder->owner != client.lock_owner() ? 1 : 0;
  });
}

std::string C_Varnex_Batch::GetJobName() const {
  if (!job_) return "";
  return job_->Name.empty() ? job_->basedir : job_->Name;
}

std::string C_Varnex_Batch::GetJobKey() const {
  if (!job_) return "";
  return GetJobName() + "@" + job_->GetGuid();
}

void C_Varnex_Batch::UpdateCounters() {
  std::map<std::string, int> by_status;
  UpdateCounters(by_status);
}

// Recounts from the tree instead of adjusting old numbers, so the result does not depend on which
// edits came before. The caller also gets the number of documents per status.
void C_Varnex_Batch::UpdateCounters(std::map<std::string, int>& by_status) {
  by_status.clear();
  header_.documents = fs_.get_item_count();
  header_.images = fs_.page_count();
  header_.errors = 0;
  toindex_ = 0;
  for (int i = 0; i < fs_.get_item_count(); ++i) {
    varn_item* document = fs_.get_item(i);
    header_.errors += document->val_error ? 1 : 0;
    const std::string status = document->get_FieldValue("doc_status");
    ++by_status[status];
    // With one document each in "manual_index", "processed" and "exported", toindex_ becomes 2:
    // "processed" still counts as waiting to be indexed.
    if (status != "user_indexed" && status != "system_indexed" && status != "exported") ++toindex_;
  }
  // count is asked first because operator[] alone would add a zero entry to the map the caller
  // gets back.
  header_.toconfig = by_status.count("toconfigure") ? by_status["toconfigure"] : 0;
}

// Stores the verdict on the document itself: "sysval_" plus the field name holds "1" or "0", and
// "sysval_txt_" plus the name holds the message, empty when the value is valid.
int C_Varnex_Batch::ValidateField(varn_item* document, const varn_user_field_info& field) {
  std::string message = CheckFieldValue(field, document->get_FieldValue(field.name));
  document->set_FieldValue("sysval_" + field.name, message.empty() ? "1" : "0", 0);
  document->set_FieldValue("sysval_txt_" + field.name, message, 0);
  return message.empty() ? 1 : 0;
}

// Checks one named field, or the active form fields when the name is empty, and returns 1 if what
// it checked is valid. An unknown field or an item that is not a document of this batch gives 0 as
// well.
int C_Varnex_Batch::Validate_Item(varn_item* document, const std::string& field, int, int, int) {
  // find_item_parent gives the document itself for a document and the owning document for a page,
  // so this comparison lets only documents of this batch through. The other document methods use
  // the same test.
  if (!job_ || !document || fs_.find_item_parent(document, 0) != document) return 0;
  // A flagged document passes unchecked. Its stored verdicts are left alone and count again when
  // it is validated without the flag.
  if (document->get_FieldValue("sysval_flagged") == "1") {
    document->val_error = 0;
    document->val_info.clear();
    return 1;
  }
  int result = 1;
  if (!field.empty()) {
    const varn_user_field_info* info = job_->GetUserField(field);
    if (!info) return 0;
    result = ValidateField(document, *info);
  } else {
    // The &= evaluates each check even after a failure, so every bad field gets its own message.
    for (const auto& info : job_->fields)
      if (info->is_form_item() && info->is_active()) result &= ValidateField(document, *info);
  }
  document->val_error = 0;
  document->val_info.clear();
  // The error state is drawn from the stored verdicts of all fields, not just the one checked now.
  // Validating a corrected Date can therefore return 1 while val_error stays 1 because Total still
  // holds a "0".
  for (const auto& info : job_->fields) {
    if (document->get_FieldValue("sysval_" + info->name) != "0") continue;
    document->val_error = 1;
    if (!document->val_info.empty()) document->val_info += "\n";
    document->val_info += info->GetDisplayName() + ": " + document->get_FieldValue("sysval_txt_" + info->name);
  }
  edited_ = 1;
  if (field.empty()) varn_event_track::add_doc_validation(client_, *this, document, result != 0);
  return result;
}

int C_Varnex_Batch::GetUserFieldValue(varn_item* document, const std::string& field, std::string& value,
                                      const std::string& default_value) {
  if (!document) {
    value = default_value;
    return 0;
  }
  return document->get_FieldValue(field, value, default_value);
}

// Stores the trimmed value without validating it; the "sysval_" verdict still belongs to the
// earlier value until Validate_Item runs.
int C_Varnex_Batch::SetUserFieldValue(varn_item* document, const std::string& field, const std::string& value, int,
                                      int) {
  if (!document || fs_.find_item_parent(document, 0) != document || field.empty()) return 0;
  document->set_FieldValue(field, Trim(value), 0);
  edited_ = 1;
  return 1;
}

// Tests parts joined by "&&", each a name, name=value or name!=value; a bare name asks for a
// non-empty value. With Type "INV" and Total empty, "Type=INV && Total" is false and "Type!=PO" is
// true. Blank parts are skipped, so an empty condition holds, but a null document gives false.
bool C_Varnex_Batch::xsd_Check_Field_Condition(varn_item* document, const std::string& condition) {
  if (!document) return false;
  size_t start = 0;
  while (start <= condition.size()) {
    size_t end = condition.find("&&", start);
    std::string part = Trim(condition.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (!part.empty()) {
      size_t op = part.find('=');
      // In "Type!=PO" the '=' is at index 5 and the '!' at 4, so the name is cut to its first 4
      // characters.
      bool negated = op != std::string::npos && op > 0 && part[op - 1] == '!';
      std::string field = Trim(op == std::string::npos ? part : part.substr(0, negated ? op - 1 : op));
      std::string value = document->get_FieldValue(field);
      bool holds = op == std::string::npos ? !value.empty() : (value == Trim(part.substr(op + 1))) != negated;
      if (!holds) return false;
    }
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return true;
}

// Joins the values in the order of the job's list. An empty value keeps its place: "A", nothing
// and "C" give "A||C".
std::string C_Varnex_Batch::GetDocMasterKey(varn_item* document, int) {
  if (!document || !job_) return "";
  std::string key;
  for (size_t i = 0; i < job_->masterkey_fields.size(); ++i)
    key += (i ? "|" : "") + document->get_FieldValue(job_->masterkey_fields[i]);
  return key;
}

// Stores a reading together with its source. The rectangle is kept as page:left,top,right,bottom,
// so x 10, y 20, width 30 and height 5 on page 1 become "1:10,20,40,25". ResetFieldStatus removes
// both marks.
int C_Varnex_Batch::SetFieldValue_FromOCR(varn_item* document, const std::string& field, const std::string& value,
                                          int page, const cv::Rect& rect, const void*, int, int, int) {
  if (!SetUserFieldValue(document, field, value, 0, 0)) return 0;
  document->set_FieldValue("FIELD_STATUS_" + field, "OCR", 0);
  document->set_FieldValue("FIELD_OCR_RECT_" + field,
                           std::to_string(page) + ":" + std::to_string(rect.x) + "," + std::to_string(rect.y) + "," +
                               std::to_string(rect.x + rect.width) + "," + std::to_string(rect.y + rect.height),
                           0);
  return 1;
}

void C_Varnex_Batch::db_set_document_status(varn_item* document, const std::string& status) {
  qmk_doc::qmvdoc_update(client_, this, document, status);
}

// Carries a change of a type's state to its documents. "toreview" and "toconfigure" are passed on
// to those not yet indexed or exported; "configured" sends only documents waiting in one of these
// two states to "toreprocess". Returns how many were changed, or -1 if a write failed; another
// status gives 0.
int C_Varnex_Batch::db_set_documenttype_status(const std::string& type_guid, const std::string& status) {
  const bool waiting_state = status == "toreview" || status == "toconfigure";
  if (type_guid.empty() || (!waiting_state && status != "configured")) return 0;
  int changed = 0;
  bool written = true;
  for (int i = 0; i < fs_.get_item_count(); ++i) {
    varn_item* document = fs_.get_item(i);
    if (!varn_compare_ids(document->get_FieldValue("shared_type_id"), type_guid)) continue;
    const std::string current = document->get_FieldValue("doc_status");
    if (current == "user_indexed" || current == "system_indexed" || current == "exported") continue;
    const bool waiting = current == "toreview" || current == "toconfigure";
    const std::string next = waiting_state ? status : waiting ? std::string("toreprocess") : current;
    if (next == current) continue;
    // The update stands to the left of the && so that it runs for each document even after an
    // earlier one failed.
    written = qmk_doc::qmvdoc_update(client_, this, document, next) != 0 && written;
    ++changed;
  }
  if (changed) edited_ = 1;
  return written ? changed : -1;
}

// Id and type fall back separately, from the argument to the document to the batch, so passing
// only one of them mixes two sources. The description is appended directly, which is why "/user:"
// brings its own slash.
int C_Varnex_Batch::EnterpriseLogEvent(varn_item* document, const std::string& event, const std::string& description,
                                       double seconds, const std::string& object_id, const std::string& object_type) {
  std::string id = !object_id.empty() ? object_id : document ? document->get_guid() : header_.guid;
  std::string type = !object_type.empty() ? object_type : document ? "document" : "batch";
  return qmv_user::log_user_activity(client_, client_.current_user_id(), event,
                                     GetJobName() + "/" + GetBatchName() + description, 1, id, type, seconds);
}

int C_Varnex_Batch::OnBatchOpen_Recipients() { return EnterpriseLogEvent(nullptr, "BatchOpened", "", 0, "", ""); }

int C_Varnex_Batch::OnCommented_Document_Recipients(varn_item* document, const std::string& user,
                                                    const std::string& /*text*/) {
  return EnterpriseLogEvent(document, "DocumentCommented", "/user:" + user, 0, "", "");
}

int C_Varnex_Batch::OnBatch_New_documents_to_preclass(const std::string& text) {
  return EnterpriseLogEvent(nullptr, "BatchNewDocumentsToPreclass", text, 0, "", "");
}

int C_Varnex_Batch::OnBatchCreated_Recipients() { return EnterpriseLogEvent(nullptr, "BatchCreated", "", 0, "", ""); }

varn_item* C_Varnex_Batch::StartNewDoc() {
  if (!loaded_) return nullptr;
  current_document_ = fs_.add_document();
  edited_ = 1;
  return current_document_;
}

int C_Varnex_Batch::AddElementToJob(int /*flag*/, const std::string& path, const std::string& spec) {
  if (!loaded_ || read_only_) return -1;
  return AddStagedFile(StageImageFile(folder_.path(), path, spec, PatchCodeSeparation()));
}

bool C_Varnex_Batch::PatchCodeSeparation() const { return job_ && job_->separation.patch_code_1; }

// Returns the number of pages added. -1 means the batch cannot be changed, -2 that the file was
// refused, with the reason in intake_error_. kMultipageWantsPages reports that nothing was added
// because the staged file asks for pages, and kSeparatorPage that it held only separators.
int C_Varnex_Batch::AddStagedFile(StagedFile staged) {
  if (!loaded_ || read_only_) return -1;
  last_added_page_ = nullptr;
  intake_error_.clear();
  if (!staged.error.empty()) return RefuseIntakeFile(staged.error);
  if (staged.wants_pages) return kMultipageWantsPages;
  std::vector<varn_item*> added_pages;
  int separators = 0;
  try {
    // A file of page, separator, page adds two pages in two documents and returns 2; the separator
    // gets no entry in the tree.
    for (StagedPage& page : staged.pages) {
      if (page.separator) {
        // The next page starts a new document (an empty open document is kept for it).
        if (current_document_ && current_document_->get_item_count() > 0) current_document_ = nullptr;
        ++separators;
        continue;
      }
      added_pages.push_back(AddStagedPage(page, staged.source));
    }
    edited_ = 1;
    return added_pages.empty() && separators > 0 ? kSeparatorPage : static_cast<int>(added_pages.size());
  } catch (const std::exception& e) {
    // A file is taken whole or not at all: the pages of its earlier frames go again.
    for (varn_item* page : added_pages) DeletePage(page, 0);
    return RefuseIntakeFile(e.what());
  }
}

int C_Varnex_Batch::RefuseIntakeFile(const std::string& reason) {
  intake_error_ = reason;
  LogCoreError("C_Varnex_Batch::AddElementToJob", reason);
  return -2;
}

varn_item* C_Varnex_Batch::AddStagedPage(StagedPage& staged, const std::string& source) {
  // The open document may have left the tree since the last page was added, so its place there is
  // checked before it is used.
  bool have_document = current_document_ && fs_.find_item_parent(current_document_, 0) == current_document_;
  // IsFull is asked only when there is an open document; once that one is full, the page goes into
  // a new one.
  if (!have_document || (job_ && job_->separation.IsFull(current_document_->get_item_count()))) StartNewDoc();
  varn_item* document = current_document_;
  if (document->get_FieldValue("SrcFile").empty()) document->set_FieldValue("SrcFile", source, 0);
  const std::string folder = varn_fs::DirectoryName(document->get_DirectoryId());
  std::filesystem::create_directories(folder_.path() / folder);
  const std::string name = folder + "/" + staged.name;
  // The image is in place before the tree gets its page, so a failing CommitTo throws without
  // leaving an entry for a missing file.
  staged.file->CommitTo(folder_.path() / name);
  varn_item* page = fs_.add_page(document, name);
  page->set_FieldValue("ImageWidth", std::to_string(staged.width), 0);
  page->set_FieldValue("ImageHeight", std::to_string(staged.height), 0);
  last_added_page_ = page;
  return page;
}

// Removal errors are ignored and the list is emptied either way, so a file that is already gone
// does not make the save fail.
void C_Varnex_Batch::RemovePendingFiles() {
  std::error_code error;
  for (const auto& file : pending_removals_) std::filesystem::remove(file, error);
  pending_removals_.clear();
}

// Takes the page out of the tree but only queues its files, which Save removes later. The paths
// are collected before remove_item, while the page still belongs to the tree.
int C_Varnex_Batch::DeletePage(varn_item* page, int /*flag*/) {
  if (!IsOwnPage(page)) return 0;
  // The page's image, words, thumbnail and kept PDF page.
  for (const auto& file :
       {page->get_ImageFile(), page->get_WordsFile(), page->get_ThumbnailSmallFile(), page->get_ImageFile() + ".pdf"})
    pending_removals_.push_back(file);
  if (page == last_added_page_) last_added_page_ = nullptr;
  fs_.remove_item(page);
  edited_ = 1;
  return 1;
}

// Works on documents as well as pages, since the item type is not tested; on a document the same
// flag makes Validate_Item skip its checks.
int C_Varnex_Batch::ToggleIgnorePage(varn_item* page) {
  if (!page || !fs_.find_item_parent(page, 0)) return 0;
  if (page->get_FieldValue("sysval_flagged") == "1")
    page->delete_Field("sysval_flagged");
  else
    page->set_FieldValue("sysval_flagged", "1", 0);
  edited_ = 1;
  return 1;
}

bool C_Varnex_Batch::IsOwnPage(const varn_item* page) const {
  return !read_only_ && page && page->item_type == varn_item::page && fs_.find_item_parent(page, 0);
}

PageFiles C_Varnex_Batch::FilesOf(const varn_item& page) {
  return {page.get_ImageFile(), page.get_WordsFile(), page.get_ThumbnailSmallFile()};
}

void C_Varnex_Batch::ReplacePageImage(varn_item* page, const cv::Mat& image) {
  // Read before the files are replaced, because afterwards the old file's resolution is gone.
  const int old_dpi = RecordedDpi(*page);
  ReplacePageFiles(FilesOf(*page), image);
  RecordNewImage(page, image.cols, image.rows, old_dpi);
}

void C_Varnex_Batch::RecordNewImage(varn_item* page, int width, int height, int old_dpi) {
  // The new file records no resolution: the page keeps the one the old file recorded, which
  // OCR and every reading in millimetres need.
  if (old_dpi > 0 && page->get_FieldValue("ImageDpi").empty())
    page->set_FieldValue("ImageDpi", std::to_string(old_dpi), 0);
  page->set_FieldValue("ImageWidth", std::to_string(width), 0);
  page->set_FieldValue("ImageHeight", std::to_string(height), 0);
  edited_ = 1;
}

// Does whole quarter turns only, clockwise for positive angles, after dropping any fraction. 450
// gives 5 % 4 = 1 turn; -90 gives -1, shifted to 3, which is one turn counterclockwise. 45 and 360
// return 0 and leave the image alone.
int C_Varnex_Batch::RotatePage(varn_item* page, double angle, int, int) {
  if (!IsOwnPage(page)) return 0;
  return CoreGuard("C_Varnex_Batch::RotatePage", [&] {
    int turns = (static_cast<int>(angle) / 90 % 4 + 4) % 4;
    if (turns == 0 || static_cast<int>(angle) % 90 != 0) return 0;
    cv::Mat image = LoadPageImage(page->get_ImageFile());
    if (image.empty()) throw std::runtime_error("Cannot read the image " + page->get_ImageFile());
    static const cv::RotateFlags flags[] = {cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_COUNTERCLOCKWISE};
    cv::Mat rotated;
    cv::rotate(image, rotated, flags[turns - 1]);
    ReplacePageImage(page, rotated);
    return 1;
  });
}

// Describes a page step by its kind, file names and resolution, 0 when the page records none.
// RunPageImageTask works from this description, and ApplyPageImageOutcome brings the result back
// to the page.
std::optional<PageImageTask> C_Varnex_Batch::PageImageTaskOf(const varn_item& page, PageImageStep step) const {
  if (!IsOwnPage(&page)) return std::nullopt;
  return PageImageTask{step, FilesOf(page), std::atoi(page.get_FieldValue("ImageDpi").c_str())};
}

// Returns 1 only when the image has changed. An error or an unchanged image gives 0 and leaves the
// page's fields as they were.
int C_Varnex_Batch::ApplyPageImageOutcome(varn_item* page, const PageImageOutcome& outcome) {
  if (!IsOwnPage(page)) return 0;
  if (!outcome.error.empty()) {
    LogCoreError("C_Varnex_Batch::ApplyPageImageOutcome", outcome.error);
    return 0;
  }
  if (!outcome.changed) return 0;
  RecordNewImage(page, outcome.width, outcome.height, outcome.old_file_dpi);
  // Comes after RecordNewImage so that a resolution set by the step wins over the one carried
  // over: old_file_dpi 200 and new_dpi 300 end as 300.
  if (outcome.new_dpi > 0) page->set_FieldValue("ImageDpi", std::to_string(outcome.new_dpi), 0);
  return 1;
}

int C_Varnex_Batch::RunPageImageStep(varn_item* page, PageImageStep step) {
  if (!page) return 0;
  const std::optional<PageImageTask> task = PageImageTaskOf(*page, step);
  return task ? ApplyPageImageOutcome(page, RunPageImageTask(*task)) : 0;
}

int C_Varnex_Batch::DeSkewPage(varn_item* page, int, int) { return RunPageImageStep(page, PageImageStep::Deskew); }

int C_Varnex_Batch::CropPage(varn_item* page, int /*flag*/) { return RunPageImageStep(page, PageImageStep::Crop); }

int C_Varnex_Batch::PreparePage(varn_item* page) { return RunPageImageStep(page, PageImageStep::Prepare); }

// The version is stored beside the guid, so the document shows which version of the type it was
// given. db_set_documenttype_status finds documents by this guid.
int C_Varnex_Batch::SetDocumentType(varn_item* document, const C_Varnex_Shared_Type* type, int) {
  if (!type || !document || fs_.find_item_parent(document, 0) != document) return 0;
  document->set_FieldValue("shared_type_id", type->GetGuid(), 0);
  document->set_FieldValue("shared_type_id_version", std::to_string(type->version), 0);
  edited_ = 1;
  return 1;
}

int C_Varnex_Batch::RemoveDocumentType(varn_item* document) {
  if (!document || fs_.find_item_parent(document, 0) != document) return 0;
  document->delete_Field("shared_type_id");
  document->delete_Field("shared_type_id_version");
  edited_ = 1;
  return 1;
}

// Removes the marks that describe how the value was read, not the value itself.
int C_Varnex_Batch::ResetFieldStatus(varn_item* document, const std::string& field) {
  if (!document || fs_.find_item_parent(document, 0) != document) return 0;
  for (const char* prefix : {"FIELD_STATUS_", "FIELD_OCR_CONF_", "FIELD_OCR_RECT_", "sysval_ocrdif_"})
    document->delete_Field(prefix + field);
  return 1;
}

int C_Varnex_Batch::UserFields_Rebuild(varn_item* document, const varn_user_field_info* field) {
  if (!document || !field || fs_.find_item_parent(document, 0) != document) return 0;
  edited_ = 1;
  return Validate_Item(document, field->GetName(), 0, 0, 0);
}

int C_Varnex_Batch::ResetDocLookups(varn_item* document) {
  if (!document || fs_.find_item_parent(document, 0) != document) return 0;
  document->delete_Field("sysval_lookup_hash_d");
  document->delete_Field("sysval_lookup_hash_r");
  // erase returns the next entry, so the loop steps on by itself only past entries it keeps. rfind
  // from position 0 serves as a prefix test.
  for (auto field = document->fields.begin(); field != document->fields.end();)
    field = field->first.rfind("sysval_lk_err_", 0) == 0 ? document->fields.erase(field) : std::next(field);
  return 1;
}

// Clears the trigger marks and value on the page, if one is given, then the document's verdicts
// and lookup results; the document's value goes only with clear_value. UserFields_Rebuild must
// come last: it validates the value left by then, and the deletions would wipe a verdict written
// earlier.
int C_Varnex_Batch::ResetZaredoruduResult(varn_item* document, varn_item* page, const varn_user_field_info& field,
                                          const std::string& trigger, bool clear_value) {
  if (!document || fs_.find_item_parent(document, 0) != document) return 0;
  const std::string& name = field.GetName();
  if (page) {
    page->delete_Field("trigger_stat_" + name);
    for (const char* prefix : {"trigger_stat_", "trigger_condition_", "trigger_rect_", "trigger_pat_", "pat_dt_rect_"})
      page->delete_Field(prefix + trigger);
    page->delete_Field(name);
  }
  for (const char* prefix : {"sysval_txt_", "sysval_lk_err_", "sysval_", "sysval_dbLookupField_",
                             "sysval_dbKeyvalField_", "sysval_dbKeyvalType_"})
    document->delete_Field(prefix + name);
  document->delete_Field("sysval_lookup_hash_d");
  document->delete_Field("sysval_lookup_hash_r");
  if (clear_value) document->set_FieldValue(name, "", 0);
  ResetFieldStatus(document, name);
  UserFields_Rebuild(document, &field);
  return 1;
}

std::string C_Varnex_Batch::GetCurrentPatternTable(const varn_user_field_info* field, const varn_item*) const {
  return field ? C_Varnex_Job::PatternListOf(*field) : std::string();
}

// Moves the page and those after it into a new document right behind the old one, with the same
// "doc_status". The loop takes the item at one fixed position while the list shrinks: five pages
// split at position 2 leave two and move three. Position 0 gives 0, since the old document would
// end up empty.
int C_Varnex_Batch::SplitDocument(varn_item* page, int /*flag*/) {
  varn_item* document = fs_.find_item_parent(page, 0);
  if (!document || page->item_type != varn_item::page) return 0;
  int position = document->find_item_position(page);
  if (position <= 0) return 0;
  varn_item* created = fs_.add_document(fs_.find_item_position(document) + 1);
  created->set_FieldValue("doc_status", document->get_FieldValue("doc_status"), 0);
  while (document->get_item_count() > position) fs_.move_item_to(document->get_item(position), created, -1, 0);
  edited_ = 1;
  return 1;
}

// Sends mail only when the job's parameter is "1"; a job that never stored it counts as off. The
// result is the sum of what fast_notification returned.
int C_Varnex_Batch::OnBatchProcessed_Recipients(const std::string& /*text*/) {
  if (!loaded_ || !job_) return 0;
  return CoreGuard("C_Varnex_Batch::OnBatchProcessed_Recipients", [&] {
    std::string active;
    qmk_job::get_param(client_, job_->GetGuid(), "OnBatchProcessed_RecipientsActive", active, "0");
    if (active != "1") return 0;
    qmk_recordset rs(client_);
    rs.add_param_id("job", job_->GetGuid());
    // DISTINCT keeps a user with several roles in the job from getting the mail more than once.
    if (!rs.do_select("SELECT DISTINCT u.email FROM qmv_job_user_roles r JOIN qmv_users u ON u.id = r.usr_id "
                      "WHERE r.job_id = :job AND u.active = 1 AND u.email IS NOT NULL AND u.email <> ''"))
      throw std::runtime_error(rs.last_error());
    std::vector<std::string> addresses;
    for (; !rs.is_eof(); rs.move_next()) addresses.push_back(rs.get_val_string("email"));
    rs.close();
    const std::string subject = "Batch processed: " + GetJobName() + "/" + GetName();
    const std::string body = "The batch \"" + GetName() + "\" of the job \"" + GetJobName() +
                             "\" has been processed: " + std::to_string(batch_documents()) + " documents, " +
                             std::to_string(batch_images()) + " images, " + std::to_string(batch_errors()) +
                             " with errors.\n";
    int sent = 0;
    for (const std::string& address : addresses) sent += qmk_mail::fast_notification(client_, address, subject, body);
    return sent;
  });
}

int C_Varnex_Batch::ActivateAdvIDR() {
  if (!loaded_) return 0;
  header_.properties["idr_advanced_engine"] = "1";
  edited_ = 1;
  CNFLogAv(TraceLog::Instance().Program(), "C_Varnex_Batch::ActivateAdvIDR")
      .syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
              "no advanced reading engine is installed; the batch " + lock_key_ + " is read with Tesseract");
  return 1;
}

// A missing or non-numeric property reads as 0, so a stored 0 looks the same as one never set.
int C_Varnex_Batch::GetOrigin() const {
  auto found = header_.properties.find("batch_origin");
  return found == header_.properties.end() ? 0 : std::atoi(found->second.c_str());
}

void C_Varnex_Batch::SetOrigin(int origin) {
  header_.properties["batch_origin"] = std::to_string(origin);
  edited_ = 1;
}

long long C_Varnex_Batch::GetCounter() const {
  auto found = header_.properties.find("batch_counter");
  return found == header_.properties.end() ? 0 : std::atoll(found->second.c_str());
}

void C_Varnex_Batch::SetCounter(long long counter) {
  header_.properties["batch_counter"] = std::to_string(counter);
  edited_ = 1;
}

// Packs the folder as it is on disk, so edits not yet saved are missing from the zip.
// last_snapshot_ changes only after the zip has been written.
int C_Varnex_Batch::TakeSnapShot() {
  if (!loaded_ || !job_) return 0;
  return CoreGuard("C_Varnex_Batch::TakeSnapShot", error_text_, [&] {
    const std::string data =
        client_.setup_options().data_folder.empty() ? GetDataFolder() : client_.setup_options().data_folder;
    const std::filesystem::path folder = std::filesystem::path(data) / "snapshots" / job_->basedir;
    std::filesystem::create_directories(folder);
    char stamp[32];
    const std::tm now = NowLocalTm();
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &now);
    const std::filesystem::path zip = folder / (GetBatchName() + "_" + stamp + ".zip");
    WriteFolderZip(folder_.path(), zip, GetBatchName());
    last_snapshot_ = zip.string();
    return 1;
  });
}

// Removes the batch folder and leaves the object unloaded. The lock is released last, after the
// files are gone. If the removal throws, loaded_ and the lock stay as they are, so the call can be
// repeated.
int C_Varnex_Batch::Delete() {
  if (!loaded_) return 0;
  return CoreGuard("C_Varnex_Batch::Delete", error_text_, [&] {
    // A batch opened read-only (a closed one) is checked out for its removal, so that no
    // session or server has it open meanwhile.
    if (!locked_) {
      if (!BatchLock::Take(client_, lock_key_, header_.guid))
        throw std::runtime_error("The batch " + lock_key_ + " is checked out");
      locked_ = true;
    }
    std::filesystem::remove_all(folder_.path());
    fs_.clear();
    last_added_page_ = nullptr;
    loaded_ = 0;
    CheckIn();
    return 1;
  });
}
