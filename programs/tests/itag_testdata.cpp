/*
 * Builds a job with its pattern tables, value list and document type, and then a batch of two
 * documents, the first of them holding ready-made candidates. The job comes first, because the
 * batch finds the type by name and the tags by their pattern text, both as stored by
 * EnsureItagJob. Guids join the parts: the type's guid binds a tag and an ignore entry, and the
 * tags' guids go into the candidates. Both entry points return early when their data is already
 * there, so a second call does not add it twice.
 */
#include "itag_testdata.h"
#include "processed_testdata.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/client/varn_patterns_man.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_user_field_info.h>
#include <core/ocr/pat_res_candidate_list.h>
#include <core/ocr/pat_res_scoring_learning.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

namespace {

// Returns false so that callers can write "return Fail(...)", or "x || Fail(...)", which prints
// only when x is false.
bool Fail(const std::string& what) {
  std::cerr << "Zaredor-Udu fixture: " << what << std::endl;
  return false;
}

// Reloads the job's types before searching, since the type is saved through an object of its own
// and not through job.types. The result is empty when no type has the name.
std::string FacturaId(C_Varnex_Job& job) {
  job.LoadTypesV2();
  for (const auto& type : job.types)
    if (type->name == "Factura") return varn_canonical_id(type->GetGuid());
  return "";
}

// The number is part of the file name, so the pages of one batch do not overwrite each other.
// cv::Mat takes rows before columns: the page is 560 high and 400 wide.
std::string DrawPage(const std::filesystem::path& folder, int number) {
  cv::Mat image(560, 400, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::putText(image, "Pedido " + std::to_string(number), cv::Point(40, 120), cv::FONT_HERSHEY_SIMPLEX, 1.2,
              cv::Scalar(0, 0, 0), 2);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / ("itag_" + std::to_string(number) + ".png")).string();
  cv::imwrite(path, image);
  return path;
}

// The two flags choose the scope of a tag: by_key ties it to the key "P1", by_type to the type id
// given to AddTags, and with neither set both arguments stay empty and the tag is global.
struct Tag {
  const char* table;
  const char* pattern;
  const char* value;
  bool by_key, by_type;
};

// Adds the three tables before the tags that name them. type_id must come from the saved type, or
// the "Referencia" tag would not be bound to it.
bool AddTags(varn_client& client, const std::string& type_id) {
  varn_patterns_man& patterns = client.patterns_man();
  for (const char* table : {"SUPPLIERS_LIST", "ES_Referencia", "INVOICE_TOTALS"})
    if (!patterns.add_pattern_list(table)) return Fail("cannot add the table " + std::string(table));
  const Tag tags[] = {{"SUPPLIERS_LIST", "ACME S.A.", "P1", false, false},
                      {"SUPPLIERS_LIST", "Beta SL", "P2", false, false},
                      {"ES_Referencia", "Nº pedido", "%RIGHTCODE%", true, false},
                      {"ES_Referencia", "Referencia", "%NEARESTCODE%", false, true},
                      {"ES_Referencia", "Ref. cliente", "ACME-REF", false, false},
                      {"ES_Referencia", "Ref. interna", "INT-9", false, false}};
  for (const Tag& tag : tags)
    if (patterns.add_pattern(-1, 0, tag.table, tag.pattern, "", tag.value, "fuz:0", "1", "", "",
                             tag.by_type ? type_id : "", "", "", tag.by_key ? "P1" : "", "", "", "", "", "", "", "", 0,
                             0, 0, 0, 0.0, 0.0, 0) <= 0)
      return Fail("cannot add the tag " + std::string(tag.pattern));
  // Two-digit padding keeps text order equal to number order: "Total 09" sorts before "Total 10".
  for (int i = 1; i <= 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Total %02d", i);
    if (patterns.add_pattern(-1, 0, "INVOICE_TOTALS", name, "", "%NEARESTAMOUNT%", "fuz:0|$INV_TOTALS", "1", "", "", "",
                             "", "", "", "", "", "", "", "", "", "", 0, 0, 0, 0, 0.0, 0.0, 0) <= 0)
      return Fail("cannot add a total");
  }
  return true;
}

// Compares the pattern text exactly, case and accents included, and returns the first match; an
// unknown pattern gives an empty guid.
std::string GuidOf(varn_client& client, const std::string& table, const std::string& pattern) {
  varn_patterns_list list;
  client.patterns_man().fill_pattern_list(table, list, "", "", "", "", 0, "", "", "", "", "");
  for (const varn_label_pattern& record : list.items)
    if (record.pattern == pattern) return record.guid;
  return "";
}

// Writes one "label|code" pair per line, such as "Ciudad 07|C07": 20 numbered lines and two fixed
// ones. The stream closes when the function returns, which flushes the file.
void WriteList(const C_Varnex_Job& job) {
  std::filesystem::create_directories(job.GetJobConfigDir() + "/lists");
  std::ofstream list(job.GetJobConfigDir() + "/lists/Ciudades.txt");
  for (int i = 1; i <= 20; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "Ciudad %02d|C%02d\n", i, i);
    list << line;
  }
  list << "Madrid|MAD\nA & B|AB\n";
}

