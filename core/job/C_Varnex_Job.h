#pragma once
// A capture job: its index fields, document types, flow stages, processing steps, master
// keys, side panels and output chain. Stored as "job_config.xml" in the job folder
// <jobs root>/<job folder>/ plus its row in qmv_jobs.

#include "../client/varn_gparams.h"
#include "../job/varn_user_button.h"
#include "C_Varnex_Shared_OCR_Trigger.h"
#include "JobSeparation.h"
#include "varn_user_field_info.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class C_Varnex_Shared_Type;
class qmv_user;
class varn_client;
namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

class C_Varnex_Job {
 public:
  // One module of the output chain: a converter or an output module with its settings.
  struct Module {
    std::string name;  // instance name
    std::string progid;
    std::string parent;  // converter it hangs under ("" at the root)
    std::string config;  // the module's own configuration text
    bool active = true;
  };
  // A module of the job's own module list (the blank-page detection "Varn_blankpage.VarnBlankPage",
  // …): its programmatic identifier, its configuration text and whether it runs ("true" or
  // "false", kept as written).
  struct JobModule {
    std::string progid;
    std::string config;
    std::string active = "true";
  };
  // A column of a database link's table that belongs to no index field: a name ("batch_entity"
  // is the batch's entity), the role it plays and the column.
  struct DbLinkField {
    std::string name, role, column;
  };
  // A database link of the job: its name, the station connection it uses, the outside table
  // (with its schema, may be empty) and its extra columns; `target` is a free description kept
  // as written. Each index field says its role in link i by its (role, column) pair i.
  struct DbLink {
    std::string name, target;
    std::string connection, schema, table;
    std::vector<DbLinkField> extra_fields;
  };

  // The configuration file of a job folder.
  static constexpr const char* kConfigFileName = "job_config.xml";

  C_Varnex_Job(varn_client& client, int flag = 0);
  ~C_Varnex_Job();

  // `key` is "name@id", the job id, its name or its folder name. A job that qmv_jobs does
  // not name (an unlinked folder, or a row without its folder) is found by its folder name
  // or by the id its configuration file holds. Nonzero when loaded.
  int Load(const std::string& key, const std::string& unused = "", int flag = 0, int flag2 = 0);
  // The folder of the jobs root whose configuration holds the id (braces and case ignored);
  // "" when none does.
  static std::string FolderOfJobId(varn_client& client, const std::string& id);
  // Writes the configuration file and the job's row; creates the folder and a new id for a
  // new job. A loaded job writes only the values it changed since it was loaded or last saved,
  // over what is stored now, so that another session's saves stay. When another session
  // stored a different value meanwhile for one this object changed, nothing is written, 0 is
  // returned and SaveConflicts names the values; a refused change is not written by a later
  // save either. Nonzero on success.
  int Save(int flag = 0);
  // The values the last Save refused (empty when it did not refuse).
  const std::vector<std::string>& SaveConflicts() const { return save_conflicts_; }
  void SetEdited(int edited) { edited_ = edited; }

  const std::string& GetGuid() const { return Id; }
  const std::string& job_basedir() const { return basedir; }
  std::string GetJobConfigDir() const;
  // The folder that holds this job's batch folders.
  std::string GetBatchesDir() const;
  std::string GetDocTypesDir() const { return GetJobConfigDir() + "/doctypes"; }

  int GetUserFieldCount() const { return static_cast<int>(fields.size()); }
  varn_user_field_info* GetUserField(int index) const;
  varn_user_field_info* GetUserField(const std::string& name) const;
  varn_user_field_info* AddUserField(const std::string& name, int type);
  // The field holding the shared document-type name ("" when none).
  const std::string& GetUserFieldShareType() const { return share_type_field; }
  // Reads the job's document-type files (doctypes/*.xml) into `types`, in id order; files
  // that do not load are left out. The number of types read.
  int LoadTypesV2(int flag = 0);
  // Makes the job's qmv_jobtypes rows match its type files: a row for each file (name and
  // version from the file; status and check-out kept), and no row for a type whose file is
  // gone. Reads the files first when `types` is empty. Nonzero on success.
  int check_job_types_database(const std::string& unused = "");

