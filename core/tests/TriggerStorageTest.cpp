// Triggers by trigger-engine version (with the job, or with the type that owns them), their
// names, removal and renaming in the zones; the document type's copies, previews, reset,
// offset-detection flag, check-out holder and notification hooks; on both engines.
#include "BatchTestSupport.h"

#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Shared_Type.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>

namespace {

class TriggerStorageTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    job_ = std::make_unique<C_Varnex_Job>(*client_, 0);
    ASSERT_TRUE(job_->Load(kJob));
    type_ = std::make_unique<C_Varnex_Shared_Type>(*client_);
    type_->name = "Factura";
    ASSERT_TRUE(type_->Save(*job_));
  }
  void TearDown() override {
    type_.reset();
    job_.reset();
    BatchTest::TearDown();
  }
  // A trigger owned by the test's type, as the anchor dialog makes one.
  std::unique_ptr<C_Varnex_Shared_OCR_Trigger> OwnedTrigger(const std::string& name) {
    auto trigger = std::make_unique<C_Varnex_Shared_OCR_Trigger>(job_.get());
    trigger->trigger_name = name;
    trigger->trigger_doctype_owned = 1;
    trigger->trigger_doctype_guid = type_->GetGuid();
    trigger->trigger_action = "createfieldposlink";
    trigger->trigger_showonpage = -3;
    trigger->trigger_zone = {10, 20, 30, 40};
    trigger->trigger_textexist = "TOTAL";
    trigger->trigger_wordstart = "true";
    return trigger;
  }
  long long Count(const std::string& sql, const std::string& value) {
    qmk_recordset rs(*client_);
    rs.add_param("v", value);
    EXPECT_TRUE(rs.do_select(sql)) << rs.last_error();
    return std::atoll(rs.get_val_string("n").c_str());
  }

  std::unique_ptr<C_Varnex_Job> job_;
  std::unique_ptr<C_Varnex_Shared_Type> type_;
};

TEST(TriggerRecord, ANewTriggerHasTheDocumentedDefaults) {
  C_Varnex_Shared_OCR_Trigger trigger(nullptr);
  EXPECT_EQ(trigger.trigger_fuzziness, "1");
  EXPECT_EQ(trigger.trigger_showonpage, 99999);
  EXPECT_EQ(trigger.trigger_area, kTriggerAreaNearWord);
  EXPECT_EQ(trigger.trigger_wordstart, "false");
  EXPECT_EQ(trigger.trigger_forcetype, "false");
  EXPECT_EQ(trigger.trigger_doctype_owned, 0);
}

// Version 1 keeps every trigger with the job; version 2 keeps a type's own ones with the type,
// and both lists come back from their files with every named setting.
TEST_P(TriggerStorageTest, TriggersAreKeptByEngineVersion) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    job_->trigger_engine_version = version;
    job_->triggers.clear();
    type_->triggers.clear();
    job_->AddTrigger("GLOBAL");
    if (version >= 2)
      type_->AddTrigger(OwnedTrigger("CABECERA"));
    else
      job_->AddTrigger(OwnedTrigger("CABECERA"));
    ASSERT_TRUE(job_->Save(0));
    ASSERT_TRUE(type_->Save(*job_));

    C_Varnex_Job job(*client_, 0);
    ASSERT_TRUE(job.Load(kJob));
    C_Varnex_Shared_Type type(*client_);
    ASSERT_TRUE(type.Load(job, type_->GetGuid()));
    EXPECT_EQ(job.trigger_engine_version, version);
    EXPECT_EQ(job.triggers.size(), version >= 2 ? 1u : 2u);
    EXPECT_EQ(type.triggers.size(), version >= 2 ? 1u : 0u);
    int owned = 1;
    auto seen = job.GetTriggersVector(&type, nullptr, owned);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(owned, 0);
    const C_Varnex_Shared_OCR_Trigger* found = job.FindTrigger("CABECERA", &type, nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->trigger_showonpage, -3);
    EXPECT_EQ(found->trigger_action, "createfieldposlink");
    EXPECT_EQ(found->trigger_textexist, "TOTAL");
    EXPECT_EQ(found->trigger_wordstart, "true");
    EXPECT_EQ(found->trigger_doctype_owned, 1);
    EXPECT_FLOAT_EQ(found->trigger_zone[3], 40);
    EXPECT_FALSE(found->trigger_id.empty());
    // Another type sees only the global trigger.
    C_Varnex_Shared_Type other(*client_);
    other.guid = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";
    EXPECT_EQ(job.GetTriggersVector(&other, nullptr, owned).size(), 1u);
    EXPECT_EQ(job.FindTrigger("CABECERA", &other, nullptr), nullptr);
  }
}

