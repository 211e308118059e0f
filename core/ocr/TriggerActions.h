#pragma once
// The processing step "PRETRIGGERS": finds each document's triggers before its type
// (C_Varnex_Batch::ExecuteBatchDocActionsBeforeType) and carries out the actions of the
// triggers found:
//   "splitfirstpage"                  the page found on starts a new document;
//   "splitlastpage"                   the page found on ends its document;
//   "splitwhentriggerchangefirstpage" a page whose found text differs from the one found
//                                     before it in the document starts a new document;
//   "splitwhentriggerchangelastpage"  the page before such a change ends its document;
//   "flagpage", "flagdocument"        the page or the document is marked to be ignored
//                                     ("sysval_flagged" "1");
//   "deletepage", "deletedocument"    the page or the whole document is removed.
// A trigger that forces a type (`trigger_forcetype` "true") and is found gives the document
// "sys_forcedtype" "3" and "sys_forcedtype_trigger_srcid" the forced type, which type
// detection then applies. The other actions ("createfieldposlink", "hrefline", "hideTrigger",
// "nothing", …) act when zones are read or drawn; "vbscript" and "reportsplit" are not run by
// processing (a trace line says so once per run).

#include <set>
#include <string>
#include <vector>

class C_Varnex_Batch;
class C_Varnex_Shared_OCR_Trigger;
class varn_item;

class TriggerActions {
 public:
  explicit TriggerActions(C_Varnex_Batch& batch) : batch_(batch) {}

  // Finds the triggers of the document and runs their actions; the documents it became
  // (itself first, then those split off; none when it was deleted).
  std::vector<varn_item*> RunDocument(varn_item* document);

 private:
  static bool FoundOn(varn_item* page, const C_Varnex_Shared_OCR_Trigger& trigger);
  static std::string FoundText(varn_item* page, const C_Varnex_Shared_OCR_Trigger& trigger);
  // The positions (from 1) of the pages where the trigger's action starts a new document.
  std::set<int> SplitPositions(varn_item* document, const C_Varnex_Shared_OCR_Trigger& trigger) const;
  void ForceType(varn_item* document, const C_Varnex_Shared_OCR_Trigger& trigger);
  // Removes or flags; true when the document is gone.
  bool RemoveOrFlag(varn_item* document, const C_Varnex_Shared_OCR_Trigger& trigger);

  C_Varnex_Batch& batch_;
  std::set<std::string> reported_;  // actions processing does not run, traced once
};