  int IsMasterField(const std::string& name) const;
  int IsExecutedBeforeType(const std::string& name) const;
  int MasterKeyActive() const { return masterkey_active && !masterkey_fields.empty(); }
  const std::string& GetMasterKeysTitle() const { return masterkeys_title; }
  int type_detection_masterkey_types_count(const std::string& masterkey) const;
  // The links of master keys to the job's document types live in varnsys_masterkey_types
  // (`masterkeys` is what Load read from there, kept up to date by these calls). Add links the
  // type to the key; `uses` -1 keeps the count of a link that exists (a new one starts at 0),
  // any other value sets it. Only a type of this job can be linked. Nonzero on success.
  int type_detection_filter_add(const std::string& type_id, const std::string& masterkey, int uses);
  // Removes the link; nonzero on success (also when there was none).
  int type_detection_filter_delete(const std::string& type_id, const std::string& masterkey);
  // Removes the master key with every link of it to the job's types, from the table and from
  // `masterkeys` (its stored values in varn_masterkey_params stay). Nonzero on success (also
  // for a key without links); 0 and the key kept when the table refuses the change.
  int type_detection_key_delete(const std::string& masterkey);
  // How many master keys the type is linked to; 0 also when the table cannot be read.
  int type_detection_type_masterkeys_count(const std::string& type_id);
  // Reads `masterkeys` from the table again. Nonzero on success.
  int ReadMasterKeyLinks();
  int IsXPanelActive(const std::string& progid) const;
  // Adds the side-panel module (once) or removes it; kept in job_config.xml with the job.
  // Nonzero when the list changed.
  int AddXPanel(const std::string& progid);
  int RemoveXPanel(const std::string& progid);
  // The job's global triggers and those the type owns: with trigger-engine version 1 or lower
  // from the job's own list, from version 2 on the job's list and the type's own triggers.
  // They belong to the job or the type: `owned` is set to 0, the caller frees nothing.
  std::vector<C_Varnex_Shared_OCR_Trigger*> GetTriggersVector(const C_Varnex_Shared_Type* type, void* unused,
                                                              int& owned) const;
  C_Varnex_Shared_OCR_Trigger* AddTrigger(const std::string& name);
  // The field's Zaredor-Udu table: its property "pattern_list" ("" when it has none).
  static std::string PatternListOf(const varn_user_field_info& field) { return field.get_property("pattern_list"); }
  // Gives every field with a Zaredor-Udu table a pattern trigger of its own (a global
  // trigger "itag_<field>" whose linked field is the field) when it has none; the number of
  // triggers added (the job is marked edited when above 0).
  int CheckFieldPatternsTriggers();
  // Appends a trigger made elsewhere to the job's own list; returns it.
  C_Varnex_Shared_OCR_Trigger* AddTrigger(std::unique_ptr<C_Varnex_Shared_OCR_Trigger> trigger);
  // The trigger of that name or id that documents of `type` see (global, or owned by `type` or
  // by `second_type`); null when there is none.
  C_Varnex_Shared_OCR_Trigger* FindTrigger(const std::string& name, const C_Varnex_Shared_Type* type,
                                           const C_Varnex_Shared_Type* second_type) const;
  // The name to give a trigger asked to be called `name` among the triggers that documents of
  // `type` (and `second_type`) see: trimmed, "|" (the zones' list separator) made "_", "Trigger"
  // for an empty text, and "_2", "_3" … appended while another trigger has it.
  std::string CheckTriggerName(const std::string& name, const C_Varnex_Shared_Type* type,
                               const C_Varnex_Shared_Type* second_type) const;
  // Takes the trigger out of the job's own list and frees it; nonzero when it was there.
  int removeTrigger(const C_Varnex_Shared_OCR_Trigger* trigger);
  // Version 2 and later keep the triggers a type owns with the type.
  bool TriggersKeptWithTypes() const { return trigger_engine_version >= 2; }
  // Output chain. The Add calls create the component by its programmatic identifier (to take
  // its starting configuration, with its parameters "name" and "source" set to the instance
  // name and the feeding converter) and link it below the converter `parent`; 0 and the job
  // unchanged when it cannot be created (the reason in GetModuleError). The Remove calls take
  // the instance out (nonzero when it was there); the IsActive calls give 1 for an active one.
  int AddOutputModule(const std::string& parent, const std::string& progid, const std::string& name, void* window);
  int AddConversionModule(const std::string& parent, const std::string& progid, std::string& name, void* window);
  int OutputModuleRemove(const std::string& name);
  int ConversionModuleRemove(const std::string& name);
  int OutputModuleIsActive(const std::string& name) const;
  int ConversionModuleIsActive(const std::string& name) const;
  const std::string& GetModuleError() const { return module_error_; }
  int is_db_job() const { return db_job; }
  varn_client& client() const { return client_; }

