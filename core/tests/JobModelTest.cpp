/*
 * Drives job, document type, note and field mask objects through real saves and loads, and checks
 * that what comes back is what went in. The usual path is to load or make an object, change its
 * members, save it, then load a second object and compare, so a value left only in memory shows up
 * as a difference. Some tests edit the XML files or the database rows directly between those
 * steps, to imitate older files, lost rows or another session. Tests in the fixture share one
 * client, and a second session is played by a second object or a second client.
 */
#include "BatchTestSupport.h"

#include <core/batch/qmk_notes.h>
#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/mkv_validate.h>
#include <core/job/qmk_doctype.h>
#include <core/job/qmk_job.h>
#include <core/job/varn_masterkey_params.h>
#include <core/job/varn_user_field_info.h>

#include <common/GuidString.h>

#include <filesystem>
#include <pugixml.hpp>

namespace {

// The client comes from the base fixture, and the job under kJob has to exist before a test body
// starts, since the helper here only loads it.
class JobModelTest : public BatchTest {
 protected:
  // Each call builds a separate object with its own view of the stored job, so two calls in one
  // test act as two sessions. The check is an EXPECT because gtest's ASSERT macros return without
  // a value and do not compile in a function that returns something; a failed load is reported and
  // the job is still handed back.
  std::unique_ptr<C_Varnex_Job> LoadedJob() {
    auto job = std::make_unique<C_Varnex_Job>(*client_, 0);
    EXPECT_TRUE(job->Load(kJob, "", 0, 0));
    return job;
  }
};

// Fills one job with a value of nearly each kind it can hold, saves once, and reloads it under
// four spellings of its key. Each spelling gets a fresh object, so no pass can succeed on values
// left by the one before.
TEST_P(JobModelTest, ConfigurationRoundTripsByEveryKey) {
  auto owned = LoadedJob();
  C_Varnex_Job& job = *owned;
  // Set in memory before the save precisely so that the reloaded job can show a count of 0 for
  // this key.
  job.masterkeys["B12345678"]["TYPE-A"] = 3;
  job.xpanels = {"Cvarn_xdbPanel.1"};
  job.output_modules.push_back({"ftp1", "varn_out_ftp", "", "<cfg host='h'/>", true});
  job.user_buttons.push_back(
      {"fields.Estado = 'ok'", "Aprobar", "Aprueba el documento", "F9", "btn-success", false, true});
  // The two buttons carry opposite flag pairs, false and true against true and false, so a save or
  // load that swapped the two flags would fail the comparison below.
  job.user_buttons.push_back({"x = 1", "Rechazar", "", "", "", true, false});
  job.user_buttons_script = "buttons[1].visible = true";
  job.settings["input_base_name"] = "Lote";
  job.db_links.push_back({"Proveedores", "erp.proveedores"});
  // The first link names its source as one target string, while this one gives connection, schema
  // and table separately plus an extra field. Both forms have to survive in the same list and in
  // this order.
  job.db_links.push_back({"Clientes", "", "erp", "ventas", "clientes", {{"batch_entity", "LookupKey", "Entity"}}});
  // The roles are kept as an ordered list, blank first pair included: dropping it would move the
  // LookupKey pair to the front and fail the comparison.
  job.GetUserField(0)->dblink_roles = {{"", ""}, {"LookupKey", "Nif"}};
  job.AddTrigger("CIF")->trigger_action = "createfieldposlink";
  C_Varnex_Shared_OCR_Trigger* owned_trigger = job.AddTrigger("TOTAL");
  // From here the trigger belongs to the one document type named by the GUID, while the CIF
  // trigger above has no owner and applies to types in general.
  owned_trigger->trigger_doctype_owned = 1;
  owned_trigger->trigger_doctype_guid = "0F8FAD5B-D9CB-469F-A165-70867728950E";
  owned_trigger->trigger_zone[0] = 12.5f;
  ASSERT_TRUE(job.Save(0));
  // The accepted spellings are the job's name, its GUID, name and GUID joined by an at sign, and
  // the GUID in braces.
  for (const std::string& key :
       {std::string(kJob), job.GetGuid(), std::string(kJob) + "@" + job.GetGuid(), "{" + job.GetGuid() + "}"}) {
    SCOPED_TRACE(key);
    C_Varnex_Job loaded(*client_, 0);
    ASSERT_TRUE(loaded.Load(key, "", 1, 0));
    EXPECT_EQ(loaded.GetGuid(), job.GetGuid());
    EXPECT_EQ(loaded.job_basedir(), kJob);
    // The test adds no user fields, so the count of five and the fields read below come from the
    // job the fixture provides. A change to that job has to be matched here.
    ASSERT_EQ(loaded.GetUserFieldCount(), 5);
    EXPECT_EQ(loaded.GetUserField(3)->GetCheckedText(), "Si");
    EXPECT_EQ(loaded.GetUserField("Fecha")->GetFieldType(), 2);
    EXPECT_TRUE(loaded.GetUserField("Fecha")->is_required());
    EXPECT_EQ(loaded.GetUserField("Nada"), nullptr);
    EXPECT_TRUE(loaded.IsMasterField("Codigo"));
    EXPECT_TRUE(loaded.MasterKeyActive());
    // Links live in their table only (type_detection_filter_add), not in the configuration.
    EXPECT_EQ(loaded.type_detection_masterkey_types_count("B12345678"), 0);
    EXPECT_EQ(loaded.IsXPanelActive("Cvarn_xdbPanel.1"), 1);
    EXPECT_EQ(loaded.IsXPanelActive("varn_xaccgridPanel.1"), 0);
    ASSERT_EQ(loaded.output_modules.size(), 1u);
    EXPECT_EQ(loaded.output_modules[0].config, "<cfg host='h'/>");
    EXPECT_TRUE(loaded.HasUserButtons());
    EXPECT_EQ(loaded.user_buttons, job.user_buttons);
    EXPECT_EQ(loaded.user_buttons_script, "buttons[1].visible = true");
    EXPECT_EQ(loaded.flow_stages, (std::vector<std::string>{"input", "process", "index", "export"}));
    EXPECT_EQ(loaded.settings["input_base_name"], "Lote");
    C_Varnex_Shared_Type own_type(*client_), other_type(*client_);
    // Written in lower case and with braces, whereas the trigger holds upper case without them.
    // The match further down therefore has to ignore both differences.
    own_type.guid = "{0f8fad5b-d9cb-469f-a165-70867728950e}";
    other_type.guid = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";
    // Starts at 1 so that the 0 expected after the call proves the call wrote to it. It hides the
    // outer smart pointer of the same name, and the job stays reachable through the reference.
    int owned = 1;
    auto of_own = loaded.GetTriggersVector(&own_type, nullptr, owned);
    EXPECT_EQ(owned, 0);
    // The owning type sees the general CIF trigger and its own TOTAL trigger, in the order they
    // were added, which is why index 1 is the one with the 12.5 zone edge.
    ASSERT_EQ(of_own.size(), 2u);
    EXPECT_FLOAT_EQ(of_own[1]->trigger_zone[0], 12.5f);
    auto of_other = loaded.GetTriggersVector(&other_type, nullptr, owned);
    // A type that owns nothing gets the general trigger alone; TOTAL must not leak to it.
    ASSERT_EQ(of_other.size(), 1u);
    EXPECT_EQ(of_other[0]->trigger_action, "createfieldposlink");
    ASSERT_EQ(loaded.db_links.size(), 2u);
    EXPECT_EQ(loaded.db_links[0].target, "erp.proveedores");
    const C_Varnex_Job::DbLink& link = loaded.db_links[1];
    EXPECT_EQ(link.connection + "|" + link.schema + "|" + link.table, "erp|ventas|clientes");
    ASSERT_EQ(link.extra_fields.size(), 1u);
    EXPECT_EQ(link.extra_fields[0].name + "|" + link.extra_fields[0].role + "|" + link.extra_fields[0].column,
              "batch_entity|LookupKey|Entity");
    EXPECT_EQ(loaded.GetUserField(0)->dblink_roles,
              (std::vector<std::pair<std::string, std::string>>{{"", ""}, {"LookupKey", "Nif"}}));
  }
  C_Varnex_Job missing(*client_, 0);
  EXPECT_FALSE(missing.Load("Otro", "", 0, 0));
  C_Varnex_Job outside(*client_, 0);
  // This folder climbs out of the jobs root. The save has to refuse it before touching the disk,
  // so the test also looks for the directory and not just at the return value.
  outside.basedir = "../fuera";
  EXPECT_FALSE(outside.Save(0));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(client_->folders().jobs_root) / "../fuera"));
}

