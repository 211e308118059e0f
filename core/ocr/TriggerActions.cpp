/*
 * Turns the trigger finds stored on a document's pages into changes of that document. RunDocument
 * and RunAfterType first have the batch search for triggers, and go on to RunActions only when
 * some page was found on. RunActions keeps a fixed order: removals and flags, then one split for
 * the positions of all split triggers together, then forced types and scripts on each resulting
 * part. The finds are read from page fields named after the trigger, so the search must come
 * before the helpers here.
 */
#include "TriggerActions.h"

#include "batch/C_Varnex_Batch.h"
#include "batch/varn_item.h"
#include "client/varn_client.h"
#include "job/C_Varnex_Shared_OCR_Trigger.h"
#include "log/CoreLog.h"
#include "script/CScripter.h"
#include "script/varn_script_batch.h"
#include "script/varn_script_document.h"

namespace {

bool IsSplit(const std::string& action) { return action.rfind("split", 0) == 0 || action == "reportsplit"; }

}  // namespace

bool TriggerActions::FoundOn(varn_item* page, const C_Varnex_Shared_OCR_Trigger& trigger) {
  return page->get_FieldValue("trigger_stat_" + trigger.trigger_name) == "1";
}

bool TriggerActions::FoundIn(varn_item* document, const C_Varnex_Shared_OCR_Trigger& trigger) {
  for (int p = 0; p < document->get_item_count(); ++p)
    if (FoundOn(document->get_item(p), trigger)) return true;
  return false;
}

// Keeps what follows the first colon, so "text:No: 12" gives "No: 12"; a condition without a colon
// is taken whole.
std::string TriggerActions::FoundText(varn_item* page, const C_Varnex_Shared_OCR_Trigger& trigger) {
  const std::string condition = page->get_FieldValue("trigger_condition_" + trigger.trigger_name);
  const size_t colon = condition.find(':');
  return colon == std::string::npos ? condition : condition.substr(colon + 1);
}

// Walks the pages once, remembering the last page found on. With text A on page 1 and B on page 4
// of five, "splitwhentriggerchangefirstpage" gives 4, "splitwhentriggerchangelastpage" gives 2
// (last_found 0 plus 2), and "reportsplit" gives 1 and 4, of which 1 is dropped at the end.
std::set<int> TriggerActions::SplitPositions(varn_item* document, const C_Varnex_Shared_OCR_Trigger& trigger) const {
  const std::string& action = trigger.Action();
  const int count = document->get_item_count();
  std::set<int> positions;
  std::string last_text;
  int last_found = -1;  // the page the text was last found on
  for (int p = 0; p < count; ++p) {
    varn_item* page = document->get_item(p);
    if (!FoundOn(page, trigger)) continue;
    const std::string text = FoundText(page, trigger);
    const bool changed = last_found >= 0 && text != last_text;
    if (action == "splitfirstpage" || (action == "splitwhentriggerchangefirstpage" && changed)) positions.insert(p + 1);
    // p counts from 0, so p + 2 is the position of the page after this one; for the last page it
    // lies past the end and is erased below.
    if (action == "splitlastpage") positions.insert(p + 2);
    // The page found before the change was the last of its document.
    if (action == "splitwhentriggerchangelastpage" && changed) positions.insert(last_found + 2);
    if (action == "reportsplit" && (last_found < 0 || changed)) positions.insert(p + 1);
    // Only pages found on get here, so pages without the trigger between two finds do not disturb
    // the comparison.
    last_found = p;
    last_text = text;
  }
  positions.erase(1);  // the first page starts its document already
  // RunActions turns each position into a page index, so none may exceed the page count.
  positions.erase(positions.lower_bound(count + 1), positions.end());
  return positions;
}

// RunActions calls this for each trigger in list order, so when several found triggers force a
// type, the last one's stays.
void TriggerActions::ForceType(varn_item* document, const C_Varnex_Shared_OCR_Trigger& trigger) {
  if (trigger.trigger_forcetype != "true" || trigger.trigger_forcetype_guid.empty() || !FoundIn(document, trigger))
    return;
  document->set_FieldValue("sys_forcedtype", "3", 0);
  document->set_FieldValue("sys_forcedtype_trigger_srcid", trigger.trigger_forcetype_guid, 0);
}

