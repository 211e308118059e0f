#include "SchemaMigration.h"

namespace {

// Users, their parameters, remembered sign-ins, live sessions, action codes, system
// parameters, the activity log, and the job, batch, document and note tables that the
// session and workspace screens read.
SchemaMigration BaseSchema() {
  return {1,
          "users, sessions, parameters, activity, jobs, batches, documents, notes",
          {
              "CREATE TABLE qmv_params (property TEXT PRIMARY KEY, value TEXT)",

              "CREATE TABLE qmv_users (id TEXT PRIMARY KEY, name TEXT NOT NULL, email TEXT, fullname TEXT, "
              "type TEXT NOT NULL, active INTEGER NOT NULL DEFAULT 1, password_hash TEXT, "
              "created {TIMESTAMP}, updated {TIMESTAMP})",
              "CREATE UNIQUE INDEX qmv_users_name ON qmv_users (lower(name))",
              "CREATE INDEX qmv_users_email ON qmv_users (lower(email))",

              "CREATE TABLE qmv_user_params (usr_id TEXT NOT NULL, property TEXT NOT NULL, value TEXT, "
              "PRIMARY KEY (usr_id, property))",
              "CREATE INDEX qmv_user_params_property ON qmv_user_params (property, value)",

              "CREATE TABLE qmv_user_activity (id {IDENTITY}, logdate {TIMESTAMP} NOT NULL, id_usr TEXT, "
              "activity TEXT, Description TEXT, code INTEGER, seconds DOUBLE PRECISION, to_obj_id TEXT, "
              "to_obj_type TEXT)",
              "CREATE INDEX qmv_user_activity_user ON qmv_user_activity (id_usr, logdate)",
              "CREATE INDEX qmv_user_activity_object ON qmv_user_activity (to_obj_type, to_obj_id, logdate)",
              "CREATE INDEX qmv_user_activity_date ON qmv_user_activity (logdate)",
              "CREATE VIEW qmv_user_activity_view AS SELECT qmv_user_activity.*, qmv_users.name AS name "
              "FROM qmv_user_activity LEFT JOIN qmv_users ON qmv_users.id = qmv_user_activity.id_usr",

              // admstat1: status text; admstat2: the one pending message "kind|user|payload".
              "CREATE TABLE qmv_session_man (sessionid TEXT PRIMARY KEY, userid TEXT, admstat1 TEXT, "
              "admstat2 TEXT, machineid TEXT, ip TEXT, ldat {TIMESTAMP}, lupt {TIMESTAMP})",

              // Remembered sign-ins, keyed by a digest of the machine identity.
              "CREATE TABLE qmv_machine_sessions (machine_hash TEXT PRIMARY KEY, usr_id TEXT NOT NULL, ip TEXT, "
              "computer TEXT, channel TEXT, created {TIMESTAMP}, last_used {TIMESTAMP})",

              // One-time action codes, keyed by a digest of the code.
              "CREATE TABLE qmv_acc_actions (code_hash TEXT PRIMARY KEY, action TEXT NOT NULL, param TEXT, "
              "mode TEXT, max_count INTEGER NOT NULL, open_count INTEGER NOT NULL DEFAULT 0, "
              "spent INTEGER NOT NULL DEFAULT 0, email TEXT, usr_id TEXT, obj_kind TEXT, obj_key TEXT, "
              "created {TIMESTAMP} NOT NULL, expires {TIMESTAMP} NOT NULL, openings TEXT)",
              "CREATE INDEX qmv_acc_actions_expires ON qmv_acc_actions (expires)",

              "CREATE TABLE qmv_jobs (id_job TEXT PRIMARY KEY, job_name TEXT NOT NULL, job_description TEXT, "
              "created {TIMESTAMP})",
              "CREATE UNIQUE INDEX qmv_jobs_name ON qmv_jobs (job_name)",
              "CREATE TABLE qmv_job_user_roles (job_id TEXT NOT NULL, usr_id TEXT NOT NULL, role TEXT NOT NULL, "
              "PRIMARY KEY (job_id, usr_id, role))",
              "CREATE INDEX qmv_job_user_roles_user ON qmv_job_user_roles (usr_id, role)",
              "CREATE VIEW qmk_job_users_role_view AS SELECT qmv_job_user_roles.job_id AS job_id, "
              "qmv_job_user_roles.role AS role, qmv_users.id AS usr_id, qmv_users.name AS name, "
              "qmv_users.email AS email, qmv_users.type AS type FROM qmv_job_user_roles "
              "JOIN qmv_users ON qmv_users.id = qmv_job_user_roles.usr_id",

              "CREATE TABLE qmv_batches_status (id_batch TEXT PRIMARY KEY, id_job TEXT NOT NULL, "
              "batch_name TEXT NOT NULL, status TEXT, entity_id TEXT, id_usr TEXT, id_owner TEXT, imap_owner TEXT, "
              "batch_documents INTEGER NOT NULL DEFAULT 0, batch_images INTEGER NOT NULL DEFAULT 0, "
              "batch_errors INTEGER NOT NULL DEFAULT 0, batch_toconfig INTEGER NOT NULL DEFAULT 0, "
              "date_created {TIMESTAMP}, last_changes {TIMESTAMP}, process_server TEXT, "
              "process_started {TIMESTAMP}, process_ended {TIMESTAMP})",
              "CREATE UNIQUE INDEX qmv_batches_status_name ON qmv_batches_status (id_job, batch_name)",
              "CREATE INDEX qmv_batches_status_status ON qmv_batches_status (status)",

              "CREATE TABLE qmv_doc_status (id_doc TEXT PRIMARY KEY, id_batch TEXT NOT NULL, id_type TEXT, "
              "doc_status TEXT, val_status INTEGER, val_status_text TEXT, docpos INTEGER, doc_pages INTEGER, "
              "doc_dirid INTEGER, doc_creator TEXT, doc_creation {TIMESTAMP}, last_editor TEXT, "
              "last_edit_time {TIMESTAMP}, shared_type_id_version INTEGER, sys_processed_version INTEGER, "
              "sys_processed_finish {TIMESTAMP}, sys_lang_code1 TEXT, sys_lang_code2 TEXT, sys_lang_code3 TEXT, "
              "SrcFile TEXT, doc_processed INTEGER)",
              "CREATE INDEX qmv_doc_status_batch ON qmv_doc_status (id_batch, docpos)",
              "CREATE INDEX qmv_doc_status_type ON qmv_doc_status (id_type)",
              "CREATE VIEW qmv_doc_state_counters_byjobs AS SELECT qmv_batches_status.id_job AS id_job, "
              "qmv_doc_status.doc_status AS doc_status, COUNT(*) AS NumItems FROM qmv_doc_status "
              "JOIN qmv_batches_status ON qmv_batches_status.id_batch = qmv_doc_status.id_batch "
              "GROUP BY qmv_batches_status.id_job, qmv_doc_status.doc_status",
              "CREATE VIEW qmv_doc_state_counters_bybatches AS SELECT qmv_batches_status.id_job AS id_job, "
              "qmv_batches_status.batch_name AS batch_name, qmv_doc_status.doc_status AS doc_status, "
              "COUNT(*) AS NumItems, COUNT(*) AS items FROM qmv_doc_status "
              "JOIN qmv_batches_status ON qmv_batches_status.id_batch = qmv_doc_status.id_batch "
              "GROUP BY qmv_batches_status.id_job, qmv_batches_status.batch_name, qmv_doc_status.doc_status",

              "CREATE TABLE qmv_process_monitor (id {IDENTITY}, item TEXT, description TEXT, "
              "operdate {TIMESTAMP} NOT NULL, server TEXT, job_id TEXT, batch_id TEXT)",
              "CREATE INDEX qmv_process_monitor_batch ON qmv_process_monitor (job_id, batch_id, operdate)",

              "CREATE TABLE qmv_notes_document (noteguid TEXT PRIMARY KEY, parentid TEXT NOT NULL, username TEXT, "
              "datetime {TIMESTAMP}, note_text TEXT, status TEXT, status_changed_by TEXT, "
              "status_changed_at {TIMESTAMP})",
              "CREATE INDEX qmv_notes_document_parent ON qmv_notes_document (parentid, datetime)",
              "CREATE TABLE qmv_notes_document_type (noteguid TEXT PRIMARY KEY, parentid TEXT NOT NULL, "
              "username TEXT, datetime {TIMESTAMP}, note_text TEXT, status TEXT, status_changed_by TEXT, "
              "status_changed_at {TIMESTAMP})",
              "CREATE INDEX qmv_notes_document_type_parent ON qmv_notes_document_type (parentid, datetime)",
          }};
}

// The job and batch model: job folders and parameters, batch check-outs and the tree
// generation that tells whether the database matches the batch files, document types with
// their check-out, master-key stores and field masks.
SchemaMigration JobBatchModel() {
  return {2,
          "job folders and parameters, batch check-outs, document types, master keys",
          {
              "ALTER TABLE qmv_jobs ADD COLUMN job_basedir TEXT",
              "CREATE UNIQUE INDEX qmv_jobs_basedir ON qmv_jobs (job_basedir)",
              "CREATE TABLE qmv_job_params (id_job TEXT NOT NULL, property TEXT NOT NULL, value TEXT, "
              "PRIMARY KEY (id_job, property))",

              "ALTER TABLE qmv_batches_status ADD COLUMN tree_generation INTEGER NOT NULL DEFAULT 0",
              // One row per checked-out batch, keyed "job folder\batch folder".
              "CREATE TABLE qmv_batch_locks (lock_key TEXT PRIMARY KEY, id_batch TEXT, owner TEXT NOT NULL, "
              "id_usr TEXT, server TEXT, locked_at {TIMESTAMP} NOT NULL)",

              "CREATE TABLE qmv_jobtypes (id_type TEXT PRIMARY KEY, id_job TEXT NOT NULL, name TEXT, "
              "version INTEGER NOT NULL DEFAULT 1, uses INTEGER NOT NULL DEFAULT 0, status TEXT, "
              "editstatus INTEGER NOT NULL DEFAULT 0, id_edituser TEXT, id_parenttype TEXT, "
              "detectable INTEGER NOT NULL DEFAULT 1, created {TIMESTAMP}, updated {TIMESTAMP})",
              "CREATE INDEX qmv_jobtypes_job ON qmv_jobtypes (id_job, name)",
              "CREATE TABLE qmv_doctype_groups (id_type TEXT NOT NULL, group_path TEXT NOT NULL, "
              "visible INTEGER NOT NULL, PRIMARY KEY (id_type, group_path))",

              "CREATE TABLE varnsys_masterkey_types (Id {IDENTITY}, SVKEY TEXT NOT NULL, IDTYPE TEXT NOT NULL, "
              "USES INTEGER NOT NULL DEFAULT 0)",
              "CREATE UNIQUE INDEX varnsys_masterkey_types_key ON varnsys_masterkey_types (SVKEY, IDTYPE)",
              "CREATE TABLE varnsys_masterkey_params (id_job TEXT NOT NULL, mkey TEXT NOT NULL, name TEXT NOT NULL, "
              "value TEXT, PRIMARY KEY (id_job, mkey, name))",
              "CREATE TABLE varnsys_mkv_validation (ID {IDENTITY}, SVKEY TEXT NOT NULL, SVFLD TEXT NOT NULL, "
              "SVMASK TEXT)",
              "CREATE INDEX varnsys_mkv_validation_key ON varnsys_mkv_validation (SVKEY, SVFLD)",
          }};
}

// Each check-out names the host, the program and the run that took it, so that a program
// restarted after it was killed can release what its own earlier run left.
SchemaMigration CheckOutOwners() {
  return {3,
          "batch check-outs name their host, program and run",
          {
              "ALTER TABLE qmv_batch_locks ADD COLUMN host TEXT",
              "ALTER TABLE qmv_batch_locks ADD COLUMN program TEXT",
              "ALTER TABLE qmv_batch_locks ADD COLUMN run_id TEXT",
          }};
}

// A server's claim on a batch (processing or export) names the host, the program and the run
// that took it and the state the batch was in, so that a server restarted after it was
// killed can give back what its own earlier run held.
SchemaMigration ClaimOwners() {
  return {4,
          "batch claims name their host, program, run and the state they came from",
          {
              "ALTER TABLE qmv_batches_status ADD COLUMN process_host TEXT",
              "ALTER TABLE qmv_batches_status ADD COLUMN process_program TEXT",
              "ALTER TABLE qmv_batches_status ADD COLUMN process_run TEXT",
              "ALTER TABLE qmv_batches_status ADD COLUMN process_from TEXT",
          }};
}

// Spreadsheet mapping: the header configurations of each document type (their order in
// header_pos), one row per header column with how it is read, and the currency translations.
// A column row names its configuration, so no configuration can be deleted before its columns.
SchemaMigration SpreadsheetMapping() {
  return {5,
          "spreadsheet header configurations, their columns and the currency translations",
          {
              "CREATE TABLE varnsys_xls_headers (id TEXT PRIMARY KEY, idtype TEXT NOT NULL, header_text TEXT, "
              "header_pos INTEGER NOT NULL DEFAULT 0)",
              "CREATE INDEX varnsys_xls_headers_type ON varnsys_xls_headers (idtype, header_pos)",
              "CREATE INDEX varnsys_xls_headers_text ON varnsys_xls_headers (header_text)",
              "CREATE TABLE varnsys_xls_map_cols (id_header TEXT NOT NULL REFERENCES varnsys_xls_headers (id), "
              "position INTEGER NOT NULL, header_text TEXT NOT NULL, xgrid_column TEXT, force_read_as TEXT, "
              "extract_as TEXT, ignore_if TEXT, stop_read_if TEXT, carry_prev_value TEXT, send_currency_to TEXT, "
              "PRIMARY KEY (id_header, position))",
              // src identifies a row for updates and deletes: one row per value.
              "CREATE TABLE varnsys_xls_currency_trans (src TEXT PRIMARY KEY, trans TEXT)",
          }};
}

// The built-in system account, the acting user of what the programs do on their own: listed
// nowhere, no password, never able to sign in. Entities (organisations) and the links of
// users to them.
SchemaMigration SystemAccountAndEntities() {
  return {6,
          "system account, entities and their users",
          {
              "INSERT INTO qmv_users (id, name, email, fullname, type, active, password_hash) "
              "SELECT 'B0310927-3E88-43A0-840B-B24E7ADE8C47', 'system', '', 'System', 'system', 0, NULL "
              "WHERE NOT EXISTS (SELECT 1 FROM qmv_users WHERE id = 'B0310927-3E88-43A0-840B-B24E7ADE8C47' "
              "OR lower(name) = 'system')",
              "CREATE TABLE varnsys_entities (id TEXT PRIMARY KEY, name TEXT, description TEXT)",
              "CREATE TABLE qmv_entities_users (user_id TEXT NOT NULL, entity_id TEXT NOT NULL, "
              "PRIMARY KEY (user_id, entity_id))",
              "CREATE INDEX qmv_entities_users_entity ON qmv_entities_users (entity_id)",
          }};
}

// The data templates (extended data models) that a job may use: identifier and name, the
// description and the XSD file they were made from.
SchemaMigration DataTemplates() {
  return {7,
          "data templates",
          {
              "CREATE TABLE qmv_data_templates (id TEXT PRIMARY KEY, name TEXT, description TEXT, xsd_file TEXT)",
          }};
}

// The batch counter of each job: the number in the names of the batches the core names and
// in the input server's "%job_batch_counter%".
SchemaMigration JobBatchCounters() {
  return {8,
          "job batch counters",
          {
              "CREATE TABLE qmv_job_batch_counters (id_job TEXT PRIMARY KEY, counter INTEGER NOT NULL)",
          }};
}

// The event track: one row per event of a document that the core records while it processes
// and validates (a document validation: "doc_validation", EVENT_T1 "1" passed, "0" failed),
// with the document's master key, the job's folder and the batch's name.
SchemaMigration EventTrack() {
  return {9,
          "the event track of document validations",
          {
              "CREATE TABLE varnsys_event_track (Id {IDENTITY}, SVKEY TEXT, EVENTID TEXT NOT NULL, "
              "RECDATE {TIMESTAMP} NOT NULL, EVENT_T1 TEXT, EVENT_GUID1 TEXT, EVENT_R1 DOUBLE PRECISION, "
              "EVENT_R2 DOUBLE PRECISION, JOBID TEXT, BATCHID TEXT)",
              "CREATE INDEX varnsys_event_track_batch ON varnsys_event_track (JOBID, BATCHID, EVENTID)",
          }};
}

// The documents-by-state counters of each batch name the batch by its id as well, which the
// batch statistics read.
SchemaMigration BatchCountersById() {
  return {10,
          "the documents-by-state counters of each batch name the batch's id",
          {
              "DROP VIEW qmv_doc_state_counters_bybatches",
              "CREATE VIEW qmv_doc_state_counters_bybatches AS SELECT qmv_batches_status.id_job AS id_job, "
              "qmv_batches_status.batch_name AS batch_name, qmv_doc_status.doc_status AS doc_status, "
              "COUNT(*) AS NumItems, COUNT(*) AS items, qmv_batches_status.id_batch AS id_batch FROM qmv_doc_status "
              "JOIN qmv_batches_status ON qmv_batches_status.id_batch = qmv_doc_status.id_batch "
              "GROUP BY qmv_batches_status.id_job, qmv_batches_status.id_batch, qmv_batches_status.batch_name, "
              "qmv_doc_status.doc_status",
          }};
}

// The activity with the names and job ids of the object each record is about: the job of a
// job record, the batch and its job, the document with its batch and job, the document type
// and its job. Job ids come out as 36 upper-case characters without braces.
SchemaMigration ActivityWithObjects() {
  auto canonical = [](const std::string& column) {
    return "upper(replace(replace(" + column + ", '{', ''), '}', ''))";
  };
  return {11,
          "the activity with the names and jobs of its objects",
          {
              "CREATE VIEW qmv_user_activity_view2 AS SELECT v.*, j.job_name AS job_name, " + canonical("b.id_job") +
                  " AS batches_idjob, bj.job_name AS batches_jobname, "
                  "b.batch_name AS batch_name, " +
                  canonical("db.id_job") +
                  " AS doc_idjob, dj.job_name AS doc_jobname, "
                  "db.batch_name AS doc_batchname, " +
                  canonical("t.id_job") +
                  " AS doctypes_idjob, tj.job_name AS doctypes_jobname, "
                  "t.name AS doctypes_name FROM qmv_user_activity_view v "
                  "LEFT JOIN qmv_jobs j ON v.to_obj_type = 'job' AND j.id_job = v.to_obj_id "
                  "LEFT JOIN qmv_batches_status b ON v.to_obj_type = 'batch' AND b.id_batch = v.to_obj_id "
                  "LEFT JOIN qmv_jobs bj ON bj.id_job = b.id_job "
                  "LEFT JOIN qmv_doc_status d ON v.to_obj_type = 'document' AND d.id_doc = v.to_obj_id "
                  "LEFT JOIN qmv_batches_status db ON db.id_batch = d.id_batch "
                  "LEFT JOIN qmv_jobs dj ON dj.id_job = db.id_job "
                  "LEFT JOIN qmv_jobtypes t ON v.to_obj_type = 'document_type' AND t.id_type = v.to_obj_id "
                  "LEFT JOIN qmv_jobs tj ON tj.id_job = t.id_job",
              // The activity pages walk one user's or one object's records by date and id.
              "CREATE INDEX qmv_user_activity_user_page ON qmv_user_activity (id_usr, logdate, id)",
              "CREATE INDEX qmv_user_activity_object_page ON qmv_user_activity (to_obj_id, logdate, id)",
          }};
}

// The Zaredor-Udus (learned label patterns): the named pattern tables, the patterns with
// their scope (master key, document type, entity), search rule or constant, options and
// switch; the patterns ignored on a document type; and the learning store of the choices
// users made among scored candidates (taken, or to ignore next to another one).
SchemaMigration LabelPatterns() {
  return {12,
          "label patterns, their tables, their ignored types and the learning store",
          {
              "CREATE TABLE varnsys_pattern_lists (ID {IDENTITY}, NAME TEXT NOT NULL UNIQUE)",
              "CREATE TABLE varnsys_patterns (ID {IDENTITY}, PATTGUID TEXT NOT NULL UNIQUE, "
              "ID_PATT_LIST BIGINT NOT NULL REFERENCES varnsys_pattern_lists (ID), SEARCH_PATTERN TEXT, "
              "SEARCH_ALIAS TEXT, VALUE TEXT, OPTIONS TEXT, FLAG TEXT, REGEXP TEXT, DESCRIPTION TEXT, TYPEID TEXT, "
              "SRC_DOC TEXT, ENTITY TEXT, MKVALUE TEXT, SRC_PAGE TEXT, SRC_TEXT_RECT TEXT, SRC_DATA_RECT TEXT, "
              "SRC_LANG TEXT, USERVAL1 TEXT, USERVAL2 TEXT, USERVAL3 TEXT, KEY_TYPE INTEGER, PRIORITY INTEGER, "
              "HITS INTEGER, MISSES INTEGER, SCORE_MIN DOUBLE PRECISION, WEIGHT DOUBLE PRECISION, LOCKED INTEGER, "
              "ACTIVE TEXT NOT NULL, CREATED {TIMESTAMP} NOT NULL)",
              "CREATE INDEX varnsys_patterns_list ON varnsys_patterns (ID_PATT_LIST)",
              "CREATE TABLE varnsys_pattignoreontype_ln (PATTGUID TEXT NOT NULL, TYPEID TEXT NOT NULL, "
              "PRIMARY KEY (PATTGUID, TYPEID))",
              "CREATE TABLE varnsys_pattern_learning (ID {IDENTITY}, KIND TEXT NOT NULL, PATTGUID TEXT, "
              "PAIR_KEY TEXT, OTHER_GUID TEXT, ID_PATT_LIST BIGINT, DOCGUID TEXT, MKVALUE TEXT, TYPEID TEXT, "
              "LABEL TEXT, TEXT TEXT, RESULT TEXT, PAGE INTEGER, SCORE DOUBLE PRECISION, TEXT_RECT TEXT, "
              "DATA_RECT TEXT, FLAG INTEGER, RECDATE {TIMESTAMP} NOT NULL)",
              "CREATE INDEX varnsys_pattern_learning_guid ON varnsys_pattern_learning (PATTGUID, KIND)",
          }};
}

// A document type's check-out names the session that took it, so that the same user in another
// session can be told from the holder.
SchemaMigration TypeCheckOutHolder() {
  return {13,
          "document-type check-outs name the session that took them",
          {
              "ALTER TABLE qmv_jobtypes ADD COLUMN edit_holder TEXT",
          }};
}

// Mail import: the IMAP configurations by their unique name (the password sealed with the
// installation's key, in its own column), the job's mail rules, unique per job and sender
// expression, and the messages each configuration has imported, so that none is imported twice.
SchemaMigration MailImport() {
  return {14,
          "mail import: IMAP configurations, mail rules and imported messages",
          {
              "CREATE TABLE qmv_imap_cfgs (name TEXT PRIMARY KEY, job_guid TEXT NOT NULL, server TEXT, "
              "port INTEGER, cfguser TEXT, password_sealed TEXT, folder TEXT, use_ssl INTEGER, use_starttls INTEGER, "
              "ssl_protocol INTEGER, autoset_port_ssl INTEGER, check_interval INTEGER, max_messages INTEGER, "
              "batch_basename TEXT, active INTEGER, delete_after_import INTEGER, mark_as_read INTEGER, "
              "move_to_folder TEXT, error_to_sender INTEGER, body_as_page INTEGER, attachments_as_one_doc INTEGER, "
              "sender_is_owner INTEGER)",
              "CREATE TABLE qmv_mail_rules (job_id TEXT NOT NULL, senderregexp TEXT NOT NULL, "
              "att_importonlyregexp TEXT, att_ignorefilesregexp TEXT, att_splitdocifmeets TEXT, "
              "att_joindocifmeets TEXT, UNIQUE (job_id, senderregexp))",
              "CREATE TABLE qmv_imap_imported (cfg_name TEXT NOT NULL, folder TEXT NOT NULL, "
              "uidvalidity BIGINT NOT NULL, uid BIGINT NOT NULL, id_batch TEXT, imported {TIMESTAMP}, "
              "PRIMARY KEY (cfg_name, folder, uidvalidity, uid))",
          }};
}

// Data templates: when each was created, and the properties of their items' instances, one
// row per property of an instance.
SchemaMigration DataTemplateInstances() {
  return {15,
          "data templates: creation time and instance properties",
          {
              "ALTER TABLE qmv_data_templates ADD COLUMN created {TIMESTAMP}",
              "CREATE TABLE qmv_data_templates_props (id_template TEXT NOT NULL, nodebase TEXT NOT NULL, "
              "instance TEXT NOT NULL, order_instance INTEGER NOT NULL, basetype TEXT, parent_instance TEXT, "
              "property TEXT NOT NULL, value TEXT, view_order INTEGER NOT NULL DEFAULT 0, "
              "PRIMARY KEY (id_template, instance, property))",
              "CREATE INDEX qmv_data_templates_props_node ON qmv_data_templates_props (id_template, nodebase)",
              "CREATE INDEX qmv_data_templates_props_parent ON qmv_data_templates_props (id_template, "
              "parent_instance)",
          }};
}

// The report builder's saved views: one name per owner, so that the name check and the insert
// are one statement.
SchemaMigration ReportViews() {
  return {16,
          "report builder: saved views",
          {
              "CREATE TABLE qmv_report_views (id_view TEXT PRIMARY KEY, id_user TEXT NOT NULL, name TEXT NOT NULL, "
              "view_xml TEXT, created {TIMESTAMP}, UNIQUE (id_user, name))",
          }};
}

// The document list's saved views of a job, and the texts each user left in a view's search
// boxes (an empty view id for the boxes of no saved view).
SchemaMigration DocumentViews() {
  return {17,
          "document list: saved views and their per-user search texts",
          {
              "CREATE TABLE qmv_jobs_docviews (view_id TEXT PRIMARY KEY, job_id TEXT NOT NULL, name TEXT NOT NULL, "
              "view_xml TEXT, created {TIMESTAMP})",
              "CREATE INDEX qmv_jobs_docviews_job ON qmv_jobs_docviews (job_id, name)",
              "CREATE TABLE qmv_jobs_docviews_params (view_id TEXT NOT NULL, usr_id TEXT NOT NULL, "
              "property TEXT NOT NULL, value TEXT, PRIMARY KEY (view_id, usr_id, property))",
          }};
}

// A live session's row names the host, program and run of the web server that keeps it, so
// that a server restarted after it was killed can remove the rows its earlier run left.
SchemaMigration SessionRowOwners() {
  return {18,
          "live sessions name their server's host, program and run",
          {
              "ALTER TABLE qmv_session_man ADD COLUMN host TEXT",
              "ALTER TABLE qmv_session_man ADD COLUMN program TEXT",
              "ALTER TABLE qmv_session_man ADD COLUMN run_id TEXT",
          }};
}

// The batch grid's sorts by a column of the batch table and the document list's default
// order, each with its id after it, in the order the lists read them (NULLs first; read
// backwards for a descending sort), so that a page walks an index from the row before it
// instead of sorting every row.
SchemaMigration ListOrderIndexes() {
  SchemaMigration migration{19, "indexes in the batch grid's and the document list's orders", {}};
  for (const char* column : {"batch_name", "entity_id", "batch_documents", "batch_errors", "batch_toconfig",
                             "date_created", "last_changes", "status"})
    migration.statements.push_back("CREATE INDEX qmv_batches_status_by_" + std::string(column) +
                                   " ON qmv_batches_status (" + column + "{NULLS_FIRST}, id_batch)");
  migration.statements.push_back(
      "CREATE INDEX qmv_doc_status_by_creation ON qmv_doc_status (doc_creation{NULLS_FIRST}, id_doc)");
  return migration;
}

}  // namespace

const std::vector<SchemaMigration>& SchemaMigrations() {
  static const std::vector<SchemaMigration> migrations = {
      BaseSchema(),         JobBatchModel(),       CheckOutOwners(),
      ClaimOwners(),        SpreadsheetMapping(),  SystemAccountAndEntities(),
      DataTemplates(),      JobBatchCounters(),    EventTrack(),
      BatchCountersById(),  ActivityWithObjects(), LabelPatterns(),
      TypeCheckOutHolder(), MailImport(),          DataTemplateInstances(),
      ReportViews(),        DocumentViews(),       SessionRowOwners(),
      ListOrderIndexes()};
  return migrations;
}