// Adding and removing return 1 when the list changed and 0 when it did not, so a repeated add or
// the removal of an absent panel is harmless. Panel 3 is added and removed again before the save,
// which leaves the original panel followed by panel 2.
TEST_P(JobModelTest, SidePanelModulesAreAddedOnceRemovedAndKeptWithTheJob) {
  auto owned = LoadedJob();
  C_Varnex_Job& job = *owned;
  job.xpanels = {"Cvarn_xdbPanel.1"};
  EXPECT_EQ(job.AddXPanel("varn_xaccgridPanel.2"), 1);
  EXPECT_EQ(job.AddXPanel("varn_xaccgridPanel.2"), 0);
  EXPECT_EQ(job.AddXPanel("varn_xaccgridPanel.3"), 1);
  EXPECT_EQ(job.RemoveXPanel("varn_xaccgridPanel.3"), 1);
  EXPECT_EQ(job.RemoveXPanel("varn_xaccgridPanel.4"), 0);
  ASSERT_TRUE(job.Save(0));
  C_Varnex_Job loaded(*client_, 0);
  ASSERT_TRUE(loaded.Load(kJob, "", 1, 0));
  EXPECT_EQ(loaded.xpanels, (std::vector<std::string>{"Cvarn_xdbPanel.1", "varn_xaccgridPanel.2"}));
}