// The text joins label and result, as in "Nº pedido PED-1". All candidates share the same two
// boxes, so they differ by guid, texts and score; the caller sets the flags for taken, switched
// off or ignored.
pat_res_candidate Candidate(const std::string& guid, const char* label, const char* result, double score) {
  pat_res_candidate c;
  c.pattern_guid = guid;
  c.label = label;
  c.text = std::string(label) + " " + result;
  c.result = result;
  c.page = 1;
  c.score = score;
  c.key_type = 1;
  c.text_rect[0] = 40, c.text_rect[1] = 90, c.text_rect[2] = 200, c.text_rect[3] = 130;
  c.data_rect[0] = 210, c.data_rect[1] = 90, c.data_rect[2] = 330, c.data_rect[3] = 130;
  return c;
}

}  // namespace

// The order of the steps matters: the type is saved into a saved job, AddTags needs the type's id,
// and the ignore entry at the end needs the guid of a tag that AddTags has stored.
bool EnsureItagJob(varn_client& client, C_Varnex_Job& job) {
  if (job.Load(kItagJob, "", 0, 0)) return true;
  job.basedir = kItagJob;
  job.Name = kItagJob;
  // The pattern_list values must match the table names in AddTags, which creates those tables
  // further on.
  job.AddUserField("Proveedor", varn_user_field_info::type_text)->set_property("pattern_list", "SUPPLIERS_LIST");
  job.AddUserField("Referencia", varn_user_field_info::type_text)->set_property("pattern_list", "ES_Referencia");
  job.AddUserField("Importe", varn_user_field_info::type_amount)->set_property("pattern_list", "INVOICE_TOTALS");
  job.AddUserField("Ciudad", varn_user_field_info::type_list)
      ->set_property("list_settings", "<varn_lst_fld><listname>Ciudades</listname></varn_lst_fld>");
  // This text field is tied to the list by list_name, whereas "Ciudad" names the same list inside
  // its list_settings.
  varn_user_field_info* destination = job.AddUserField("Destino", varn_user_field_info::type_text);
  destination->set_property("list_name", "Ciudades");
  destination->set_property("list_alias_first", "1");
  varn_user_field_info* paid = job.AddUserField("Pagada", varn_user_field_info::type_checkbox);
  paid->set_property("checked_text", "Si");
  paid->set_property("unchecked_text", "No");
  job.AddUserField("Notas", varn_user_field_info::type_text);
  job.masterkey_fields = {"Proveedor"};
  job.masterkeys_title = "Proveedor";
  job.itag_fields = {"Proveedor"};
  job.flow_stages = {"input", "process", "index", "export"};
  job.CheckFieldPatternsTriggers();
  // "Pagada" has no pattern_list, so its trigger is added and linked by hand.
  job.AddTrigger("itag_Pagada")->linked_field = "Pagada";
  if (!job.Save(0)) return Fail("cannot save the job");
  C_Varnex_Shared_Type type(client);
  type.name = "Factura";
  if (!type.Save(job)) return Fail("cannot save the type");
  WriteList(job);
  const std::string type_id = FacturaId(job);
  if (!AddTags(client, type_id)) return false;
  // The tag itself stays global; the ignore entry pairs its guid with this one type.
  pat_res_scoring_learning learning(client);
  return learning.add_user_ignoreitag_ondoctype(GuidOf(client, "ES_Referencia", "Ref. cliente"), type_id) ||
         Fail("cannot ignore a tag");
}