// Job files of the first form mark an owned trigger "true" and keep other settings as given.
TEST_P(TriggerStorageTest, FirstFormTriggerSettingsAreRead) {
  const std::string file = job_->GetJobConfigDir() + "/" + C_Varnex_Job::kConfigFileName;
  job_->AddTrigger("VIEJO")->properties["trigger_color"] = "red";
  ASSERT_TRUE(job_->Save(0));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(file.c_str()));
  for (pugi::xml_node p : doc.document_element().child("triggers").child("trigger").children("p")) {
    if (std::string(p.attribute("n").value()) == "trigger_doctype_owned") p.text() = "true";
    if (std::string(p.attribute("n").value()) == "trigger_doctype_guid") p.text() = type_->GetGuid().c_str();
  }
  ASSERT_TRUE(doc.save_file(file.c_str()));
  C_Varnex_Job job(*client_, 0);
  ASSERT_TRUE(job.Load(kJob));
  ASSERT_EQ(job.triggers.size(), 1u);
  EXPECT_TRUE(job.triggers[0]->IsTypeOwned());
  EXPECT_EQ(job.triggers[0]->get_property("trigger_color"), "red");
}

TEST_P(TriggerStorageTest, NamesAreCheckedAgainstTheTriggersTheTypeSees) {
  job_->trigger_engine_version = 2;
  job_->AddTrigger("TOTAL");
  type_->AddTrigger(OwnedTrigger("NIF"));
  type_->AddTrigger(OwnedTrigger("NIF_2"));
  struct Case {
    std::string asked, given;
  } cases[] = {{"Fecha", "Fecha"}, {"  Fecha \n", "Fecha"}, {"TOTAL", "TOTAL_2"},
               {"NIF", "NIF_3"},   {"", "Trigger"},         {"A|B", "A_B"}};
  for (const Case& c : cases) EXPECT_EQ(job_->CheckTriggerName(c.asked, type_.get(), nullptr), c.given) << c.asked;
  // A type that does not own "NIF" may use the name.
  C_Varnex_Shared_Type other(*client_);
  other.guid = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";
  EXPECT_EQ(job_->CheckTriggerName("NIF", &other, nullptr), "NIF");
}

TEST_P(TriggerStorageTest, RemovedTriggersLeaveTheirListOnly) {
  C_Varnex_Shared_OCR_Trigger* global = job_->AddTrigger("GLOBAL");
  C_Varnex_Shared_OCR_Trigger* own = type_->AddTrigger(OwnedTrigger("PROPIO"));
  EXPECT_FALSE(job_->removeTrigger(own));
  EXPECT_FALSE(type_->removeTrigger(global));
  EXPECT_TRUE(type_->removeTrigger(own));
  EXPECT_TRUE(job_->removeTrigger(global));
  EXPECT_TRUE(job_->triggers.empty());
  EXPECT_TRUE(type_->triggers.empty());
}

TEST_P(TriggerStorageTest, RenamingATriggerRenamesItInTheZonesThatLinkIt) {
  type_->AddField("Importe")->properties["linkedtriggers"] = "NIF|TOTAL";
  type_->AddField("Fecha")->properties["linkedtriggers"] = "TOTALES";
  type_->AddField("Codigo");
  EXPECT_EQ(type_->RenameReferencedTrigger("TOTAL", "SUMA"), 1);
  EXPECT_EQ(type_->GetField("Importe")->LinkedTriggers(), "NIF|SUMA");
  EXPECT_EQ(type_->GetField("Fecha")->LinkedTriggers(), "TOTALES");
  EXPECT_EQ(type_->GetField("Codigo")->LinkedTriggers(), "");
}