TEST_P(JobModelTest, InputMembersBatchNameSeparationAndModulesAreKeptWithTheJob) {
  auto owned = LoadedJob();
  C_Varnex_Job& job = *owned;
  EXPECT_EQ(job.FindJobModule("Varn_blankpage.VarnBlankPage"), nullptr);
  // The placeholder between percent signs is stored as written; the save must not replace it with
  // a counter value.
  job.batch_basename = "Facturas_%job_batch_counter%";
  job.new_module_config = "<?xml version=\"1.0\"?><Varn_blankpage><action>newdoc_next</action></Varn_blankpage>";
  job.job_modules.push_back({"Otro.Modulo", "<a/>", "false"});
  job.job_modules.push_back({"Varn_blankpage.VarnBlankPage", job.new_module_config, "true"});
  // These three flags are raised first so that the zeros read back after loading show that Choose
  // cleared them.
  job.separation.blank_page = job.separation.barcode = job.separation.patch_code_2 = 1;
  job.separation.Choose(JobSeparation::Mode::patch_code);
  // The patch kind, page count and each-file flag are set after the mode is chosen, and they are
  // kept next to it even though the page count belongs to a mode that is off.
  job.separation.patch_type = 4;
  job.separation.num_pages = 12;
  job.separation.each_file = 1;
  // Called when the separation values are final and before Save, so the order of these three steps
  // matters: a value changed after this call is not covered by what the test checks.
  job.KeepSeparation();
  ASSERT_TRUE(job.Save(0));

  C_Varnex_Job loaded(*client_, 0);
  ASSERT_TRUE(loaded.Load(kJob, "", 0, 0));
  EXPECT_EQ(loaded.batch_basename, "Facturas_%job_batch_counter%");
  EXPECT_EQ(loaded.new_module_config, job.new_module_config);
  ASSERT_EQ(loaded.job_modules.size(), 2u);
  EXPECT_EQ(loaded.job_modules[0].active, "false");
  C_Varnex_Job::JobModule* blank = loaded.FindJobModule("Varn_blankpage.VarnBlankPage");
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->config, job.new_module_config);
  EXPECT_EQ(blank->active, "true");
  EXPECT_EQ(loaded.FindJobModule("varn_blankpage.VarnBlankPage"), nullptr) << "identifiers compare exactly";
  const JobSeparation& kept = loaded.separation;
  // Putting the nine values in one vector makes a failure print them all. Patch code is the only
  // mode on, followed by the three cleared flags and then 4, 12 and 1 as set above.
  EXPECT_EQ(std::vector<int>({kept.manual, kept.every_n_pages, kept.patch_code_1, kept.blank_page, kept.barcode,
                              kept.patch_code_2, kept.patch_type, kept.num_pages, kept.each_file}),
            std::vector<int>({0, 0, 1, 0, 0, 0, 4, 12, 1}));
}

// Two sessions hold the same job: each save writes only what its own session changed, over
// what the other stored meanwhile, and the job's row follows the stored values.
TEST_P(JobModelTest, TwoSessionsSavingOneJobKeepEachOthersChanges) {
  // Both sessions must load before either one saves. Loading the second after the first save would
  // give it the new values, and there would be nothing to merge.
  auto first = LoadedJob(), second = LoadedJob();
  first->Description = "Descripción del primero";
  first->settings["input_base_name"] = "Lote";
  ASSERT_TRUE(first->Save(0));
  second->task_OnExportBegin_cfg = "task_a;task_b";
  second->overrides.set_param("job_admin_email", "admin@example.com");
  ASSERT_TRUE(second->Save(0));
  // By now the first session is out of date, as it never saw the export task or the mail override.
  // Writing its whole state back would erase both, and the checks below would catch that.
  ASSERT_TRUE(first->Save(0)) << "an unchanged job writes nothing back";

  C_Varnex_Job stored(*client_, 0);
  ASSERT_TRUE(stored.Load(kJob, "", 0, 0));
  EXPECT_EQ(stored.Description, "Descripción del primero");
  EXPECT_EQ(stored.settings["input_base_name"], "Lote");
  EXPECT_EQ(stored.task_OnExportBegin_cfg, "task_a;task_b");
  std::string email;
  stored.overrides.get_param("job_admin_email", email);
  EXPECT_EQ(email, "admin@example.com");
  // Reads the row itself, without going through Load, to show that the database column was updated
  // along with the configuration.
  qmk_recordset rs(*client_);
  rs.add_param_id("job", stored.Id);
  ASSERT_TRUE(rs.do_select("SELECT job_description FROM qmv_jobs WHERE id_job = :job"));
  ASSERT_FALSE(rs.is_eof());
  EXPECT_EQ(rs.get_val_string("job_description"), "Descripción del primero");
}

// A value the other session stored meanwhile is not overwritten: the save is refused and names
// it, writes nothing, and the refused change is not written by a later save.
TEST_P(JobModelTest, ASaveOverAValueAnotherSessionStoredIsRefusedAndNeverWrittenLater) {
  // Both start from the same stored description, so the change the first one saves makes the
  // second one's starting value stale.
  auto first = LoadedJob(), second = LoadedJob();
  first->Description = "Del primero";
  ASSERT_TRUE(first->Save(0));
  second->Description = "Del segundo";
  // Nobody else changed this value, yet it shares a save with the conflicting description and so
  // is held back with it.
  second->batch_basename = "Segundo";
  EXPECT_FALSE(second->Save(0));
  // The conflict list uses the stored name of the value, in lower case, and leaves out the batch
  // name because that one did not clash.
  EXPECT_EQ(second->SaveConflicts(), std::vector<std::string>{"description"});
  second->settings["input_base_name"] = "Otro";
  // This save succeeds because it carries only the setting changed since the refusal. If the
  // refused description were still pending, it would clash again or overwrite the first session's
  // text.
  ASSERT_TRUE(second->Save(0));

  C_Varnex_Job stored(*client_, 0);
  ASSERT_TRUE(stored.Load(kJob, "", 0, 0));
  EXPECT_EQ(stored.Description, "Del primero");
  EXPECT_EQ(stored.batch_basename, "") << "a refused save writes none of its values";
  EXPECT_EQ(stored.settings["input_base_name"], "Otro");
}

