#pragma once
// The processing step "TYPEDETECT" in its first form: gives each document without a type
// (`shared_type_id`) the first of
//   1. the type that a trigger fixed (`sys_forcedtype` "3" with `sys_forcedtype_trigger_srcid`);
//   2. the master key's default type of the job ("def_doc_type_<job id>");
//   3. a type of the job whose sample page looks like the document's first page;
//   4. with the job's learning on ("Allows to learn new document types."), a new type made from
//      the document: named after its key, sample page its first page, "toconfigure", linked
//      to its key.
// `sys_forcedtype` tells which: "3" trigger, "1" default, "0" recognised or learned.

#include <string>

class C_Varnex_Batch;
class C_Varnex_Job;
class C_Varnex_Shared_Type;
class varn_client;
class varn_item;

class TypeDetection {
 public:
  TypeDetection(varn_client& client, C_Varnex_Batch& batch);

  // Nonzero when the document has a type afterwards.
  int DetectDocument(varn_item* document);

  // Whether two page images look alike: both in grey at a small common size differ by a
  // mean of less than kSameLayoutDifference (of 255).
  static bool SameLayout(const std::string& image_a, const std::string& image_b);
  static constexpr double kSameLayoutDifference = 12.0;

 private:
  bool Apply(varn_item* document, const std::string& type_id, const char* reason);
  std::string MatchingSampleType(varn_item* document);
  std::string LearnType(varn_item* document, const std::string& masterkey);

  varn_client& client_;
  C_Varnex_Batch& batch_;
  C_Varnex_Job& job_;
};