// A copy saved with a cleared id gets a new one, its own row and the base's images.
TEST_P(TriggerStorageTest, ALocalCopyGetsItsOwnIdRowAndImages) {
  const std::string dir = job_->GetDocTypesDir() + "/" + varn_canonical_id(type_->GetGuid());
  for (const char* suffix : {".png", "_thumb.png"}) std::ofstream(dir + suffix) << "image";
  EXPECT_EQ(type_->GetThumbNailHR(*job_), "");
  C_Varnex_Shared_Type copy(*client_);
  ASSERT_TRUE(copy.Load(*job_, type_->GetGuid()));
  copy.guid.clear();
  copy.name += " CABECERA";
  ASSERT_TRUE(copy.SaveLocal(*job_, type_->GetCachedThumbNail(*job_), type_->GetThumbNailHR(*job_),
                             type_->GetThumbNailOR(*job_), 1));
  EXPECT_FALSE(varn_compare_ids(copy.GetGuid(), type_->GetGuid()));
  EXPECT_EQ(C_Varnex_Shared_Type::GetTypeName(*job_, copy.GetGuid()), "Factura CABECERA");
  EXPECT_NE(copy.GetThumbNailOR(*job_), "");
  EXPECT_NE(copy.GetCachedThumbNail(*job_), "");
  EXPECT_EQ(copy.GetThumbNailHR(*job_), "");
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM qmv_jobtypes WHERE id_type = :v", varn_canonical_id(copy.GetGuid())), 1);
}

// Reset clears zones and triggers; the offset flag and the whole definition come back from the
// file on Reload.
TEST_P(TriggerStorageTest, CleanReloadAndOffsetDetection) {
  EXPECT_EQ(type_->offset_detection, 1);
  type_->AddField("Importe");
  type_->AddTrigger(OwnedTrigger("NIF"));
  type_->offset_detection = 0;
  ASSERT_TRUE(type_->Save(*job_));
  type_->CleanObjs();
  EXPECT_TRUE(type_->fields.empty());
  EXPECT_TRUE(type_->triggers.empty());
  ASSERT_TRUE(type_->Reload());
  EXPECT_EQ(type_->fields.size(), 1u);
  EXPECT_EQ(type_->triggers.size(), 1u);
  EXPECT_EQ(type_->offset_detection, 0);
  C_Varnex_Shared_Type unsaved(*client_);
  EXPECT_FALSE(unsaved.Reload());
}

// The check-out records the session that took it: the same user in another session is told
// apart by the holder identity; the check-in clears it.
TEST_P(TriggerStorageTest, CheckOutRecordsTheSessionIdentity) {
  C_Varnex_Batch batch(*client_, 0, job_.get());
  auto other_session = NewBatchClient();
  ASSERT_NE(client_->lock_owner(), other_session->lock_owner());
  ASSERT_TRUE(type_->db_CheckOut(&batch, "user-a"));
  EXPECT_EQ(type_->edit_holder, client_->lock_owner());
  C_Varnex_Shared_Type seen(*other_session);
  ASSERT_TRUE(seen.Load(*job_, type_->GetGuid()));
  EXPECT_EQ(seen.editstatus, 1);
  EXPECT_EQ(seen.edit_holder, client_->lock_owner());
  ASSERT_TRUE(type_->db_CheckIn(*job_, "user-a"));
  EXPECT_EQ(type_->edit_holder, "");
}

TEST_P(TriggerStorageTest, StatusNotificationsAreRecordedAsActivities) {
  client_->set_current_user_id("user-a");
  EXPECT_TRUE(type_->OnDocumentType_ToReview_Recipients(nullptr, nullptr, job_.get(), "ana"));
  EXPECT_TRUE(type_->OnDocumentType_Configured_Recipients(nullptr, nullptr, job_.get(), "ana"));
  for (const char* activity : {"DocumentTypeToReview", "DocumentTypeConfigured"})
    EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM qmv_user_activity WHERE activity = :v", activity), 1) << activity;
}