TEST(JobSeparationChoice, EachModeTurnsTheOthersAndTheFurtherFlagsOff) {
  const struct {
    JobSeparation::Mode mode;
    std::vector<int> flags;  // manual, every n pages, patch code
  } cases[] = {{JobSeparation::Mode::manual, {1, 0, 0}},
               {JobSeparation::Mode::every_n_pages, {0, 1, 0}},
               {JobSeparation::Mode::patch_code, {0, 0, 1}}};
  for (const auto& c : cases) {
    JobSeparation separation;
    // Every flag starts at 1, a state no single choice would give, so each 0 found afterwards was
    // written by Choose.
    separation.manual = separation.every_n_pages = separation.patch_code_1 = 1;
    separation.blank_page = separation.barcode = separation.patch_code_2 = separation.each_file = 1;
    separation.Choose(c.mode);
    EXPECT_EQ(std::vector<int>({separation.manual, separation.every_n_pages, separation.patch_code_1}), c.flags);
    EXPECT_EQ(separation.blank_page + separation.barcode + separation.patch_code_2, 0);
    EXPECT_EQ(separation.each_file, 1) << "separating at each file is not one of the modes";
  }
  // A patch kind outside the five reads as the first.
  EXPECT_EQ(JobSeparation::FromSettings({{"split_patchcode_type", "7"}}).patch_type, 0);
  EXPECT_EQ(JobSeparation::FromSettings({{"split_patchcode_type", "3"}}).patch_type, 3);
}

TEST_P(JobModelTest, TypeDetectionAndProcessingOptionsAreKeptWithTheJob) {
  // Pointers to members let one loop set, save and compare all the options. A new whole-number
  // option needs just one more row here, and a text option one in the table below.
  const std::pair<int C_Varnex_Job::*, int> numbers[] = {
      {&C_Varnex_Job::type_detection_active, 1},
      {&C_Varnex_Job::learn_new_types, 1},
      {&C_Varnex_Job::page_level_type_detection, 1},
      {&C_Varnex_Job::job_documentTypeMASTERKEYMODE, 1},
      {&C_Varnex_Job::job_documentTypeAlwaysCreateTypeForMasterKey, 1},
      {&C_Varnex_Job::job_documentTypeLinkToExistingOne, 1},
      {&C_Varnex_Job::job_types_analysis, 2},
      {&C_Varnex_Job::job_types_confidence, 1002},
      {&C_Varnex_Job::POSTPROC_SETASINDEX, 1},
      {&C_Varnex_Job::POSTPROC_SETASINDEX_OMIT_USER_BATCHES, 1},
      {&C_Varnex_Job::POSTPROC_SETASINDEX_OMIT_NOT_CONFIGURED, 1},
      {&C_Varnex_Job::post_class_RESETFIELDS, 1},
      {&C_Varnex_Job::job_event_trace_active, 1}};
  const std::pair<std::string C_Varnex_Job::*, const char*> texts[] = {
      {&C_Varnex_Job::processing_steps, "OCR;TYPEDETECT"},
      {&C_Varnex_Job::task_Ocr_Options_PDFComplete, "1"},
      {&C_Varnex_Job::job_set_tomanualindex_after_typedetect, "1"},
      {&C_Varnex_Job::job_types_onnewtype_status, "configured"},
      {&C_Varnex_Job::job_masterkey_onnotdetected, "toconfigure"}};
  // Each value set and then each one unset again reads back as it was saved.
  for (const bool set : {true, false}) {
    SCOPED_TRACE(set ? "set" : "unset");
    // The second round loads the job the first round saved, with its options on. Clearing them
    // therefore has to overwrite stored values, which catches a save that skips zeros and blanks.
    auto job = LoadedJob();
    for (const auto& [member, value] : numbers) (*job).*member = set ? value : 0;
    for (const auto& [member, value] : texts) (*job).*member = set ? value : "";
    ASSERT_TRUE(job->Save(0));
    auto loaded = LoadedJob();
    for (size_t i = 0; i < std::size(numbers); ++i)
      EXPECT_EQ((*loaded).*numbers[i].first, (*job).*numbers[i].first) << i;
    // The index is printed on failure because a pointer to member has no readable name; it counts
    // rows in the table above.
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ((*loaded).*texts[i].first, (*job).*texts[i].first) << i;
  }
}

TEST_P(JobModelTest, OverridesOfGlobalParametersAreKeptWithTheJobInTheirOrder) {
  auto job = LoadedJob();
  int flag = 0;
  std::string value = "before";
  // A return of 0 means there is no entry. The output is still replaced by the default passed in,
  // so the earlier text must not survive.
  EXPECT_EQ(job->overrides.get_param("job_admin_email", value, flag, ""), 0);
  EXPECT_EQ(value, "");
  job->overrides.set_param("job_admin_email", "jefe@example.org");
  // The angle brackets and the ampersand have meaning in XML, so they check that the value is
  // escaped when written and restored when read.
  job->overrides.set_param("OnBatchCreated_Recipients", "a@example.org; <b & c>");
  job->overrides.set_param("OnBatchCreated_RecipientsActive", "1");
  // Setting a name again replaces its value in place: the entry stays first in the list and no
  // second one is added at the end.
  job->overrides.set_param("job_admin_email", "");  // an empty value is kept, not removed
  ASSERT_TRUE(job->Save(0));
  auto loaded = LoadedJob();
  EXPECT_EQ(loaded->overrides.entries(),
            (std::vector<varn_gparams::Entry>{{"job_admin_email", ""},
                                              {"OnBatchCreated_Recipients", "a@example.org; <b & c>"},
                                              {"OnBatchCreated_RecipientsActive", "1"}}));
  // A return of 1 says the entry was found, so the default x passed here must not be used.
  EXPECT_EQ(loaded->overrides.get_param("job_admin_email", value, flag, "x"), 1);
  EXPECT_EQ(value, "");
  // The station's own set is not touched.
  EXPECT_EQ(client_->gparams().get_param("OnBatchCreated_Recipients", value), 0);
}

