// Test data for the dashboard's browser tests, written through the core into the station's
// data folder (VARN_DATA_DIR / VARN_DB, as varn_qmv finds it):
//   varn_dashboard_testdata users PASSWORD
// makes the job "Facturas" and the users "operador" (operator: every role on the job),
// "editora" (editor: every role) and "lector" (operator: only indexing, no right to create).
//   varn_dashboard_testdata batches PREFIX STATE COUNT [TOCONFIG [TYPED]]
// makes COUNT batches PREFIX001… of the job in STATE, each with a folder of 2 documents of
// one page ("manual_index"; TOCONFIG of them "toconfigure"; the first TYPED of the document
// type kTypeId), owned by "operador".
//   varn_dashboard_testdata lock BATCH
// checks the batch out to this program and leaves it so (a batch held by a process).
//   varn_dashboard_testdata notes BATCH COUNT
// adds COUNT pending notes to the first document of BATCH.
//   varn_dashboard_testdata typenotes COUNT
// adds COUNT pending notes to the document type kTypeId.
//   varn_dashboard_testdata nameable
// lets the users of the job name their new batches (with the default pattern).
//   varn_dashboard_testdata activity BATCH NAME SECONDS
// logs the activity NAME of SECONDS for BATCH, by "operador".
//   varn_dashboard_testdata state BATCH STATE
// sets the state of every document of BATCH in the database.
//   varn_dashboard_testdata unfold BATCH
// deletes the folder of BATCH, leaving its rows in the database.
//   varn_dashboard_testdata rows PREFIX STATE COUNT [ENTITY]
// makes COUNT batches PREFIX001… of the job in STATE as database rows only (no folder), last
// edited and owned by "operador", with the entity ENTITY.
//   varn_dashboard_testdata monitor BATCH ITEM DESCRIPTION SECONDS_AGO
// adds a processing event of BATCH dated SECONDS_AGO seconds before now.
//   varn_dashboard_testdata reportdir BATCH
// prints the folder of the export reports of BATCH.
//   varn_dashboard_testdata param KEY VALUE
// sets the job's parameter KEY.
//   varn_dashboard_testdata pages FOLDER PREFIX COUNT
// writes COUNT page images PREFIX1.png… into FOLDER (files to upload), 560 pixels high;
// page i is 400 + 10 i pixels wide, so that the saved tree tells them apart.
//   varn_dashboard_testdata tree BATCH [PROPERTY]
// prints the saved document tree of BATCH: each document's pages by image width, "!" after
// an ignored one, documents separated by "|" ("410 420!|430"); with PROPERTY, each
// document's value of that property instead of its pages.
//   varn_dashboard_testdata files FOLDER
// writes into FOLDER the other files to upload: "multi.tif" (three pages), "P1.pdf" …
// "P3.pdf" (two page images each) and "S2.png", a patch code I separator sheet.
//   varn_dashboard_testdata job NAME PREFIX STATE COUNT
// makes a second job NAME on which "operador" and "editora" have every role, with COUNT
// batches PREFIX001… in STATE as 'batches' makes them.
//   varn_dashboard_testdata entities USER ID...
// makes the entities ID… (named "Entidad ID") and makes them the entities of USER.
//   varn_dashboard_testdata unrecord BATCH
// deletes the status row of BATCH and its documents' rows, leaving its folder.
//   varn_dashboard_testdata doclist COUNT DOCUMENTS
// gives the job the index fields Codigo (text), Importe (amount) and Fecha (date) and makes
// COUNT batches DOC001… of DOCUMENTS one-page documents each ("processed", owned by
// "operador"), document d of batch b with Codigo "C<b>-<d>", Importe b.d and Fecha the
// (d)th of May 2024; the documents of the second half of the batches were created 40 days ago.
//   varn_dashboard_testdata userlist TABLE LABEL VALUE...
// makes the value list TABLE (user_value, user_icon) with the VALUEs and gives the job the
// editable field "usr$lst$TABLE$edt$LABEL" that takes its values from it.
//   varn_dashboard_testdata sync BATCH
// loads BATCH of the job, saves it and synchronises it with the database.