// The job's fields the type lacks become definitions without a zone, each with an id of its
// own; the ids of definitions and owned triggers tell their kind; triggers are found by id.
TEST_P(TriggerStorageTest, MissingFieldsAreAddedAndObjectsKnownByTheirIds) {
  type_->AddField("Importe")->guid = "0F8FAD5B-D9CB-469F-A165-70867728950E";
  const int added = type_->CheckFields(0, "varn_ascii2hocr", *job_);
  EXPECT_EQ(added, job_->GetUserFieldCount() - 1);
  EXPECT_EQ(type_->CheckFields(0, "", *job_), 0);
  C_Varnex_Shared_Type_DataField* date = type_->GetField("Fecha");
  ASSERT_NE(date, nullptr);
  EXPECT_FALSE(date->guid.empty());
  EXPECT_EQ(date->has_zone, 0);
  EXPECT_EQ(date->OcrEngine(), "varn_ascii2hocr");
  EXPECT_EQ(type_->GetField("Importe")->OcrEngine(), "");
  EXPECT_EQ(type_->GetField(date->guid), date);

  job_->trigger_engine_version = 2;
  C_Varnex_Shared_OCR_Trigger* owned = type_->AddTrigger(OwnedTrigger("CABECERA"));
  EXPECT_EQ(type_->GetObjectType(date->guid), 1);
  EXPECT_EQ(type_->GetObjectType(owned->trigger_id), 2);
  EXPECT_EQ(type_->GetObjectType("7C9E6679-7425-40DE-944B-E07FC1F90AE7"), 0);
  EXPECT_EQ(type_->GetObjectType(""), 0);
  EXPECT_EQ(job_->FindTrigger(owned->trigger_id, type_.get(), nullptr), owned);
  EXPECT_EQ(job_->FindTrigger("CABECERA", type_.get(), nullptr), owned);
}

// The reading defaults of a new zone by the user field's type code; settings the zone has stay.
TEST_P(TriggerStorageTest, ZoneDefaultsFollowTheFieldTypeCode) {
  struct Case {
    const char* code;
    const char* key;
    const char* value;
  };
  const Case cases[] = {{"2", "dateformat", "system"}, {"5", "decimalseparator", "auto"}, {"7", "negativeformat", "0"},
                        {"6", "allowspaces", "false"}, {"0", "captureline", "all"},       {"2", "allowcr", "false"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.key);
    C_Varnex_Shared_Type_DataField field;
    field.properties["Charset"] = "0123";
    C_Varnex_Shared_Type::C_Varnex_Shared_Type_DataField_LoadDefaultValues(*job_, &field, c.code);
    EXPECT_EQ(field.Charset(), "0123");
    EXPECT_EQ(field.get_property(c.key), c.value);
  }
}

// A newer definition saved by another editor is read by the check-out, whose version tells.
TEST_P(TriggerStorageTest, CheckOutReadsANewerDefinition) {
  C_Varnex_Batch batch(*client_, 0, job_.get());
  C_Varnex_Shared_Type newer(*client_);
  ASSERT_TRUE(newer.Load(*job_, type_->GetGuid()));
  newer.version = 2;
  newer.AddField("Importe")->has_zone = 1;
  ASSERT_TRUE(newer.Save(*job_));
  ASSERT_EQ(type_->version, 1);
  ASSERT_TRUE(type_->db_CheckOut(&batch, "user-a"));
  EXPECT_EQ(type_->version, 2);
  ASSERT_NE(type_->GetField("Importe"), nullptr);
  EXPECT_EQ(type_->GetField("Importe")->has_zone, 1);
  // The same version again reads nothing: what this object holds stays.
  type_->AddField("Fecha");
  ASSERT_TRUE(type_->db_CheckOut(&batch, "user-a"));
  EXPECT_NE(type_->GetField("Fecha"), nullptr);
}

// A zone drawn with its trigger's reference moves as far as the trigger moved on another page.
TEST(LinkedZonePlacement, MovesByTheTriggersDistanceFromItsReference) {
  varn_item page(nullptr, varn_item::page, "P");
  page.set_FieldValue("trigger_stat_NIF", "1", 0);
  page.set_FieldValue("trigger_tx_NIF", "30.0000", 0);
  page.set_FieldValue("trigger_ty_NIF", "25.0000", 0);
  C_Varnex_Shared_Type_DataField zone;
  zone.left = 50, zone.top = 40, zone.right = 90, zone.bottom = 50;
  zone.SetLinkedTriggers("NIF");
  zone.SetTriggerReferenceOf("NIF", "20.000000", "20.000000");
  ASSERT_TRUE(C_Varnex_Shared_Type::C_Varnex_Shared_Type_DataField_CheckUpdatedLinkedPosition(&zone, &page, nullptr,
                                                                                              nullptr, nullptr));
  EXPECT_FLOAT_EQ(zone.left, 60);
  EXPECT_FLOAT_EQ(zone.top, 45);
  EXPECT_FLOAT_EQ(zone.right, 100);
  EXPECT_FLOAT_EQ(zone.bottom, 55);
}

CORE_INSTANTIATE_ENGINES(TriggerStorageTest);

}  // namespace