TEST_P(JobModelTest, AFileWithoutTheTypeDetectionFlagTakesItFromTheSteps) {
  // The path is built from a short-lived job object, but the string is a copy and outlives it.
  // Later loads in the loop read the file at this path again.
  const std::string file = LoadedJob()->GetJobConfigDir() + "/" + C_Varnex_Job::kConfigFileName;
  for (const auto& [steps, flag] :
       {std::pair<const char*, int>{"CROP;TYPEDETECT;FIELDREAD", 1}, {"CROP;TYPESPLIT", 0}}) {
    SCOPED_TRACE(steps);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    // With the attribute gone, the loader has to work the flag out from the steps. TYPESPLIT must
    // give 0, so sharing the first letters with TYPEDETECT is not enough.
    doc.document_element().remove_attribute("type_detection_active");
    doc.document_element().child("processing_steps").text() = steps;
    ASSERT_TRUE(doc.save_file(file.c_str()));
    EXPECT_EQ(LoadedJob()->type_detection_active, flag);
  }
}

// A file written while the buttons were caption, tooltip and script only.
TEST_P(JobModelTest, ActionsOfAnOlderFileBecomeShownEnabledButtonsOfTheDefaultLook) {
  const std::string file = LoadedJob()->GetJobConfigDir() + "/" + C_Varnex_Job::kConfigFileName;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(file.c_str()));
  pugi::xml_node actions = doc.document_element().child("actions");
  // A pugixml lookup that finds nothing returns an empty node that tests as false, and appending
  // to that would do nothing. The parent is therefore created when the file has none.
  if (!actions) actions = doc.document_element().append_child("actions");
  pugi::xml_node action = actions.append_child("action");
  action.append_attribute("caption") = "Sellar";
  action.append_attribute("tooltip") = "Sella el documento";
  action.text() = "fields.Sello = '1'";
  ASSERT_TRUE(doc.save_file(file.c_str()));
  auto job = LoadedJob();
  // Shown, enabled, of the default look and without a key text.
  const varn_user_button expected{"fields.Sello = '1'", "Sellar", "Sella el documento", "", "", true, true};
  EXPECT_EQ(job->user_buttons, std::vector<varn_user_button>{expected});
  EXPECT_EQ(job->user_buttons_script, "");
}

TEST(FieldTypeNames, EachTypeCodeHasItsNameAndOthersAreText) {
  const std::pair<int, const char*> cases[] = {
      {0, "Alfanumérico"}, {2, "Fecha"},        {5, "Importe"},        {6, "Entero"},
      {7, "Numérico"},     {8, "Lista"},        {15, "Clave maestra"}, {16, "Casilla de verificación"},
      {3, "Alfanumérico"}, {-1, "Alfanumérico"}};
  for (const auto& [type, name] : cases) EXPECT_EQ(GetFieldTypeName(type), name) << type;
  varn_user_field_info field("Grupo", 0);
  EXPECT_FALSE(field.is_xsd_item());
  // The group mark alone does not make the field a group; the answer turns true only once the item
  // mark is set as well.
  field.set_property("xsd_group", "1");
  EXPECT_FALSE(field.is_xsd_group());  // a group only of the data template
  field.set_property("xsd_item", "1");
  EXPECT_TRUE(field.is_xsd_item());
  EXPECT_TRUE(field.is_xsd_group());
}

TEST_P(JobModelTest, JobParametersByKeyWithDefaults) {
  auto owned = LoadedJob();
  C_Varnex_Job& job = *owned;
  std::string value;
  // The return value tells whether the job has a stored value of its own. On false the output is
  // still filled with a default, so callers can use it without looking at the result.
  EXPECT_FALSE(qmk_job::get_param(*client_, job.GetGuid(), "input_allows_moveonindexview", value, ""));
  EXPECT_EQ(value, "1");
  EXPECT_FALSE(qmk_job::get_param(*client_, job.GetGuid(), "input_view_gridonopen", value, "0"));
  EXPECT_EQ(value, "0");
  EXPECT_FALSE(qmk_job::get_param(*client_, job.GetGuid(), "free_key", value, "x"));
  EXPECT_EQ(value, "x");
  // Written under the job's name and then read under its GUID, its name and the joined form, so
  // all of them must lead to the same job.
  ASSERT_TRUE(qmk_job::set_param(*client_, kJob, "input_view_gridonopen", "1"));
  for (const std::string& key : {job.GetGuid(), std::string(kJob), std::string(kJob) + "@" + job.GetGuid()}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(qmk_job::get_param(*client_, key, "input_view_gridonopen", value, "0"));
    EXPECT_EQ(value, "1");
  }
  ASSERT_TRUE(qmk_job::delete_param(*client_, job.GetGuid(), "input_view_gridonopen"));
  EXPECT_FALSE(qmk_job::get_param(*client_, job.GetGuid(), "input_view_gridonopen", value, "0"));
  ASSERT_TRUE(qmk_job::unlink_job_to_varnex(*client_, job.GetGuid()));
  // Unlinking takes the job out of the database, so its name no longer resolves to an id. This
  // stays last because the parameter calls above need the link.
  EXPECT_EQ(qmk_job::resolve_job_id(*client_, kJob), "");
}