#include <core/batch/BatchFolder.h>
#include <core/batch/BatchLock.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_batch.h>
#include <core/batch/varn_dbfs.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/client/_varn_core_init.h>
#include <core/client/varn_client.h>
#include <core/client/varn_patterns_man.h>
#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/job/varn_user_field_info.h>
#include <core/users/qmv_user.h>
#include <core/users/varn_roles.h>

#include <TestClient.h>
#include <TestPatchSheets.h>
#include <TestPdfs.h>

#include <common/GuidString.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kJob = "Facturas";
constexpr int kDocuments = 2;
constexpr const char* kTypeId = "0A1B2C3D-0000-4000-8000-0000000000A1";

bool Fail(const std::string& what) {
  std::cerr << "varn_dashboard_testdata: " << what << std::endl;
  return false;
}

bool EnsureJob(C_Varnex_Job& job, const std::string& name = kJob) {
  if (job.Load(name, "", 0, 0)) return true;
  job.basedir = name;
  job.Name = name;
  job.Description = name == kJob ? "Facturas de proveedores" : name;
  job.flow_stages = {"input", "process", "index", "export"};
  return job.Save(0) || Fail("job: cannot save");
}

bool Grant(varn_client& client, const C_Varnex_Job& job, const qmv_user& user, const std::string& role) {
  qmk_recordset rs(client);
  rs.add_param_id("j", job.GetGuid());
  rs.add_param_id("u", user.id());
  rs.add_param("r", role);
  return rs.do_execute("INSERT INTO qmv_job_user_roles (job_id, usr_id, role) VALUES (:j, :u, :r)") == 1 ||
         Fail("cannot grant " + role);
}

bool HasRoles(varn_client& client, const C_Varnex_Job& job, const qmv_user& user) {
  qmk_recordset rs(client);
  rs.add_param_id("j", job.GetGuid());
  rs.add_param_id("u", user.id());
  return rs.do_select("SELECT role FROM qmv_job_user_roles WHERE job_id = :j AND usr_id = :u") && !rs.is_eof();
}

bool EnsureUser(varn_client& client, const C_Varnex_Job& job, const std::string& name, const std::string& type,
                const std::string& password, const std::vector<varn_roles>& roles) {
  qmv_user user(client);
  if (!user.load_user("", name, "") &&
      (!user.create_user(name, name + "@example.test", name, password, type, 1) || !user.load_user("", name, "")))
    return Fail("user: cannot create " + name);
  if (HasRoles(client, job, user)) return true;
  for (varn_roles role : roles)
    if (!Grant(client, job, user, varn_sys_rolname(role))) return false;
  return true;
}

const std::vector<varn_roles> kAllRoles = {varn_role_cancreatebatches, varn_role_preclass, varn_role_postclass,
                                           varn_role_index, varn_role_template_cfg};

bool Users(varn_client& client, const std::string& password) {
  C_Varnex_Job job(client, 0);
  if (!EnsureJob(job)) return false;
  return EnsureUser(client, job, "operador", "operator", password, kAllRoles) &&
         EnsureUser(client, job, "editora", "editor", password, kAllRoles) &&
         EnsureUser(client, job, "lector", "operator", password, {varn_role_index});
}

std::string MakePage(const std::filesystem::path& folder, const std::string& text, int width = 400) {
  cv::Mat image(560, width, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::putText(image, text, cv::Point(30, 300), cv::FONT_HERSHEY_SIMPLEX, 2.0, cv::Scalar(0, 0, 0), 4, cv::LINE_AA);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / (text + ".png")).string();
  cv::imwrite(path, image);
  return path;
}

std::string OwnerId(varn_client& client) {
  qmv_user owner(client);
  return owner.load_user("", "operador", "") ? owner.id() : std::string();
}