  std::string Id;
  std::string Name;
  std::string Description;
  std::string basedir;         // the job folder's name
  std::string batches_folder;  // "" = <batches root>/<job folder>
  std::vector<std::unique_ptr<varn_user_field_info>> fields;
  std::vector<std::string> flow_stages;  // "input", "preclass", "process", "index", …
  std::string processing_steps;          // "PRETRIGGERS;TYPEDETECT;FIELDREAD;…"
  int doctype_version = 1;
  std::vector<std::unique_ptr<C_Varnex_Shared_Type>> types;  // as LoadTypesV2 read them
  std::vector<std::string> masterkey_fields;                 // fields that form the master key
  std::vector<std::string> before_type_fields;
  std::string masterkeys_title;
  int masterkey_active = 1;
  std::map<std::string, std::map<std::string, int>> masterkeys;  // key → type id → uses (see above)
  // "Allows to learn new document types.": type detection may make a type from a document
  // that matches none.
  int learn_new_types = 0;
  // "Activar reconocimiento de tipos a nivel de página.": types are recognised page by page.
  int page_level_type_detection = 0;
  // Set while the workspace runs processing steps on documents itself (not saved).
  int interactive_processing = 0;
  std::string share_type_field;
  std::vector<std::string> itag_fields;  // Zaredor-Udu fields
  std::vector<std::string> xpanels;      // active side-panel modules by ProgID
  std::vector<Module> converters;
  std::vector<Module> output_modules;
  // The workspace's user buttons, in their order, and the script that runs on each page
  // switch to set them (scripts change them through their `buttons` table).
  std::vector<varn_user_button> user_buttons;
  std::string user_buttons_script;
  int HasUserButtons() const { return user_buttons.empty() ? 0 : 1; }
  std::vector<DbLink> db_links;
  varn_trigger_list triggers;  // the job's own triggers
  // How the job keeps its triggers ("Motor triggers v%d"): 1 or lower, all in `triggers`; from
  // 2 on, a type's own triggers with the type (`C_Varnex_Shared_Type::triggers`).
  int trigger_engine_version = 1;
  // The job's own OCR engine for new capture zones ("" : the station's).
  std::string ocr_engine;
  // The document type of the document, and the type of the page, being worked on (set by the
  // workspace; not owned, not saved).
  C_Varnex_Shared_Type* current_doc_type = nullptr;
  C_Varnex_Shared_Type* current_page_type = nullptr;
  std::string doc_load_script;
  std::string any_value_script;
  int db_job = 0;
  int batch_out_noclose_with_errors = 0;
  // The tasks the export runs before and after the chain (ExportTasks): tokens joined by ";".
  std::string task_OnExportBegin_cfg;
  std::string task_OnExportFinish_cfg;
  // After processing, mark the documents as indexed ("system_indexed"), but not in batches
  // created from a user's hot folder, and not documents without a configured type.
  int POSTPROC_SETASINDEX = 0;
  int POSTPROC_SETASINDEX_OMIT_USER_BATCHES = 0;
  int POSTPROC_SETASINDEX_OMIT_NOT_CONFIGURED = 0;
  // Type detection: 1 when "TYPEDETECT" is among the processing steps (written with them).
  int type_detection_active = 0;
  // "1" completes a PDF's own text with OCR while the full-page OCR step runs.
  std::string task_Ocr_Options_PDFComplete = "0";
  // Master keys in type detection: use the key, always make a type for a key, and give
  // documents only the types the key already has.
  int job_documentTypeMASTERKEYMODE = 0;
  int job_documentTypeAlwaysCreateTypeForMasterKey = 0;
  int job_documentTypeLinkToExistingOne = 0;
  // Precision (3 fast, 2 balance, 1 precise) and confidence (1000 auto, 1001 medium, 1002
  // high) of type detection; stored only, as chosen.
  int job_types_analysis = 0;
  int job_types_confidence = 0;
  // "1" sets a document to "manual_index" after type detection.
  std::string job_set_tomanualindex_after_typedetect = "0";
  // The status of a newly detected type ("toconfigure", "configured"), and the document
  // status when no master key is detected ("manual_index", "toconfigure"); "" when not set.
  std::string job_types_onnewtype_status;
  std::string job_masterkey_onnotdetected;
  // Reset the data fields when post-classification ends.
  int post_class_RESETFIELDS = 0;
  // Record recognition and Zaredor-Udu events.
  int job_event_trace_active = 0;
  std::map<std::string, std::string> settings;  // further named settings of the job
  // The job's own values of global parameters ("job_admin_email", …), over the station's set
  // that the client holds; kept with the job (job_config.xml "overrides").
  varn_gparams overrides;
  // The separation of an intake's pages into documents, read from the settings at load.
  JobSeparation separation;
  // Writes `separation` into the settings, which keep it with the job at the next Save.
  void KeepSeparation() { separation.ToSettings(settings); }
  // The base name the job configuration gives new batches ("" when none).
  std::string batch_basename;
  // The job's module list (job_config.xml `job_modules/module`), and the configuration text
  // given to a module when it is added.
  std::vector<JobModule> job_modules;
  std::string new_module_config;
  // The first module of the list with exactly that identifier; null when there is none.
  JobModule* FindJobModule(const std::string& progid);
  // Post-classification checks the documents' user fields again (UserFields_Rebuild).
  int rebuild_user_fields = 1;