void TriggerActions::RunScripts(varn_item* document, const std::vector<C_Varnex_Shared_OCR_Trigger*>& triggers) {
  for (C_Varnex_Shared_OCR_Trigger* trigger : triggers) {
    if (trigger->Action() != "vbscript" || !FoundIn(document, *trigger)) continue;
    const std::string source = trigger->get_property(kScriptSetting);
    if (source.empty()) {
      if (without_script_.insert(trigger->trigger_name).second)
        LogCoreInfo("TriggerActions::RunScripts", "the trigger " + trigger->trigger_name + " has no script to run");
      continue;
    }
    CScripter host;
    varn_script_batch script_batch(batch_);
    varn_script_document script_document(batch_, *document);
    const std::string error_key = "trigger_script_error_" + trigger->trigger_name;
    if (client_.RunScriptingContext(&script_batch, &host, source, &script_document, 0,
                                    "OnTrigger: " + trigger->trigger_name))
      document->delete_Field(error_key);
    else
      document->set_FieldValue(error_key, host.last_error(), 0);
  }
}

bool TriggerActions::RemoveOrFlag(varn_item* document, const C_Varnex_Shared_OCR_Trigger& trigger) {
  const std::string& action = trigger.Action();
  // The pages are gathered before anything is deleted, because deleting while counting would shift
  // the indices and skip pages.
  std::vector<varn_item*> found;
  for (int p = 0; p < document->get_item_count(); ++p)
    if (FoundOn(document->get_item(p), trigger)) found.push_back(document->get_item(p));
  if (found.empty()) return false;
  if (action == "flagpage") {
    for (varn_item* page : found) page->set_FieldValue("sysval_flagged", "1", 0);
  } else if (action == "flagdocument") {
    document->set_FieldValue("sysval_flagged", "1", 0);
  } else if (action == "deletepage") {
    for (varn_item* page : found) batch_.DeletePage(page, 0);
  } else if (action == "deletedocument") {
    while (document->get_item_count() > 0) batch_.DeletePage(document->get_item(0), 0);
  }
  // A "deletepage" that hit every page ends here too: a document left without pages is removed
  // like a deleted one.
  if (document->get_item_count() > 0) return false;
  batch_.GetFS().remove_item(document);
  return true;
}

std::vector<varn_item*> TriggerActions::RunActions(varn_item* document,
                                                   const std::vector<C_Varnex_Shared_OCR_Trigger*>& triggers,
                                                   const C_Varnex_Shared_Type* type) {
  // This pass comes first so that split positions are counted on the pages that remain. Once the
  // document is gone, no later trigger is looked at.
  for (C_Varnex_Shared_OCR_Trigger* trigger : triggers)
    if (!IsSplit(trigger->Action()) && RemoveOrFlag(document, *trigger)) return {};
  // The set puts the positions of several triggers in page order and merges equal ones, so no page
  // is named twice for the split.
  std::set<int> splits;
  for (C_Varnex_Shared_OCR_Trigger* trigger : triggers) {
    if (!IsSplit(trigger->Action())) continue;
    const std::set<int> positions = SplitPositions(document, *trigger);
    splits.insert(positions.begin(), positions.end());
  }
  std::vector<varn_item*> split_pages;
  for (int position : splits) split_pages.push_back(document->get_item(position - 1));
  const std::vector<varn_item*> documents = batch_.SplitDocumentAt(document, split_pages);
  for (varn_item* part : documents) {
    // Each part's own pages tell which of the type's triggers it holds.
    std::vector<varn_item*> found;
    // Triggers run before the type is known, and a document that stayed whole, use the finds
    // already on the pages.
    if (type && documents.size() > 1) batch_.ExecuteBatchDocActionsAfterType(part, found, type, 1, 0);
    for (C_Varnex_Shared_OCR_Trigger* trigger : triggers) ForceType(part, *trigger);
    RunScripts(part, triggers);
  }
  return documents;
}

std::vector<varn_item*> TriggerActions::RunDocument(varn_item* document) {
  std::vector<varn_item*> found_pages;
  batch_.ExecuteBatchDocActionsBeforeType(document, found_pages, 1, 0);
  if (found_pages.empty()) return {document};
  return RunActions(document, batch_.BeforeTypeTriggers(), nullptr);
}

std::vector<varn_item*> TriggerActions::RunAfterType(varn_item* document, const C_Varnex_Shared_Type& type) {
  std::vector<varn_item*> found_pages;
  batch_.ExecuteBatchDocActionsAfterType(document, found_pages, &type, 1, 0);
  if (found_pages.empty()) return {document};
  return RunActions(document, batch_.AfterTypeTriggers(type), &type);
}