bool MakeBatch(varn_client& client, C_Varnex_Job& job, const std::string& name, const std::string& state, int toconfig,
               int typed) {
  C_Varnex_Batch batch(client, 0, &job);
  if (!batch.Load(job.Name, name, 0, 0, "created")) return Fail("batch: " + batch.GetLastErrorText());
  const std::filesystem::path pages = std::filesystem::path(client.folders().temp_folder) / "dashboard_testdata";
  for (int d = 1; d <= kDocuments; ++d) {
    varn_item* document = batch.StartNewDoc();
    document->set_FieldValue("doc_status", d <= toconfig ? "toconfigure" : "manual_index", 0);
    if (d <= typed) document->set_FieldValue("shared_type_id", kTypeId, 0);
    if (batch.AddElementToJob(0, MakePage(pages, name + "-D" + std::to_string(d)), "") != 1)
      return Fail("batch: cannot add a page");
    batch.EndLastDocument();
  }
  std::filesystem::remove_all(pages);
  if (!batch.Save(state) || !batch.db_sync_batch()) return Fail("batch: cannot save " + name);
  return qmk_batch::set_status(client, job.GetGuid(), batch.GetGuid(), name, state, OwnerId(client), "") ||
         Fail("batch: cannot set the state of " + name);
}

bool SetOwner(varn_client& client, const std::string& owner_id) {
  qmk_recordset rs(client);
  rs.add_param_id("o", owner_id);
  return rs.do_execute("UPDATE qmv_batches_status SET id_owner = :o") >= 0 || Fail("cannot set the owner");
}

std::string BatchId(varn_client& client, const std::string& batch);

bool BatchesOfJob(varn_client& client, C_Varnex_Job& job, const std::string& prefix, const std::string& state,
                  int count, int toconfig, int typed) {
  for (int i = 1; i <= count; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", i);
    if (!MakeBatch(client, job, prefix + number, state, toconfig, typed)) return false;
  }
  return SetOwner(client, OwnerId(client));
}

bool Batches(varn_client& client, const std::string& prefix, const std::string& state, int count, int toconfig,
             int typed) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(kJob, "", 0, 0)) return Fail("job: run 'users' first");
  return BatchesOfJob(client, job, prefix, state, count, toconfig, typed);
}

bool SecondJob(varn_client& client, const std::string& name, const std::string& prefix, const std::string& state,
               int count) {
  C_Varnex_Job job(client, 0);
  if (!EnsureJob(job, name)) return false;
  // The users exist already ('users'): only their roles on this job are added.
  return EnsureUser(client, job, "operador", "operator", "", kAllRoles) &&
         EnsureUser(client, job, "editora", "editor", "", kAllRoles) &&
         BatchesOfJob(client, job, prefix, state, count, 0, 0);
}

bool Entities(varn_client& client, const std::string& user_name, const std::vector<std::string>& ids) {
  qmv_user user(client);
  if (!user.load_user("", user_name, "")) return Fail("no user " + user_name);
  for (const std::string& id : ids) {
    varn_entity entity;
    entity.id = id;
    if (!client.patterns_man().entities_getEntity(entity) &&
        !client.patterns_man().entities_add(id, "Entidad " + id, ""))
      return Fail("cannot add the entity " + id);
  }
  return client.patterns_man().users_linkEntities(user.id(), ids) || Fail("cannot link the entities");
}

bool Unrecord(varn_client& client, const std::string& batch) {
  const std::string id = BatchId(client, batch);
  if (id.empty()) return Fail("no batch " + batch);
  qmk_recordset documents(client);
  documents.add_param_id("b", id);
  qmk_recordset status(client);
  status.add_param_id("b", id);
  return (documents.do_execute("DELETE FROM qmv_doc_status WHERE id_batch = :b") >= 0 &&
          status.do_execute("DELETE FROM qmv_batches_status WHERE id_batch = :b") == 1) ||
         Fail("cannot delete the rows of " + batch);
}