// A job folder without its qmv_jobs row loads by its key, its id or its folder; linking it
// records the folder, so the linked job loads by its key through the row.
TEST_P(JobModelTest, AnUnlinkedFolderLoadsAndLinksWithItsFolder) {
  C_Varnex_Job made(*client_, 0);
  // The folder and the name differ on purpose: a load that mistook one for the other would fail
  // for at least one of the keys tried below.
  made.basedir = "Suelto";
  made.Name = "Albaranes";
  ASSERT_TRUE(made.Save(0));
  ASSERT_TRUE(qmk_job::unlink_job_to_varnex(*client_, made.GetGuid()));
  const std::string key = "Albaranes@" + made.GetGuid();
  for (const std::string& name : {key, made.GetGuid(), std::string("Suelto")}) {
    SCOPED_TRACE(name);
    C_Varnex_Job loaded(*client_, 0);
    ASSERT_TRUE(loaded.Load(name, "", 1, 0));
    EXPECT_EQ(loaded.job_basedir(), "Suelto");
    EXPECT_EQ(loaded.Name, "Albaranes");
  }
  C_Varnex_Job unknown(*client_, 0);
  // The name is right but the GUID is new, so a match on the name part alone must not be enough to
  // load the job.
  EXPECT_FALSE(unknown.Load("Albaranes@" + NewGuidString(), "", 1, 0));

  ASSERT_TRUE(qmk_job::link_job_to_varnex(*client_, made.GetGuid(), "Albaranes", "", ""));
  qmk_recordset rs(*client_);
  rs.add_param_id("id", made.GetGuid());
  ASSERT_TRUE(rs.do_select("SELECT job_basedir FROM qmv_jobs WHERE id_job = :id"));
  ASSERT_FALSE(rs.is_eof());
  EXPECT_EQ(rs.get_val_string("job_basedir"), "Suelto");
}

// The type rows follow the job's type files: a missing row comes back with the file's name,
// a row whose file is gone goes, and a kept row keeps its status.
TEST_P(JobModelTest, TypeRowsAreMadeToMatchTheTypeFiles) {
  auto owned = LoadedJob();
  C_Varnex_Job& job = *owned;
  // Each type plays one case: one keeps both its file and its row, one loses its row, and one
  // loses its file.
  C_Varnex_Shared_Type kept(*client_), lost(*client_), gone(*client_);
  for (auto [type, name] : {std::pair{&kept, "Factura"}, {&lost, "Albaran"}, {&gone, "Recibo"}}) {
    type->name = name;
    ASSERT_TRUE(type->Save(job));
  }
  ASSERT_TRUE(kept.db_SetStatus(job, "configured", ""));
  // Deletes the file behind the object's back and leaves the row, while the statement below does
  // the reverse for the other type.
  std::filesystem::remove(job.GetDocTypesDir() + "/" + gone.GetGuid() + ".xml");
  qmk_recordset remove(*client_);
  remove.add_param_id("id", lost.GetGuid());
  ASSERT_EQ(remove.execute_or_throw("DELETE FROM qmv_jobtypes WHERE id_type = :id"), 1);

  // Two files are left on disk, Factura and Albaran, and the count follows the files even though
  // the rows at this moment are Factura and Recibo.
  EXPECT_EQ(job.LoadTypesV2(0), 2);
  ASSERT_TRUE(job.check_job_types_database(""));
  qmk_recordset rs(*client_);
  rs.add_param_id("job", job.GetGuid());
  ASSERT_TRUE(rs.do_select("SELECT name, status FROM qmv_jobtypes WHERE id_job = :job ORDER BY name"));
  std::vector<std::string> rows;
  for (; !rs.is_eof(); rs.move_next()) rows.push_back(rs.get_val_string("name") + ":" + rs.get_val_string("status"));
  // The recreated Albaran row has its name back from the file but no status, since the status was
  // kept only in the deleted row.
  EXPECT_EQ(rows, (std::vector<std::string>{"Albaran:", "Factura:configured"}));
}

