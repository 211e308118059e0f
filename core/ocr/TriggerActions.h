#pragma once
// The processing step "PRETRIGGERS": finds each document's triggers before its type
// (C_Varnex_Batch::ExecuteBatchDocActionsBeforeType) and carries out the actions of the
// triggers found:
//   "splitfirstpage"                  the page found on starts a new document;
//   "splitlastpage"                   the page found on ends its document;
//   "splitwhentriggerchangefirstpage" a page whose found text differs from the one found
//                                     before it in the document starts a new document;
//   "splitwhentriggerchangelastpage"  at such a change, the page found before it ends its
//                                     document (the pages between go with the next);
//   "reportsplit"                     a listing is split by the text found on its pages: a
//                                     page where the text is found first, or differs from
//                                     the one found before it, starts a new document (the
//                                     pages before the first find stay a document of their
//                                     own; pages without it stay with the part before them);
//   "flagpage", "flagdocument"        the page or the document is marked to be ignored
//                                     ("sysval_flagged" "1");
//   "deletepage", "deletedocument"    the page or the whole document is removed;
//   "vbscript"                        the trigger's script (its setting "trigger_script")
//                                     runs once on each document it was found in, after the
//                                     splits, with the event "OnTrigger: <name>".
// A trigger that forces a type (`trigger_forcetype` "true") and is found gives the document
// "sys_forcedtype" "3" and "sys_forcedtype_trigger_srcid" the forced type, which type
// detection then applies. RunAfterType finds the triggers a document's type owns once it has
// its type and runs their actions the same way (the parts it splits off have no type yet).
// The other actions ("createfieldposlink", "hrefline",
// "hideTrigger", "nothing") act when zones are read or drawn.

#include <set>
#include <string>
#include <vector>

class C_Varnex_Batch;
class C_Varnex_Shared_OCR_Trigger;
class C_Varnex_Shared_Type;
class varn_client;
class varn_item;

class TriggerActions {
 public:
  // The setting that holds a "vbscript" trigger's script.
  static constexpr const char* kScriptSetting = "trigger_script";

  TriggerActions(varn_client& client, C_Varnex_Batch& batch) : client_(client), batch_(batch) {}

  // Finds the triggers of the document and runs their actions; the documents it became
  // (itself first, then those split off; none when it was deleted).
  std::vector<varn_item*> RunDocument(varn_item* document);
  // Finds the triggers the document's type owns and runs their actions; the documents it
  // became, as RunDocument.
  std::vector<varn_item*> RunAfterType(varn_item* document, const C_Varnex_Shared_Type& type);

 private:
  static bool FoundOn(varn_item* page, const C_Varnex_Shared_OCR_Trigger& trigger);
  static bool FoundIn(varn_item* document, const C_Varnex_Shared_OCR_Trigger& trigger);
  static std::string FoundText(varn_item* page, const C_Varnex_Shared_OCR_Trigger& trigger);
  // The positions (from 1) of the pages where the trigger's action starts a new document.
  std::set<int> SplitPositions(varn_item* document, const C_Varnex_Shared_OCR_Trigger& trigger) const;
  // Runs the actions of the triggers found in the document: removals and flags, then the
  // splits, then, on each part, the forced types and the scripts. With `type` the triggers
  // are the type's, found again on each part.
  std::vector<varn_item*> RunActions(varn_item* document, const std::vector<C_Varnex_Shared_OCR_Trigger*>& triggers,
                                     const C_Varnex_Shared_Type* type);
  void ForceType(varn_item* document, const C_Varnex_Shared_OCR_Trigger& trigger);
  // Removes or flags; true when the document is gone.
  bool RemoveOrFlag(varn_item* document, const C_Varnex_Shared_OCR_Trigger& trigger);
  // Runs the scripts of the "vbscript" triggers found in the document. A script that fails
  // leaves "trigger_script_error_<t>" on the document (and the trace); one that runs clears it.
  void RunScripts(varn_item* document, const std::vector<C_Varnex_Shared_OCR_Trigger*>& triggers);

  varn_client& client_;
  C_Varnex_Batch& batch_;
  std::set<std::string> without_script_;  // "vbscript" triggers without a script, traced once
};