bool Lock(varn_client& client, const std::string& batch) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(kJob, "", 0, 0)) return Fail("job: run 'users' first");
  return BatchLock::Take(client, BatchLock::Key(job.basedir, batch), "") || Fail("cannot check out " + batch);
}

bool TypeNotes(varn_client& client, int count) {
  for (int i = 1; i <= count; ++i) {
    qmk_recordset insert(client);
    insert.add_param("g", "TYPE-NOTE-" + std::to_string(i));
    insert.add_param_id("p", kTypeId);
    insert.add_param("t", "Nota de tipo " + std::to_string(i));
    if (insert.do_execute("INSERT INTO qmv_notes_document_type (noteguid, parentid, username, datetime, note_text, "
                          "status) VALUES (:g, :p, 'editora', CURRENT_TIMESTAMP, :t, 'PENDING')") != 1)
      return Fail("cannot add a note");
  }
  return true;
}

bool Notes(varn_client& client, const std::string& batch, int count) {
  qmk_recordset rs(client);
  rs.add_param("b", batch);
  if (!rs.do_select("SELECT d.id_doc FROM qmv_doc_status d JOIN qmv_batches_status b ON b.id_batch = d.id_batch "
                    "WHERE b.batch_name = :b ORDER BY d.docpos") ||
      rs.is_eof())
    return Fail("no document in " + batch);
  const std::string document = rs.get_val_string("id_doc");
  rs.close();
  for (int i = 1; i <= count; ++i) {
    qmk_recordset insert(client);
    insert.add_param("g", batch + "-NOTE-" + std::to_string(i));
    insert.add_param("p", document);
    insert.add_param("t", "Nota " + std::to_string(i));
    if (insert.do_execute("INSERT INTO qmv_notes_document (noteguid, parentid, username, datetime, note_text, status) "
                          "VALUES (:g, :p, 'operador', CURRENT_TIMESTAMP, :t, 'PENDING')") != 1)
      return Fail("cannot add a note");
  }
  return true;
}

std::string BatchId(varn_client& client, const std::string& batch) {
  qmk_recordset rs(client);
  rs.add_param("b", batch);
  if (!rs.do_select("SELECT id_batch FROM qmv_batches_status WHERE batch_name = :b") || rs.is_eof()) return "";
  return rs.get_val_string("id_batch");
}

bool Activity(varn_client& client, const std::string& batch, const std::string& name, double seconds) {
  const std::string id = BatchId(client, batch);
  if (id.empty()) return Fail("no batch " + batch);
  return qmv_user::log_user_activity(client, OwnerId(client), name, "", 0, id, "batch", seconds) ||
         Fail("cannot log an activity");
}

bool DocumentState(varn_client& client, const std::string& batch, const std::string& state) {
  const std::string id = BatchId(client, batch);
  if (id.empty()) return Fail("no batch " + batch);
  qmk_recordset rs(client);
  rs.add_param("s", state);
  rs.add_param_id("b", id);
  return rs.do_execute("UPDATE qmv_doc_status SET doc_status = :s WHERE id_batch = :b") > 0 ||
         Fail("cannot set the documents' state");
}

bool Unfold(varn_client& client, const std::string& batch) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(kJob, "", 0, 0)) return Fail("job: run 'users' first");
  const std::filesystem::path folder = std::filesystem::path(client.CheckPathVars(job.GetBatchesDir(), 0)) / batch;
  return std::filesystem::remove_all(folder) > 0 || Fail("no folder " + folder.string());
}

bool Nameable(varn_client& client) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(kJob, "", 0, 0)) return Fail("job: run 'users' first");
  return qmk_job::set_param(client, job.GetGuid(), "input_allow_set_batches_name", "1") ||
         Fail("cannot set the job's parameter");
}

