#pragma once
// A document type of a job: its name and version, the capture zones of its fields, and its
// row in qmv_jobtypes with the status and the check-out (editstatus, id_edituser) that lets
// one editor at a time change it. The definition is <job folder>/doctypes/<id>.xml.

#include "C_Varnex_Shared_OCR_Trigger.h"
#include "C_Varnex_Shared_Type_DataField.h"

#include <memory>
#include <string>
#include <vector>

class C_Varnex_Batch;
class C_Varnex_Job;
class varn_client;
class varn_item;
class varn_zone_reader;

class C_Varnex_Shared_Type {
 public:
  explicit C_Varnex_Shared_Type(varn_client& client);
  ~C_Varnex_Shared_Type();

  // Nonzero when the definition file loads; the database row adds status and check-out.
  int Load(C_Varnex_Job& job, const std::string& guid, void* field_map = nullptr);
  // Writes the definition and the row; a new type gets an id. Nonzero on success.
  int Save(C_Varnex_Job& job);
  // Saves the type in the job's folder (a type whose id was cleared gets a new one) with the
  // given sample images (files; "" or a missing file: none) copied as its own. Nonzero on
  // success.
  int SaveLocal(C_Varnex_Job& job, const std::string& thumbnail, const std::string& thumbnail_hr,
                const std::string& sample, int flag = 1);
  // Reads the definition and the row again from the job it was loaded from or saved in.
  int Reload();
  // A new type with the stored definition of this one, named this one's name + " " + `suffix`:
  // its triggers its own, its sample images copied, held by nobody and "toconfigure" (a type
  // nobody has configured yet is a pending task). Null when it cannot be loaded or saved.
  std::unique_ptr<C_Varnex_Shared_Type> CreateSubtype(C_Varnex_Job& job, const std::string& suffix) const;
  int RenameType(C_Varnex_Job& job, const std::string& name);
  void SetEdited(int edited = 1) { edited_ = edited; }

  const std::string& GetGuid() const { return guid; }
  const std::string& GetTypeName() const { return name; }
  static std::string GetTypeName(C_Varnex_Job& job, const std::string& guid);
  // The version of the job's type; 0 when it does not load.
  static int GetTypeVersion(C_Varnex_Job& job, const std::string& guid);
  // The sample image of the type, its small and its large preview ("" when it has none).
  std::string GetThumbNailOR(C_Varnex_Job& job) const;
  std::string GetCachedThumbNail(C_Varnex_Job& job) const;
  std::string GetThumbNailHR(C_Varnex_Job& job) const;
  C_Varnex_Shared_Type_DataField* GetField(const std::string& key) const;
  C_Varnex_Shared_Type_DataField* AddField(const std::string& datafield);
  // Gives every user field of the job that the type has no definition for one without a zone
  // (a new id, reading by `ocr_engine` when not empty); the number added (the type is then
  // edited). `flag` is not used.
  int CheckFields(int flag, const std::string& ocr_engine, C_Varnex_Job& job);
  // What the id names in the type: 1 a field definition (capture zone), 2 a trigger the type
  // owns, 0 nothing.
  int GetObjectType(const std::string& id) const;
  // The reading defaults of a new zone for a user field of the type code (a number as text):
  // the lines taken, the line breaks and, by the code, the date format or the decimal mark and
  // negative form. Settings the zone already has stay.
  static void C_Varnex_Shared_Type_DataField_LoadDefaultValues(C_Varnex_Job& job, C_Varnex_Shared_Type_DataField* field,
                                                               const std::string& type_code);
  // Removes the zone of that field (by name); nonzero when there was one.
  int DeleteObject(const std::string& datafield);
  // Removes every zone and every trigger of the type.
  void CleanObjs();
  // Appends a trigger to the type's own list (trigger-engine version 2 on); returns it.
  C_Varnex_Shared_OCR_Trigger* AddTrigger(std::unique_ptr<C_Varnex_Shared_OCR_Trigger> trigger);
  // Takes the trigger out of the type's own list and frees it; nonzero when it was there.
  int removeTrigger(const C_Varnex_Shared_OCR_Trigger* trigger);
  // Renames the trigger in the linked-trigger lists of the type's zones; the number of zones
  // changed.
  int RenameReferencedTrigger(const std::string& old_name, const std::string& new_name);
  // Reads the zone of the field on the document with `reader` (varn_zone_reader::ReadField):
  // on the page of the first of its linked triggers found on a page ("trigger_stat_<t>" "1"),
  // the zone placed by that trigger, else on the first page its page rule gives. Pages are
  // measured at their "ImageDpi", else at `default_dpi`. Nonzero when the zone was read.
  int ReadOCRFields(varn_item* document, const std::string& datafield, C_Varnex_Batch* batch);
  int ReadOCRFields(varn_item* document, const std::string& datafield, C_Varnex_Batch* batch, varn_zone_reader& reader,
                    int default_dpi);