// One editor at a time checks a document type out; the wrong user cannot check it in.
TEST_P(JobModelTest, DocumentTypesRoundTripAndCheckOutToOneEditor) {
  auto owned = LoadedJob();
  C_Varnex_Job& job = *owned;
  C_Varnex_Shared_Type type(*client_);
  type.name = "Factura proveedor";
  C_Varnex_Shared_Type_DataField* zone = type.AddField("Importe");
  zone->has_zone = 1;
  // Zero stands for the first-page rule and a negative number for that page only, so -2 ties the
  // zone to page 2.
  zone->left = 10.5f, zone->top = 20, zone->right = 60, zone->bottom = 30, zone->page_rule = -2;
  zone->template_left = 11, zone->template_bottom = 31.5f;
  zone->properties["Charset"] = "0123456789,.";
  // This is the property that SearchType() reads, as the check after loading shows; renaming
  // either one alone breaks the pair.
  zone->properties["Davezar"] = "1";
  zone->properties["ocrengine"] = "Tesseract (free)";
  zone->properties["dateformat"] = "dd/MM/yyyy";
  ASSERT_TRUE(type.Save(job));
  C_Varnex_Shared_Type loaded(*client_);
  ASSERT_TRUE(loaded.Load(job, "{" + type.GetGuid() + "}"));
  EXPECT_EQ(loaded.GetTypeName(), "Factura proveedor");
  ASSERT_NE(loaded.GetField("Importe"), nullptr);
  EXPECT_FLOAT_EQ(loaded.GetField("Importe")->left, 10.5f);
  EXPECT_EQ(loaded.GetField("Importe")->page_rule, -2);
  EXPECT_FLOAT_EQ(loaded.GetField("Importe")->template_left, 11);
  EXPECT_FLOAT_EQ(loaded.GetField("Importe")->template_bottom, 31.5f);
  EXPECT_EQ(loaded.GetField("Importe")->Charset(), "0123456789,.");
  // The reading settings the canvas's tooltips show come back through their accessors.
  EXPECT_EQ(loaded.GetField("Importe")->SearchType(), "1");
  EXPECT_EQ(loaded.GetField("Importe")->OcrEngine(), "Tesseract (free)");
  EXPECT_EQ(loaded.GetField("Importe")->DateFormat(), "dd/MM/yyyy");
  EXPECT_EQ(loaded.GetField("Importe")->CaptureLine(), "");
  EXPECT_EQ(C_Varnex_Shared_Type::GetTypeName(job, type.GetGuid()), "Factura proveedor");
  // An id that is really a path must be refused, because the id becomes part of the name of the
  // file to open.
  EXPECT_FALSE(loaded.Load(job, "../../etc/passwd"));

  // A type file of the first form names the zone's page: page 1 reads as the first-page rule,
  // page P as P only.
  const std::string file = job.GetDocTypesDir() + "/" + varn_canonical_id(type.GetGuid()) + ".xml";
  for (const auto& [page, rule] : {std::pair{"1", 0}, std::pair{"3", -3}}) {
    pugi::xml_document old_form;
    ASSERT_TRUE(old_form.load_file(file.c_str()));
    pugi::xml_node saved = old_form.document_element().child("fields").child("field");
    saved.remove_attribute("page_rule");
    // Appending an attribute in pugixml does not replace one of the same name. Without this
    // removal the second pass would leave page twice in the element, with the old value found
    // first.
    saved.remove_attribute("page");
    saved.append_attribute("page") = page;
    ASSERT_TRUE(old_form.save_file(file.c_str()));
    C_Varnex_Shared_Type old_type(*client_);
    ASSERT_TRUE(old_type.Load(job, type.GetGuid()));
    EXPECT_EQ(old_type.GetField("Importe")->page_rule, rule) << page;
  }

  // A zone linked to a trigger follows where the trigger was found on the page.
  zone->properties["linkedtriggers"] = "NIF|TOTAL";
  zone->properties["trigger_offset_x"] = "5";
  zone->properties["trigger_offset_y"] = "-2.5";
  varn_item page(nullptr, varn_item::page, "P");
  // The page has no trigger values yet, so there is nothing to follow and the zone must stay where
  // it is.
  EXPECT_FALSE(C_Varnex_Shared_Type::C_Varnex_Shared_Type_DataField_CheckUpdatedLinkedPosition(zone, &page, nullptr,
                                                                                               nullptr, nullptr));
  // Only TOTAL, the second of the linked names, is marked as found, so the search has to go past
  // NIF. Its position is stored on the page as text.
  page.set_FieldValue("trigger_stat_TOTAL", "1", 0);
  page.set_FieldValue("trigger_tx_TOTAL", "100.0000", 0);
  page.set_FieldValue("trigger_ty_TOTAL", "50.0000", 0);
  EXPECT_TRUE(C_Varnex_Shared_Type::C_Varnex_Shared_Type_DataField_CheckUpdatedLinkedPosition(zone, &page, nullptr,
                                                                                              nullptr, nullptr));
  // Left is 100 + 5 = 105 and top is 50 - 2.5 = 47.5. The zone keeps its size of 49.5 by 10, from
  // 10.5 to 60 and from 20 to 30, so right becomes 154.5 and bottom 57.5.
  EXPECT_FLOAT_EQ(zone->left, 105);
  EXPECT_FLOAT_EQ(zone->top, 47.5);
  EXPECT_FLOAT_EQ(zone->right, 154.5);
  EXPECT_FLOAT_EQ(zone->bottom, 57.5);

  C_Varnex_Batch batch(*client_, 0, &job);
  // A client of its own makes the second editor a separate session, so the lock has to be seen
  // through the database and not through shared memory.
  auto other = NewBatchClient();
  C_Varnex_Shared_Type theirs(*other);
  ASSERT_TRUE(theirs.Load(job, type.GetGuid()));
  EXPECT_TRUE(loaded.db_CheckOut(&batch, "user-a"));
  EXPECT_FALSE(theirs.db_CheckOut(&batch, "user-b"));
  EXPECT_FALSE(theirs.db_CanEditType(job, "user-b"));
  // The right to edit follows the user name and not the object or client that made the check-out,
  // so user-a is accepted here as well.
  EXPECT_TRUE(theirs.db_CanEditType(job, "user-a"));
  EXPECT_FALSE(theirs.db_CheckIn(job, "user-b"));
  EXPECT_TRUE(loaded.db_CheckIn(job, "user-a"));
  // Works only because user-a's check-in released the type; the refused attempt by user-b two
  // steps earlier must have left the lock alone.
  EXPECT_TRUE(theirs.db_CheckOut(&batch, "user-b"));

  ASSERT_TRUE(loaded.db_SetStatus(job, "configured", "user-a"));
  std::string status;
  EXPECT_TRUE(qmk_doctype::get_type_status(*client_, type.GetGuid(), status));
  EXPECT_EQ(status, "configured");
  // A group is visible until it has been hidden, so a type with nothing stored for the group
  // answers true.
  EXPECT_TRUE(C_Varnex_Shared_Type::is_group_visible_in_doc_type(*client_, type.GetGuid(), "/factura/iva"));
  ASSERT_TRUE(C_Varnex_Shared_Type::set_group_visible_in_doc_type(*client_, type.GetGuid(), "/factura/iva", false));
  EXPECT_FALSE(C_Varnex_Shared_Type::is_group_visible_in_doc_type(*client_, type.GetGuid(), "/factura/iva"));
  ASSERT_TRUE(C_Varnex_Shared_Type::DeleteType(*client_, job, type.GetGuid()));
  EXPECT_FALSE(qmk_doctype::get_type_status(*client_, type.GetGuid(), status));
  EXPECT_FALSE(loaded.Load(job, type.GetGuid()));
}