bool Rows(varn_client& client, const std::string& prefix, const std::string& state, int count,
          const std::string& entity) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(kJob, "", 0, 0)) return Fail("job: run 'users' first");
  const std::string owner = OwnerId(client);
  for (int i = 1; i <= count; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", i);
    if (!qmk_batch::set_status(client, job.GetGuid(), NewGuidString(), prefix + number, state, owner, entity))
      return Fail("batch: cannot add the row of " + prefix + number);
  }
  return SetOwner(client, owner);
}

bool Monitor(varn_client& client, const std::string& batch, const std::string& item, const std::string& description,
             int seconds_ago) {
  qmk_recordset find(client);
  find.add_param("b", batch);
  if (!find.do_select("SELECT id_batch, id_job FROM qmv_batches_status WHERE batch_name = :b") || find.is_eof())
    return Fail("no batch " + batch);
  const std::string batch_id = find.get_val_string("id_batch"), job_id = find.get_val_string("id_job");
  find.close();
  std::time_t when = std::time(nullptr) - seconds_ago;
  std::tm date{};
  localtime_r(&when, &date);
  qmk_recordset rs(client);
  rs.add_param("item", item);
  rs.add_param("description", description);
  rs.add_param("date", date);
  rs.add_param_id("job", job_id);
  rs.add_param_id("batch", batch_id);
  return rs.do_execute(
             "INSERT INTO qmv_process_monitor (item, description, operdate, server, job_id, batch_id) "
             "VALUES (:item, :description, :date, 'testdata', :job, :batch)") == 1 ||
         Fail("cannot add an event");
}

bool ReportDir(varn_client& client, const std::string& batch) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(kJob, "", 0, 0)) return Fail("job: run 'users' first");
  std::cout << client.CheckPathVars(job.GetJobConfigDir(), 0) << "/Reports/" << batch << std::endl;
  return true;
}

bool Param(varn_client& client, const std::string& key, const std::string& value) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(kJob, "", 0, 0)) return Fail("job: run 'users' first");
  return qmk_job::set_param(client, job.GetGuid(), key, value) || Fail("cannot set the job's parameter " + key);
}

bool Pages(const std::string& folder, const std::string& prefix, int count) {
  for (int i = 1; i <= count; ++i)
    if (MakePage(folder, prefix + std::to_string(i), 400 + 10 * i).empty()) return Fail("cannot write a page");
  return true;
}

bool Tree(varn_client& client, const std::string& batch, const std::string& property) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(kJob, "", 0, 0)) return Fail("job: run 'users' first");
  const std::filesystem::path folder = std::filesystem::path(client.CheckPathVars(job.GetBatchesDir(), 0)) / batch;
  BatchHeader header;
  varn_fs tree(folder.string());
  try {
    BatchFolder(folder).Read(header, tree);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  std::string text;
  for (int d = 0; d < tree.get_item_count(); ++d) {
    varn_item* document = tree.get_item(d);
    text += d ? "|" : "";
    if (!property.empty()) {
      text += document->get_FieldValue(property);
      continue;
    }
    for (int p = 0; p < document->get_item_count(); ++p) {
      varn_item* page = document->get_item(p);
      text += (p ? " " : "") + page->get_FieldValue("ImageWidth") +
              (page->get_FieldValue("sysval_flagged") == "1" ? "!" : "");
    }
  }
  std::cout << text << std::endl;
  return true;
}