  // Check-out for editing: CanEdit is nonzero when nobody or `user_id` holds the type;
  // CheckOut takes it in one conditional UPDATE and records the client's lock owner (one per session) as
  // the holder identity (first reading the stored definition again when its version is newer
  // than this object's, so `version` tells the caller); CheckIn gives it back.
  int db_CanEditType(C_Varnex_Job& job, const std::string& user_id);
  int db_CheckOut(C_Varnex_Batch* batch, const std::string& user_id);
  int db_CheckIn(C_Varnex_Job& job, const std::string& user_id);
  int db_SetStatus(C_Varnex_Job& job, const std::string& status, const std::string& user_id);
  std::string db_GetStatus();

  // Writes the type's row of the job (name and version; status and check-out stay).
  void WriteRow(const std::string& job_id) { EnsureRow(job_id); }

  // Deletes the type's file, its row and its master-key links. Refused (0, nothing deleted)
  // while a document of a batch other than `open_batch_id` has the type (qmv_doc_status):
  // the caller checks the documents of the batch it holds open, whose rows may be older.
  static int DeleteType(varn_client& client, C_Varnex_Job& job, const std::string& guid,
                        const std::string& open_batch_id = "");
  // Nonzero when a document of a batch other than `open_batch_id` has the type.
  static int IsTypeInUse(varn_client& client, const std::string& guid, const std::string& open_batch_id);
  // Optional groups of the data template shown for documents of a type (default shown).
  static bool is_group_visible_in_doc_type(varn_client& client, const std::string& guid, const std::string& path);
  static int set_group_visible_in_doc_type(varn_client& client, const std::string& guid, const std::string& path,
                                           bool visible);
  // Places a zone that follows a trigger: when the first of its "linkedtriggers" ("|") was
  // found on the page ("trigger_stat_<t>" "1" at "trigger_tx_<t>", "trigger_ty_<t>", mm),
  // the zone moves to that point plus its "trigger_offset_x"/"trigger_offset_y" (mm),
  // keeping its size. Nonzero when it moved.
  static int C_Varnex_Shared_Type_DataField_CheckUpdatedLinkedPosition(C_Varnex_Shared_Type_DataField* field,
                                                                       varn_item* page, void* a, void* b,
                                                                       C_Varnex_Batch* batch);
  // Notification hooks: recorded in the activity log ("DocumentTypeCommented",
  // "DocumentTypeToReview", "DocumentTypeConfigured").
  int OnCommented_DocumentType_Recipients(C_Varnex_Batch* batch, varn_item* document, C_Varnex_Job* job,
                                          const std::string& user, const std::string& text);
  int OnDocumentType_ToReview_Recipients(C_Varnex_Batch* batch, varn_item* document, C_Varnex_Job* job,
                                         const std::string& user);
  int OnDocumentType_Configured_Recipients(C_Varnex_Batch* batch, varn_item* document, C_Varnex_Job* job,
                                           const std::string& user);

  std::string guid;
  std::string name;
  std::string description;
  int version = 1;
  std::string status;        // from the row: "configured", "toreview", …
  int editstatus = 0;        // 1 while checked out
  std::string id_edituser;   // who holds it
  std::string edit_holder;   // the session identity of the check-out (varn_client::lock_owner)
  int offset_detection = 1;  // 1: zones follow the page's detected offset
  // The type's own triggers (trigger-engine version 2 on).
  varn_trigger_list triggers;
  std::vector<std::unique_ptr<C_Varnex_Shared_Type_DataField>> fields;

 private:
  std::string FilePath(C_Varnex_Job& job) const;
  void ReadRow();
  void EnsureRow(const std::string& job_id);
  int LogRecipients(const char* activity, C_Varnex_Job* job, const std::string& user);

  varn_client& client_;
  C_Varnex_Job* job_ = nullptr;  // the job it was loaded from or saved in
  int edited_ = 0;
};