// Expects the job from EnsureItagJob. A batch that already holds an item is left as it is.
bool EnsureItagBatch(varn_client& client, C_Varnex_Job& job) {
  C_Varnex_Batch batch(client, 0, &job);
  if (!batch.Load(kItagJob, kItagBatch, 0, 0, "created")) return Fail("batch: " + batch.GetLastErrorText());
  if (batch.GetFS().get_item_count() > 0) return true;
  const std::filesystem::path pages = std::filesystem::path(client.folders().temp_folder) / "itag_testdata";
  const std::string type_id = FacturaId(job);
  for (int d = 1; d <= 2; ++d) {
    varn_item* document = batch.StartNewDoc();
    document->set_FieldValue("doc_status", "manual_index", 0);
    // Document 2 skips this block and the candidates below, so it gets just its state and a page.
    if (d == 1) {
      document->set_FieldValue("Proveedor", "P1", 0);
      C_Varnex_Shared_Type type(client);
      if (!type.Load(job, type_id) || !batch.SetDocumentType(document, &type, 0)) return Fail("cannot type");
      // Needs the type after its Load, because the version is copied from it.
      MarkProcessed(document, type);
      document->set_FieldValue("sys_lang_code1", "es", 0);
      document->set_FieldValue("sys_lang_name1", "Español", 0);
      // Holds the label in lower case, while the pattern and the candidate's label are written "Nº
      // pedido".
      document->set_FieldValue("sysval_dbLookupField_Referencia", "nº pedido", 0);
      document->set_FieldValue("Referencia", "PED-1", 0);
    }
    if (batch.AddElementToJob(0, DrawPage(pages, d), "") != 1) return Fail("cannot add a page");
    batch.EndLastDocument();
    if (d != 1) continue;
    // The order counts: the flags below are set by index, so moving an entry would flag another
    // candidate.
    std::vector<pat_res_candidate> reference = {
        Candidate(GuidOf(client, "ES_Referencia", "Nº pedido"), "Nº pedido", "PED-1", 0.9),
        Candidate(GuidOf(client, "ES_Referencia", "Referencia"), "Referencia", "REF-2", 0.5),
        Candidate(GuidOf(client, "ES_Referencia", "Ref. interna"), "Ref. interna", "INT-9", 0.3),
        Candidate(GuidOf(client, "ES_Referencia", "Ref. cliente"), "Ref. cliente", "ACME-REF", 0.2)};
    reference[0].selected = 1;
    reference[2].active = 0;
    reference[3].ignored = 1;
    reference[3].ignored_type = type_id;
    const std::string beta = GuidOf(client, "SUPPLIERS_LIST", "Beta SL");
    // Two entries share the guid of "Beta SL", so here a guid alone does not tell candidates
    // apart; their scores, 0.4 and 0.1, do.
    std::vector<pat_res_candidate> supplier = {
        Candidate(GuidOf(client, "SUPPLIERS_LIST", "ACME S.A."), "ACME S.A.", "P1", 0.8),
        Candidate(beta, "Beta SL", "P2", 0.4), Candidate(beta, "Beta SL", "P2", 0.1)};
    if (!save_pat_res_candidate_vector("Referencia", document, reference) ||
        !save_pat_res_candidate_vector("Proveedor", document, supplier))
      return Fail("cannot keep the candidates");
  }
  // Removed after the loop, because each pass draws its page into this folder.
  std::filesystem::remove_all(pages);
  if (!batch.Save("")) return Fail("batch: cannot save: " + batch.GetLastErrorText());
  return batch.db_sync_batch() || Fail("batch: cannot synchronise");
}