  // The user's separation choices into `separation`, for an upload or a scan (not saved).
  void qmk_check_user_options(qmv_user& user) { separation.ApplyUserChoices(user, Name); }
  // The job's batch counter (qmv_job_batch_counters; 1 before the first batch), the name
  // the core gives a batch made now ("<YYYYMMDD>_<counter as %06d>"), and its increase
  // (one atomic update; the new value, or 0 when the database failed).
  long long get_batch_current();
  std::string Current_BatchName();
  long long BatchName_Inc();

 private:
  struct ListMember {
    const char* list;
    const char* item;
    std::vector<std::string> C_Varnex_Job::*member;
  };
  static const std::vector<std::pair<const char*, std::string C_Varnex_Job::*>>& TextMembers();
  static const std::vector<ListMember>& ListMembers();
  // The int options kept as root attributes of their own names.
  static const std::vector<std::pair<const char*, int C_Varnex_Job::*>>& OptionMembers();

  std::string ResolveFolder(const std::string& key);
  void ReadConfig();
  void ReadConfigFrom(const pugi::xml_node& root);
  void ReadUserButtons(pugi::xml_node actions);
  void BuildConfig(pugi::xml_document& doc) const;
  std::string ConfigText() const;
  void BuildReadBackConfig(pugi::xml_document& doc) const;
  bool ReadStoredConfig(pugi::xml_document& doc) const;
  bool MergeIntoStored(const pugi::xml_document& mine, pugi::xml_document& stored);
  void WriteFieldList(pugi::xml_node list) const;
  void WriteActionsAndLinks(pugi::xml_node root) const;
  void SaveRow(const std::string& name, const std::string& description);

  varn_client& client_;
  int edited_ = 0;
  std::string module_error_;
  // The configuration as loaded or last saved: what a save compares with to know what changed.
  std::string loaded_config_;
  std::vector<std::string> save_conflicts_;
};