bool Files(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::vector<cv::Mat> frames;
  for (int i = 1; i <= 3; ++i) {
    frames.push_back(cv::imread(MakePage(folder, "M" + std::to_string(i), 400 + 10 * i)));
    std::filesystem::remove(folder / ("M" + std::to_string(i) + ".png"));
  }
  if (!cv::imwritemulti((folder / "multi.tif").string(), frames)) return Fail("cannot write the TIFF file");
  for (int i = 1; i <= 3; ++i)
    if (!WriteTestPdf((folder / ("P" + std::to_string(i) + ".pdf")).string(), 2, false))
      return Fail("cannot write a PDF file");
  cv::Mat sheet;
  cv::resize(PatchSheet("1100"), sheet, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
  return cv::imwrite((folder / "S2.png").string(), sheet) || Fail("cannot write the separator sheet");
}

bool DocList(varn_client& client, int count, int documents) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(kJob, "", 0, 0)) return Fail("job: run 'users' first");
  if (!job.GetUserField("Codigo")) {
    job.AddUserField("Codigo", varn_user_field_info::type_text);
    job.AddUserField("Importe", varn_user_field_info::type_amount);
    job.AddUserField("Fecha", varn_user_field_info::type_date);
    if (!job.Save(0)) return Fail("job: cannot save the fields");
  }
  const std::filesystem::path pages = std::filesystem::path(client.folders().temp_folder) / "doclist_testdata";
  for (int b = 1; b <= count; ++b) {
    char name[16];
    std::snprintf(name, sizeof name, "DOC%03d", b);
    C_Varnex_Batch batch(client, 0, &job);
    if (!batch.Load(job.Name, name, 0, 0, "created")) return Fail("batch: " + batch.GetLastErrorText());
    for (int d = 1; d <= documents; ++d) {
      varn_item* document = batch.StartNewDoc();
      document->set_FieldValue("doc_status", "manual_index", 0);
      document->set_FieldValue("Codigo", "C" + std::to_string(b) + "-" + std::to_string(d), 0);
      document->set_FieldValue("Importe", std::to_string(b) + "," + std::to_string(d), 0);
      document->set_FieldValue("Fecha", (d < 10 ? "0" : "") + std::to_string(d) + "/05/2024", 0);
      if (batch.AddElementToJob(0, MakePage(pages, std::string(name) + "-" + std::to_string(d), 60), "") != 1)
        return Fail("batch: cannot add a page");
      batch.EndLastDocument();
    }
    if (!batch.Save("processed") || !batch.db_sync_batch()) return Fail("batch: cannot save " + std::string(name));
    if (!qmk_batch::set_status(client, job.GetGuid(), batch.GetGuid(), name, "processed", OwnerId(client), ""))
      return Fail("batch: cannot set the state of " + std::string(name));
    if (b > count / 2) {
      qmk_recordset rs(client);
      rs.add_param_id("b", batch.GetGuid());
      std::time_t then = std::time(nullptr) - 40 * 24 * 3600;
      std::tm local{};
      localtime_r(&then, &local);
      rs.add_param("t", local);
      if (rs.do_execute("UPDATE qmv_doc_status SET doc_creation = :t WHERE id_batch = :b") < 0)
        return Fail("cannot date the documents");
    }
  }
  std::filesystem::remove_all(pages);
  return true;
}

bool UserList(varn_client& client, const std::string& table, const std::string& label,
              const std::vector<std::string>& values) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(kJob, "", 0, 0)) return Fail("job: run 'users' first");
  const std::string field = "usr$lst$" + table + "$edt$" + label;
  if (!job.GetUserField(field)) {
    job.AddUserField(field, varn_user_field_info::type_text);
    if (!job.Save(0)) return Fail("job: cannot save the field");
  }
  varn_dbfs::sync_job_table(client, job);
  qmk_recordset create(client);
  if (create.do_execute("CREATE TABLE IF NOT EXISTS " + table + " (user_value TEXT, user_icon TEXT)") < 0)
    return Fail("cannot make the list table: " + create.last_error());
  for (const std::string& value : values) {
    qmk_recordset rs(client);
    rs.add_param("v", value);
    if (rs.do_execute("INSERT INTO " + table + " (user_value, user_icon) VALUES (:v, NULL)") < 0)
      return Fail("cannot add a value: " + rs.last_error());
  }
  return true;
}

