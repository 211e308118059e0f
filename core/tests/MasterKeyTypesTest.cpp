// Master-key links of document types, their deletion, the validation events and the first
// form of type detection, on both engines.
#include "BatchTestSupport.h"

#include <core/batch/qmk_doc.h>
#include <core/batch/varn_event_track.h>
#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/qmk_job.h>
#include <core/job/varn_masterkey_params.h>
#include <core/ocr/CBatch_processing.h>
#include <core/ocr/TypeDetection.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>

namespace {

// Works on job_ and client_ from the base fixture; batch_ keeps the batch opened by OpenBatch
// alive for the rest of the test.
class MasterKeyTypesTest : public LoadedJobTest {
 protected:
  // A saved type of the job, with `sample` (an image file) as its sample page when given.
  std::string NewType(const std::string& name, const std::string& sample = "") {
    C_Varnex_Shared_Type type(*client_);
    type.name = name;
    EXPECT_TRUE(type.Save(*job_));
    // The sample is tied to its type by file name alone: the canonical id plus ".png" in the job's
    // types folder.
    if (!sample.empty())
      std::filesystem::copy_file(sample, job_->GetDocTypesDir() + "/" + varn_canonical_id(type.GetGuid()) + ".png");
    // The canonical form has no braces, so tests can compare it as plain text with document fields
    // and use it as a key of the masterkeys map.
    return varn_canonical_id(type.GetGuid());
  }
  // The batch is first created, then loaded into an object of its own. The reference is good until
  // the next OpenBatch, which replaces batch_.
  C_Varnex_Batch& OpenBatch(const std::string& name, int documents) {
    CreateBatch(name, documents, 1);
    batch_ = std::make_unique<C_Varnex_Batch>(*client_, 0, nullptr);
    EXPECT_TRUE(batch_->Load(kJob, name, 0, 0, ""));
    return *batch_;
  }
  // `sql` must name its result column n, and have a :v placeholder exactly when `value` is not
  // empty.
  long long Count(const std::string& sql, const std::string& value = "") {
    qmk_recordset rs(*client_);
    if (!value.empty()) rs.add_param("v", value);
    EXPECT_TRUE(rs.do_select(sql)) << rs.last_error();
    return std::atoll(rs.get_val_string("n").c_str());
  }
};

TEST_P(MasterKeyTypesTest, LinksAreAddedCountedAndDeletedInTheTable) {
  const std::string a = NewType("Factura A"), b = NewType("Factura B");
  // -1 links without giving a use count, while a number such as the 5 below sets it.
  EXPECT_TRUE(job_->type_detection_filter_add(a, "K1", -1));
  // An id in braces means the same type: this link is part of the 2 counted for `a`.
  EXPECT_TRUE(job_->type_detection_filter_add("{" + a + "}", "K2", -1));
  EXPECT_TRUE(job_->type_detection_filter_add(b, "K1", 5));
  EXPECT_TRUE(job_->type_detection_filter_add(b, "K1", -1));  // keeps the count
  EXPECT_EQ(job_->type_detection_type_masterkeys_count(a), 2);
  EXPECT_EQ(job_->type_detection_type_masterkeys_count(b), 1);
  EXPECT_EQ(job_->type_detection_masterkey_types_count("K1"), 2);
  // The refusal must leave no row behind: the count of K1 in the table below is still 2.
  EXPECT_FALSE(job_->type_detection_filter_add("7C9E6679-7425-40DE-944B-E07FC1F90AE7", "K1", -1))
      << "a type of no job of this one";

  // A second job object, filled from the database, proves that the links were stored and not just
  // kept in job_.
  C_Varnex_Job loaded(*client_, 0);
  ASSERT_TRUE(loaded.Load(kJob));
  EXPECT_EQ(loaded.masterkeys["K1"][b], 5);
  // count() looks without adding, whereas operator[] would create the entry it is asked about.
  EXPECT_EQ(loaded.masterkeys["K1"].count(a), 1u);
  EXPECT_EQ(loaded.type_detection_masterkey_types_count("K2"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM varnsys_masterkey_types WHERE SVKEY = :v", "K1"), 2);

  EXPECT_TRUE(job_->type_detection_filter_delete(a, "K1"));
  // Deleting a link that does not exist succeeds too, so callers need not check first.
  EXPECT_TRUE(job_->type_detection_filter_delete(a, "K1"));  // already gone
  EXPECT_EQ(job_->type_detection_type_masterkeys_count(a), 1);
  EXPECT_EQ(job_->type_detection_masterkey_types_count("K1"), 1);
  EXPECT_TRUE(job_->type_detection_filter_delete(a, "K2"));
  EXPECT_EQ(job_->type_detection_type_masterkeys_count(a), 0);
  // The key's entry leaves the map with its last link.
  EXPECT_EQ(job_->masterkeys.count("K2"), 0u);
  // A type saved once is at version 1; 0 stands for a type that is not there.
  EXPECT_EQ(C_Varnex_Shared_Type::GetTypeVersion(*job_, b), 1);
  EXPECT_EQ(C_Varnex_Shared_Type::GetTypeVersion(*job_, "7C9E6679-7425-40DE-944B-E07FC1F90AE7"), 0);
}

// Deleting a key takes all its links to the job's types and only its entry of the map; a
// key shown without links goes too, and the links of another job to the same key stay.
TEST_P(MasterKeyTypesTest, DeletingAKeyTakesItsLinksAndOnlyThem) {
  const std::string a = NewType("Factura A"), b = NewType("Factura B");
  ASSERT_TRUE(job_->type_detection_filter_add(a, "K1", 2));
  ASSERT_TRUE(job_->type_detection_filter_add(b, "K1", 1));
  ASSERT_TRUE(job_->type_detection_filter_add(a, "K2", 1));
  {
    // Written by SQL because type_detection_filter_add refuses a type that is not of this job.
    qmk_recordset rs(*client_);
    ASSERT_GE(rs.do_execute("INSERT INTO varnsys_masterkey_types (SVKEY, IDTYPE, USES) VALUES "
                            "('K1', '0F8FAD5B-D9CB-469F-A165-70867728950E', 4)"),
              1)
        << "a link of a type of no job of this one";
  }
  // operator[] is used for its side effect: it puts the key in the map with no types, and no row
  // in the table.
  job_->masterkeys["Sin tipos"];  // looked up for its type table

  EXPECT_TRUE(job_->type_detection_key_delete("K1"));
  EXPECT_EQ(job_->masterkeys.count("K1"), 0u);
  EXPECT_EQ(job_->masterkeys.count("Sin tipos"), 1u);
  EXPECT_EQ(job_->type_detection_masterkey_types_count("K2"), 1);
  // Of the three rows of K1, those of `a` and `b` are gone and the other job's is left.
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM varnsys_masterkey_types WHERE SVKEY = :v", "K1"), 1);
  EXPECT_TRUE(job_->type_detection_key_delete("Sin tipos"));
  EXPECT_EQ(job_->masterkeys.count("Sin tipos"), 0u);

  // The row left for K1 does not bring the key back: loading a job takes in links to its own types
  // and no others.
  C_Varnex_Job loaded(*client_, 0);
  ASSERT_TRUE(loaded.Load(kJob));
  EXPECT_EQ(loaded.masterkeys.count("K1"), 0u);
  EXPECT_EQ(loaded.masterkeys.count("K2"), 1u);
}

// A type that a document of another batch has is not deleted; the documents of the batch the
// caller holds open are its own to check.
TEST_P(MasterKeyTypesTest, DeleteTypeIsRefusedWhileAnotherBatchUsesIt) {
  const std::string used = NewType("En uso");
  ASSERT_TRUE(job_->type_detection_filter_add(used, "K1", -1));
  C_Varnex_Batch& batch = OpenBatch("Lote tipos", 1);
  C_Varnex_Shared_Type type(*client_);
  ASSERT_TRUE(type.Load(*job_, used));
  // The type must be in use by a stored document, so the batch is saved and synced to the database
  // before the deletion is tried.
  ASSERT_TRUE(batch.SetDocumentType(batch.GetFS().get_item(0), &type, 1));
  ASSERT_TRUE(batch.Save(""));
  ASSERT_TRUE(batch.db_sync_batch());

  EXPECT_FALSE(C_Varnex_Shared_Type::DeleteType(*client_, *job_, used));
  // Naming a batch exempts that batch alone; with another id the use still blocks the deletion.
  EXPECT_FALSE(C_Varnex_Shared_Type::DeleteType(*client_, *job_, used, "0F8FAD5B-D9CB-469F-A165-70867728950E"));
  EXPECT_TRUE(type.Load(*job_, used)) << "the file stays";
  // A refusal must come before anything is removed, so the links are whole as well.
  EXPECT_EQ(job_->type_detection_type_masterkeys_count(used), 1);

  // With the batch's own id its documents no longer count, and the deletion takes the type's file,
  // its row, its links and the key that had no other type.
  EXPECT_TRUE(C_Varnex_Shared_Type::DeleteType(*client_, *job_, used, batch.GetGuid()));
  EXPECT_FALSE(type.Load(*job_, used));
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM qmv_jobtypes WHERE id_type = :v", used), 0);
  EXPECT_EQ(job_->type_detection_type_masterkeys_count(used), 0);
  EXPECT_EQ(job_->masterkeys.count("K1"), 0u);
}

// A subtype refined from a configured type is a new type of its own, waiting for its
// configuration: its own id, name, triggers and sample, nobody holding it, "toconfigure".
TEST_P(MasterKeyTypesTest, SubtypeIsANewTypeToConfigure) {
  const std::filesystem::path sample = std::filesystem::path(job_->GetDocTypesDir()) / "sample-source.png";
  // Makes sure that the folder is there for imwrite, which would not create it; no type has been
  // saved in this test yet.
  std::filesystem::create_directories(sample.parent_path());
  ASSERT_TRUE(cv::imwrite(sample.string(), cv::Mat(20, 20, CV_8UC3, cv::Scalar(255, 255, 255))));
  C_Varnex_Shared_Type base(*client_);
  ASSERT_TRUE(base.Load(*job_, NewType("Factura", sample.string())));
  auto owned = std::make_unique<C_Varnex_Shared_OCR_Trigger>(job_.get());
  owned->trigger_id = "2C1A4B7E-0000-4000-8000-00000000AB01";
  owned->trigger_name = "CABECERA";
  // The trigger names its type by id, which is why a copy for the subtype has to be pointed at the
  // new type.
  owned->trigger_doctype_guid = base.GetGuid();
  base.triggers.push_back(std::move(owned));
  // The type is saved a second time because the trigger was added after NewType had stored it.
  ASSERT_TRUE(base.Save(*job_));
  // The base is set to "configured" so that a status merely copied to the subtype would show up as
  // wrong.
  ASSERT_TRUE(base.db_SetStatus(*job_, "configured", ""));

  std::unique_ptr<C_Varnex_Shared_Type> subtype = base.CreateSubtype(*job_, "ACME");
  ASSERT_TRUE(subtype);
  EXPECT_FALSE(varn_compare_ids(subtype->GetGuid(), base.GetGuid()));
  C_Varnex_Shared_Type loaded(*client_);
  // Loaded by id into a new object: CreateSubtype must have saved the type itself, with no Save by
  // the caller.
  ASSERT_TRUE(loaded.Load(*job_, subtype->GetGuid()));
  // The new name is the base's name, a space and the given text.
  EXPECT_EQ(loaded.name, "Factura ACME");
  EXPECT_EQ(loaded.db_GetStatus(), "toconfigure");
  EXPECT_EQ(loaded.editstatus, 0);
  // Stops the test if the trigger was not copied, as the next lines read element 0.
  ASSERT_EQ(loaded.triggers.size(), 1u);
  // A copied trigger needs an id of its own, or two types would share one trigger id.
  EXPECT_FALSE(varn_compare_ids(loaded.triggers[0]->trigger_id, "2C1A4B7E-0000-4000-8000-00000000AB01"));
  EXPECT_TRUE(varn_compare_ids(loaded.triggers[0]->trigger_doctype_guid, loaded.GetGuid()));
  EXPECT_FALSE(loaded.GetThumbNailOR(*job_).empty()) << "the sample page is the subtype's too";
  EXPECT_EQ(base.db_GetStatus(), "configured") << "the base type stays as it was";
}

// A document that waited for processing takes, once processed, the state its type and the
// job's flow give it; one that did not wait keeps its own.
TEST_P(MasterKeyTypesTest, StateAfterProcessingFollowsTheTypeAndTheFlow) {
  C_Varnex_Batch& batch = OpenBatch("Lote estados", 1);
  varn_item& document = *batch.GetFS().get_item(0);
  C_Varnex_Shared_Type configured(*client_), unconfigured(*client_);
  ASSERT_TRUE(configured.Load(*job_, NewType("Listo")));
  ASSERT_TRUE(configured.db_SetStatus(*job_, "configured", ""));
  ASSERT_TRUE(unconfigured.Load(*job_, NewType("Nuevo")));
  ASSERT_TRUE(unconfigured.db_SetStatus(*job_, "toconfigure", ""));
  // An empty `next` means that the state is to be left alone. For a waiting document, a configured
  // type or none gives "processed". An unconfigured type gives "toconfigure" while the template
  // stage is on, else "manual_index" while the index stage is on, else "processed": with "0" and
  // "1" it is "manual_index".
  struct Case {
    const char* state;
    const C_Varnex_Shared_Type* type;
    const char* template_stage;  // "job_flow_template_cfg"
    const char* index_stage;     // "job_flow_index"
    const char* next;
  } cases[] = {
      {"toreprocess", &configured, "1", "1", "processed"},
      {"toprocess", nullptr, "1", "1", "processed"},
      {"toreprocess", &unconfigured, "1", "1", "toconfigure"},
      {"toprocess", &unconfigured, "0", "1", "manual_index"},
      {"toreprocess", &unconfigured, "0", "0", "processed"},
      {"manual_index", &unconfigured, "1", "1", ""},
      {"user_indexed", &configured, "1", "1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + (c.type ? c.type->name : "-") + " " + c.template_stage + c.index_stage);
    ASSERT_TRUE(qmk_job::set_param(*client_, job_->GetGuid(), "job_flow_template_cfg", c.template_stage));
    ASSERT_TRUE(qmk_job::set_param(*client_, job_->GetGuid(), "job_flow_index", c.index_stage));
    // All cases share one document, so a case without a type has to clear the type left by the one
    // before.
    document.set_FieldValue("shared_type_id", c.type ? c.type->GetGuid() : "", 0);
    document.set_FieldValue("doc_status", c.state, 0);
    EXPECT_EQ(qmk_doc::state_after_processing(*client_, batch, document), c.next);
  }
}

// Each validation of a whole document leaves one "doc_validation" row with its key; a field's
// own validation leaves none.
TEST_P(MasterKeyTypesTest, DocumentValidationsAreTrackedPerMasterKey) {
  C_Varnex_Batch& batch = OpenBatch("Lote eventos", 2);
  varn_item* valid = batch.GetFS().get_item(0);
  varn_item* keyless = batch.GetFS().get_item(1);
  batch.SetUserFieldValue(valid, "Fecha", "31/12/2024", 0, 0);
  // Codigo supplies the document's master key: AB123 is what SVKEY must hold below.
  batch.SetUserFieldValue(valid, "Codigo", "AB123", 0, 0);
  // An empty field name asks for the whole document to be validated.
  EXPECT_TRUE(batch.Validate_Item(valid, "", 0, 0, 0));
  EXPECT_FALSE(batch.Validate_Item(keyless, "", 0, 0, 0));
  // Fails like the call above it, but for one field, so it must add no row.
  EXPECT_FALSE(batch.Validate_Item(keyless, "Fecha", 0, 0, 0));

  qmk_recordset rs(*client_);
  rs.add_param("job", std::string(kJob));
  rs.add_param("batch", std::string("Lote eventos"));
  // Ordering by Id gives the rows in the order of the calls: the valid document, then the keyless
  // one.
  ASSERT_TRUE(rs.do_select(
      "SELECT SVKEY, EVENTID, EVENT_T1, EVENT_GUID1 FROM varnsys_event_track WHERE JOBID = :job AND BATCHID = :batch "
      "ORDER BY Id"));
  ASSERT_FALSE(rs.is_eof());
  EXPECT_EQ(rs.get_val_string("SVKEY"), "AB123");
  EXPECT_EQ(rs.get_val_string("EVENTID"), varn_event_track::kDocValidation);
  // The outcome of the validation: "1" for the valid document and "0" for the one that failed.
  EXPECT_EQ(rs.get_val_string("EVENT_T1"), "1");
  EXPECT_EQ(rs.get_val_string("EVENT_GUID1"), valid->get_guid());
  rs.move_next();
  ASSERT_FALSE(rs.is_eof());
  // get_value tells NULL from an empty string, which reading the value as text could not.
  EXPECT_FALSE(rs.get_value("SVKEY").has_value()) << "no key is NULL";
  EXPECT_EQ(rs.get_val_string("EVENT_T1"), "0");
  rs.move_next();
  // Three calls, two rows: the validation of the single field was not tracked.
  EXPECT_TRUE(rs.is_eof());
}

// The rule's order: the trigger's type, the key's default, a type whose sample page looks
// like the first page, a learned type when learning is on; a document with a type keeps it.
TEST_P(MasterKeyTypesTest, TypeDetectionFollowsItsRule) {
  C_Varnex_Batch& batch = OpenBatch("Lote detectar", 1);
  varn_item* document = batch.GetFS().get_item(0);
  const std::string page_image = document->get_item(0)->get_ImageFile();
  cv::Mat black(300, 400, CV_8UC3, cv::Scalar(0, 0, 0));
  const std::string black_image = (folder_ / "input" / "black.png").string();
  ASSERT_TRUE(cv::imwrite(black_image, black));
  cv::Mat half(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
  // Rect takes x, y, width and height: the left 200 of 400 columns turn black, a layout unlike
  // both the plain black image and the batch's page.
  half(cv::Rect(0, 0, 200, 300)).setTo(cv::Scalar(0, 0, 0));
  const std::string other_image = (folder_ / "input" / "half.png").string();
  ASSERT_TRUE(cv::imwrite(other_image, half));
  const std::string triggered = NewType("Por trigger"), by_default = NewType("Por defecto");
  // `alike` gets the document's own page as its sample, so a comparison of images has one right
  // answer.
  const std::string unlike = NewType("Distinto", black_image), alike = NewType("Igual", page_image);
  // The comparison is tried by itself first, as the detection steps below rest on it; a missing
  // file counts as different and is no error.
  EXPECT_TRUE(TypeDetection::SameLayout(page_image, page_image));
  EXPECT_FALSE(TypeDetection::SameLayout(page_image, black_image));
  EXPECT_FALSE(TypeDetection::SameLayout(page_image, folder_.Path() + "/missing.png"));
  batch.SetUserFieldValue(document, "Codigo", "AB9", 0, 0);
  varn_masterkey_params params(*client_, *job_);
  // The default type belongs to a key within a job: the value's name has the job's id at its end.
  ASSERT_TRUE(params.set_key_value("AB9", "def_doc_type_" + job_->GetGuid(), by_default));

  // The type is removed first because a document that has one keeps it. A new TypeDetection each
  // time starts from the settings of that moment. The pair is the type found and the mark of how
  // it was found.
  auto detect = [&] {
    batch.RemoveDocumentType(document);
    TypeDetection detection(*client_, batch);
    detection.DetectDocument(document);
    return std::pair{document->get_FieldValue("shared_type_id"), document->get_FieldValue("sys_forcedtype")};
  };
  // All three sources can answer at this point. Each step below takes away the one that won, so
  // the next in order shows: the trigger's type with "3", the key's default with "1", the matching
  // sample with "0".
  document->set_FieldValue("sys_forcedtype", "3", 0);
  document->set_FieldValue("sys_forcedtype_trigger_srcid", triggered, 0);
  EXPECT_EQ(detect(), (std::pair{triggered, std::string("3")}));
  document->delete_Field("sys_forcedtype_trigger_srcid");
  EXPECT_EQ(detect(), (std::pair{by_default, std::string("1")}));
  ASSERT_TRUE(params.delete_key_value("AB9", "def_doc_type_" + job_->GetGuid()));
  EXPECT_EQ(detect(), (std::pair{alike, std::string("0")}));
  EXPECT_NE(alike, unlike);

  // A page like no type: nothing without learning; with it, a new type linked to the key.
  std::filesystem::copy_file(other_image, page_image, std::filesystem::copy_options::overwrite_existing);
  // The half-black page is like no sample, and learning is still off in the batch's job.
  EXPECT_EQ(detect().first, "");
  // This is a different object from job_: learning must be switched on here, since detection works
  // with the batch's job.
  C_Varnex_Job& batch_job = *batch.GetJob();  // the job the batch loaded with it
  batch_job.learn_new_types = 1;
  CBatch_processing processing(*client_);
  // The last detect() left the document without a type, so processing its page has to find one.
  std::vector<varn_item*> pages{document->get_item(0)};
  ASSERT_TRUE(processing.process_batch(&batch, &pages, 0, "TYPEDETECT"));
  const std::string learned = document->get_FieldValue("shared_type_id");
  ASSERT_FALSE(learned.empty());
  // The id is stored on the document without braces, the form in which the masterkeys map is
  // searched below.
  EXPECT_EQ(learned.find_first_of("{}"), std::string::npos);
  C_Varnex_Shared_Type type(*client_);
  ASSERT_TRUE(type.Load(*job_, learned));
  EXPECT_EQ(type.db_GetStatus(), "toconfigure");
  // The new type takes the page that prompted it as its sample, so that later pages of the same
  // layout match it.
  EXPECT_TRUE(TypeDetection::SameLayout(type.GetThumbNailOR(*job_), other_image));
  EXPECT_EQ(batch_job.masterkeys["AB9"].count(learned), 1u);
  // job_ took no part in the learning, so its answer shows that the link reached the database and
  // not just the map of the batch's job.
  EXPECT_EQ(job_->type_detection_type_masterkeys_count(learned), 1);
  ASSERT_TRUE(processing.process_batch(&batch, &pages, 0, "TYPEDETECT"));
  EXPECT_EQ(document->get_FieldValue("shared_type_id"), learned) << "a typed document keeps its type";
}

// Runs the tests above once per engine; a TEST_P without this has nothing to run on.
CORE_INSTANTIATE_ENGINES(MasterKeyTypesTest);

}  // namespace