TEST_P(JobModelTest, NotesOfDocumentsAndTypes) {
  const std::string doc = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
  for (const char* table : {"qmv_notes_document", "qmv_notes_document_type"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(qmk_notes::get_notes_count(*client_, table, doc), 0);
    ASSERT_TRUE(qmk_notes::save_note(*client_, table, doc, "ana", "Falta la fecha", "OPEN"));
    ASSERT_TRUE(qmk_notes::save_note(*client_, table, doc, "luis", "", "OPEN"));
    std::vector<qmk_note> notes;
    ASSERT_TRUE(qmk_notes::get_notes(*client_, table, doc, notes));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(qmk_notes::get_notes_count(*client_, doc, table), 2) << "either argument order";
    // Found by author because the test does not rely on the order in which the notes come back.
    auto first = std::find_if(notes.begin(), notes.end(), [](const qmk_note& n) { return n.author == "ana"; });
    ASSERT_NE(first, notes.end());
    EXPECT_EQ(first->text, "Falta la fecha");
    // Deleting a note only changes its status. Both notes are still listed afterwards, one of them
    // marked DELETED, and the change may be made by someone other than its author.
    EXPECT_TRUE(qmk_notes::set_note_status(*client_, table, first->id, "DELETED", "luis"));
    ASSERT_TRUE(qmk_notes::get_notes(*client_, table, doc, notes));
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](const qmk_note& n) { return n.state == "DELETED"; }), 1);
  }
  // A table name cannot be bound as a parameter in SQL, so it has to be checked before use. A
  // table that does not hold notes is refused when saving and counts as 0 when reading.
  EXPECT_FALSE(qmk_notes::save_note(*client_, "qmv_users", doc, "ana", "x", "OPEN"));
  EXPECT_EQ(qmk_notes::get_notes_count(*client_, "qmv_users; DROP TABLE qmv_users", doc), 0);
}

TEST_P(JobModelTest, MasterKeyStoreAndFieldMasks) {
  auto owned = LoadedJob();
  C_Varnex_Job& job = *owned;
  // This key is put in the job's memory and never saved, yet the store reports it as existing, so
  // the store looks at the job as well as at its own values.
  job.masterkeys["B11111111"]["T"] = 1;
  varn_masterkey_params store(*client_, job);
  EXPECT_TRUE(store.key_exist("B11111111"));
  EXPECT_FALSE(store.key_exist("B22222222"));
  ASSERT_TRUE(store.set_key_value("", "WEBGRPST_Totales", "0"));
  ASSERT_TRUE(store.set_key_value("B22222222", "MKV", "stamp"));
  EXPECT_TRUE(store.key_exist("B22222222"));
  EXPECT_EQ(store.get_key_value("B22222222", "MKV", 0, 1), "stamp");
  EXPECT_EQ(store.get_key_value("B22222222", "WEBGRPST_Totales", 0, 0), "");
  // Nothing was stored for this name under B22222222. With both flags at 1 the lookup still finds
  // the value 0 stored by the first call, and with both at 0 it does not.
  EXPECT_EQ(store.get_key_value("B22222222", "WEBGRPST_Totales", 1, 1), "0");
  ASSERT_TRUE(store.delete_key_value("B22222222", "MKV"));
  EXPECT_EQ(store.get_key_value("B22222222", "MKV", 0, 1), "");

  ASSERT_TRUE(mkv_validate::save_fld_mask(*client_, "B22222222", "Importe", "#.##0,00"));
  // Saving the same mask for the same field again succeeds but adds nothing, so the list below has
  // one entry.
  ASSERT_TRUE(mkv_validate::save_fld_mask(*client_, "B22222222", "Importe", "#.##0,00"));
  auto masks = mkv_validate::get_fld_masks(*client_, "B22222222", "Importe");
  ASSERT_EQ(masks.size(), 1u);
  // The mask id alone is not enough to delete: the master key has to match too, and the mask is
  // still there for the next call.
  EXPECT_FALSE(mkv_validate::delete_fld_mask_by_id(*client_, "OTHER", masks[0].first));
  EXPECT_TRUE(mkv_validate::delete_fld_mask_by_id(*client_, "B22222222", masks[0].first));
  EXPECT_TRUE(mkv_validate::get_fld_masks(*client_, "B22222222", "Importe").empty());
}

// Parameterised tests run only through an instantiation such as this one. The two plain tests
// above need neither the fixture nor a parameter.
CORE_INSTANTIATE_ENGINES(JobModelTest);

}  // namespace
