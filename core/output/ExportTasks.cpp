/*
 * Turns the chosen tasks into token lists and carries such lists out around an export. BeginList
 * and FinishList produce the text that the constructor later takes back. RunBegin only writes to
 * the report, while RunFinish first marks the documents and then passes each token to
 * RunFinishTask. The batch is changed only after a successful export that is not a test.
 */
#include "ExportTasks.h"

#include "ExportReport.h"
#include "batch/C_Varnex_Batch.h"

#include <common/TextUtils.h>

namespace {

constexpr const char* kModule = "ExportTasks";

void RemoveDocuments(C_Varnex_Batch& batch, bool only_exported) {
  varn_fs& fs = batch.GetFS();
  // Goes from the last document to the first, so that a removal does not shift the indexes still
  // to be visited. With three documents the order is 2, 1, 0.
  for (int d = fs.get_item_count() - 1; d >= 0; --d) {
    varn_item* document = fs.get_item(d);
    if (!only_exported || document->get_FieldValue("doc_status") == "exported") fs.remove_item(document);
  }
  batch.SetEdited(1);
}

void MarkExported(C_Varnex_Batch& batch) {
  varn_fs& fs = batch.GetFS();
  for (int d = 0; d < fs.get_item_count(); ++d) fs.get_item(d)->set_FieldValue("doc_status", "exported", 0);
  batch.SetEdited(1);
}

}  // namespace

std::string ExportTasks::BeginList(bool script) { return script ? kScript : ""; }

std::string ExportTasks::FinishList(const Finish& finish) {
  // The order of this table is the order of execution, since RunFinish works through the list from
  // left to right. DELETEBATCH has to stay last, because it needs the batch already emptied by an
  // earlier task. Choosing delete_exported and delete_batch gives
  // "DELETEEXPORTEDDOCS;DELETEBATCH".
  const std::pair<bool, const char*> chosen[] = {{finish.script, kScript},
                                                 {finish.empty_batch, kEmptyBatch},
                                                 {finish.mark_exported, kMarkExported},
                                                 {finish.delete_exported, kDeleteExported},
                                                 {finish.delete_batch, kDeleteBatch}};
  std::string list;
  for (const auto& [on, token] : chosen) {
    if (!on) continue;
    if (!list.empty()) list += ";";
    list += token;
  }
  return list;
}

bool ExportTasks::Has(const std::string& list, const char* token) { return list.find(token) != std::string::npos; }

ExportTasks::ExportTasks(std::string begin, std::string finish, bool test)
    : begin_(std::move(begin)), finish_(std::move(finish)), test_(test) {}

std::vector<std::string> ExportTasks::Tokens(const std::string& list) {
  std::vector<std::string> tokens;
  SplitString(";", list, tokens);
  return tokens;
}

void ExportTasks::RunBegin(ExportReport& report) const {
  for (const std::string& token : Tokens(begin_)) {
    if (token == kScript)
      report.Info(kModule, "OnExportBegin: EXE_UI_VBSCRIPT runs nothing, no script can be written yet");
    else if (!token.empty())
      report.Info(kModule, "OnExportBegin: unknown task \"" + token + "\" skipped");
  }
}

void ExportTasks::RunFinish(C_Varnex_Batch& batch, ExportReport& report, bool exported) const {
  const std::vector<std::string> tokens = Tokens(finish_);
  if (!exported) {
    // A failed export leaves the batch untouched. The note is written only when there were tasks
    // to skip.
    if (!tokens.empty()) report.Info(kModule, "OnExportFinish: not run, the export did not succeed");
    return;
  }
  // A successful export delivered every document.
  if (!test_) MarkExported(batch);
  // Outside a test the documents have been marked by now, so DELETEEXPORTEDDOCS finds them even
  // when MARKASEXPORTEDDOCS is not in the list.
  for (const std::string& token : tokens) RunFinishTask(batch, report, token);
}

void ExportTasks::RunFinishTask(C_Varnex_Batch& batch, ExportReport& report, const std::string& token) const {
  if (token == kScript) {
    report.Info(kModule, "OnExportFinish: EXE_UI_VBSCRIPT runs nothing, no script can be written yet");
    return;
  }
  const bool known =
      token == kEmptyBatch || token == kMarkExported || token == kDeleteExported || token == kDeleteBatch;
  if (!known) {
    if (!token.empty()) report.Info(kModule, "OnExportFinish: unknown task \"" + token + "\" skipped");
    return;
  }
  // Stands after the check for unknown tokens and before the first change, so a test export still
  // reports misspelt tasks but never reaches the calls below.
  if (test_) {
    report.Info(kModule, "OnExportFinish: " + token + " not carried out in a test export, the batch is unchanged");
    return;
  }
  if (token == kEmptyBatch) {
    RemoveDocuments(batch, false);
  } else if (token == kMarkExported) {
    MarkExported(batch);
  } else if (token == kDeleteExported) {
    RemoveDocuments(batch, true);
  } else if (batch.GetFS().get_item_count() == 0) {
    // Only DELETEBATCH can get here, as the check on known tokens let five names through and the
    // others are handled above.
    batch.MarkForDeletion();
  } else {
    report.Info(kModule, "OnExportFinish: DELETEBATCH skipped, the batch still holds documents");
    // Leaves early so that a skipped task is not also reported as done.
    return;
  }
  report.Info(kModule, "OnExportFinish: " + token + " done");
}