bool Sync(varn_client& client, const std::string& name) {
  C_Varnex_Job job(client, 0);
  if (!job.Load(kJob, "", 0, 0)) return Fail("job: run 'users' first");
  C_Varnex_Batch batch(client, 0, &job);
  if (!batch.Load(job.Name, name, 0, 1, "")) return Fail("batch: " + batch.GetLastErrorText());
  batch.SetEdited(1);
  return (batch.Save("") && batch.db_sync_batch()) || Fail("batch: cannot save " + name);
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << "usage: varn_dashboard_testdata users PASSWORD | batches PREFIX STATE COUNT [TOCONFIG [TYPED]] | "
                 "lock BATCH | notes BATCH COUNT | typenotes COUNT | nameable | activity BATCH NAME SECONDS | state "
                 "BATCH STATE | unfold BATCH | rows PREFIX STATE COUNT [ENTITY] | monitor BATCH ITEM DESCRIPTION "
                 "SECONDS_AGO | reportdir BATCH | param KEY VALUE | pages FOLDER PREFIX COUNT | tree BATCH [PROPERTY] "
                 "| files FOLDER | job NAME PREFIX STATE COUNT | entities USER ID... | unrecord BATCH | doclist COUNT "
                 "DOCUMENTS | userlist TABLE LABEL VALUE... | sync BATCH"
              << std::endl;
    return 2;
  }
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_dashboard_testdata")) return 1;
  bool done = false;
  if (args[0] == "users" && args.size() == 2)
    done = Users(client, args[1]);
  else if (args[0] == "batches" && args.size() >= 4 && args.size() <= 6)
    done = Batches(client, args[1], args[2], std::stoi(args[3]), args.size() >= 5 ? std::stoi(args[4]) : 0,
                   args.size() == 6 ? std::stoi(args[5]) : 0);
  else if (args[0] == "typenotes" && args.size() == 2)
    done = TypeNotes(client, std::stoi(args[1]));
  else if (args[0] == "lock" && args.size() == 2)
    done = Lock(client, args[1]);
  else if (args[0] == "notes" && args.size() == 3)
    done = Notes(client, args[1], std::stoi(args[2]));
  else if (args[0] == "nameable" && args.size() == 1)
    done = Nameable(client);
  else if (args[0] == "activity" && args.size() == 4)
    done = Activity(client, args[1], args[2], std::stod(args[3]));
  else if (args[0] == "state" && args.size() == 3)
    done = DocumentState(client, args[1], args[2]);
  else if (args[0] == "param" && args.size() == 3)
    done = Param(client, args[1], args[2]);
  else if (args[0] == "pages" && args.size() == 4)
    done = Pages(args[1], args[2], std::stoi(args[3]));
  else if (args[0] == "tree" && (args.size() == 2 || args.size() == 3))
    done = Tree(client, args[1], args.size() == 3 ? args[2] : "");
  else if (args[0] == "files" && args.size() == 2)
    done = Files(args[1]);
  else if (args[0] == "unfold" && args.size() == 2)
    done = Unfold(client, args[1]);
  else if (args[0] == "rows" && (args.size() == 4 || args.size() == 5))
    done = Rows(client, args[1], args[2], std::stoi(args[3]), args.size() == 5 ? args[4] : "");
  else if (args[0] == "monitor" && args.size() == 5)
    done = Monitor(client, args[1], args[2], args[3], std::stoi(args[4]));
  else if (args[0] == "job" && args.size() == 5)
    done = SecondJob(client, args[1], args[2], args[3], std::stoi(args[4]));
  else if (args[0] == "entities" && args.size() >= 3)
    done = Entities(client, args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  else if (args[0] == "doclist" && args.size() == 3)
    done = DocList(client, std::stoi(args[1]), std::stoi(args[2]));
  else if (args[0] == "userlist" && args.size() >= 4)
    done = UserList(client, args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
  else if (args[0] == "sync" && args.size() == 2)
    done = Sync(client, args[1]);
  else if (args[0] == "unrecord" && args.size() == 2)
    done = Unrecord(client, args[1]);
  else if (args[0] == "reportdir" && args.size() == 2)
    done = ReportDir(client, args[1]);
  else
    return Fail("unknown command"), 2;
  return done ? 0 : 1;
}
