/*
 * Feeds a suggestion popup for one list field and writes the chosen value into the form. The
 * popup's filterModel signal calls filter, which refills the model from the session's cached pairs
 * or, when there are none, from the field's list. Matches then decides which rows show and what is
 * highlighted. A chosen row goes through the replacer and value_selected to onValueSelected, which
 * sets the edit and notifies the form. bind attaches the popup to the line edit after
 * construction.
 */
#include "qmk_suggestion_popup.h"

#include "qmk_itag_rules.h"

#include <webserver/verify/varn_inputform.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/client/varn_client.h>
#include <core/job/varn_lists.h>
#include <core/job/varn_user_field_info.h>
#include <core/log/CNFLogAv.h>
#include <webui/WApplication.h>
#include <webui/WLineEdit.h>
#include <webui/WStringListModel.h>

#include <common/TextUtils.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kModule = "varn_qmv.exe";
constexpr int kListRows = 15;
constexpr size_t kCachedRows = 8;

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

}  // namespace

qmk_suggestion_popup::qmk_suggestion_popup(varn_client* session_client, C_Varnex_Batch* open_batch,
                                           varn_inputform* data_form, varn_user_field_info* index_field)
    : client(session_client), batch(open_batch), field(index_field), form(data_form) {
  CNFLogAv log(kModule, "qmk_suggestion_popup::qmk_suggestion_popup", 0);
  model = std::make_shared<webui::WStringListModel>();
  if (field) list_name = field->GetListName();
  popup = createAliasesMatchingPopup();
  if (!popup) return;
  popup->setModel(model);
  popup->setFilterLength(1);
  popup->filterModel().connect([this](const std::string& typed) { filter(typed); });
  popup->setDropDownIconUnfiltered(true);
}

// The popup goes before value_selected because its replacer emits through that signal; the edit is
// detached first, while the popup still exists.
qmk_suggestion_popup::~qmk_suggestion_popup() {
  if (popup && edit) popup->removeEdit(edit);
  popup.reset();
  value_selected.reset();
}

// Typing "li" against "Calidad" finds the text at position 2, so two characters from there are
// highlighted. An empty text matches nothing except the "..." row, which is tested first.
webui::WSuggestionPopup::Match qmk_suggestion_popup::Matches(const std::string& typed, const std::string& suggestion) {
  if (suggestion == "...") return {true, 0, 0, {}, {}};
  if (typed.empty()) return {};
  // Upper changes bytes one for one, so the position found in the upper-case copy also holds in
  // the original suggestion.
  const size_t at = Upper(suggestion).find(Upper(typed));
  if (at == std::string::npos) return {};
  if (typed.find('&') != std::string::npos) return {true, 0, 0, {}, {}};
  return {true, at, typed.size(), "<b><font color=\"red\" font=\"+1\">", "</font></b>"};
}

std::unique_ptr<webui::WSuggestionPopup> qmk_suggestion_popup::createAliasesMatchingPopup() {
  CNFLogAv log(kModule, "qmk_suggestion_popup::createAliasesMatchingPopup", 0);
  // Created before the replacer that emits through it. The replacer leaves the edit alone;
  // onValueSelected sets its text.
  value_selected = std::make_unique<webui::Signal<std::string>>();
  value_selected->connect([this](const std::string& value) { onValueSelected(value); });
  // The row's value comes with it, so a chosen row gives the value whichever part shows first.
  auto replacer = [this](webui::WFormWidget*, const std::string&, const std::string& value) {
    value_selected->emit(value);
  };
  return std::make_unique<webui::WSuggestionPopup>(&qmk_suggestion_popup::Matches, replacer);
}

void qmk_suggestion_popup::bind(webui::WLineEdit* line_edit) {
  edit = line_edit;
  if (popup && edit) popup->forEdit(edit, webui::PopupTrigger::Editing | webui::PopupTrigger::DropDownIcon);
}

// The two roles keep display and value apart: a row can show "value [alias]" while its User data,
// which the replacer receives, holds just the value.
void qmk_suggestion_popup::AddRow(const std::string& text, const std::string& value) {
  const int row = model->rowCount();
  model->insertRows(row, 1);
  model->setData(model->index(row, 0), text, webui::ItemDataRole::Display);
  model->setData(model->index(row, 0), value, webui::ItemDataRole::User);
}

void qmk_suggestion_popup::AddMoreRow() {
  // The value is "..." as well, which lets onValueSelected recognise the row and ignore it.
  AddRow("...", "...");
  model->setData(model->index(model->rowCount() - 1, 0), std::string("Wt-more-data"), webui::ItemDataRole::StyleClass);
}

// The model is emptied before anything else, so the return without a client or batch leaves no
// stale suggestions. The text is lowered once for both sources.
void qmk_suggestion_popup::filter(const std::string& typed) {
  CNFLogAv log(kModule, "qmk_suggestion_popup::filter", 0);
  if (model->rowCount() > 0) model->removeRows(0, model->rowCount());
  const std::string wanted = ToLowerAscii(typed);
  const bool alias_first = field && field->IsAliasFirst();
  // A copy of the pairs. A cached entry that exists but is empty is treated like a missing one and
  // falls through to the list lookup.
  std::vector<std::pair<std::string, std::string>> cached;
  if (client && field) {
    auto found = client->pair_cache.find(field->GetName());
    if (found != client->pair_cache.end()) cached = found->second;
  }
  if (cached.empty()) {
    if (!client || !batch) return;
    // The lists object is built from the client, so the client is pointed at this form's batch
    // first; it keeps that batch afterwards.
    client->batch = batch;
    varn_lists lists(client);
    std::string shown;
    int more = 0;
    for (const auto& [value, alias] :
         lists.get_list_values(batch->GetJob(), list_name, wanted, kListRows, shown, more, 1))
      AddRow(qmk_itag_rules::DisplayText(value, alias, alias_first), value);
    if (more != 0) AddMoreRow();
    return;
  }
  // `more` is set by CachedPairRows when it leaves pairs out beyond the 8 rows, and adds the "..."
  // row as the list lookup does.
  bool more = false;
  for (const auto& row : qmk_itag_rules::CachedPairRows(cached, wanted, alias_first, kCachedRows, more))
    AddRow(row.text, row.value);
  if (more) AddMoreRow();
}

void qmk_suggestion_popup::onValueSelected(const std::string& value) {
  CNFLogAv log(kModule, "qmk_suggestion_popup::onValueSelected", 0);
  if (!edit || value == "..." || !form || !field) return;
  // The edit receives the value and not the text shown in the row, and already holds it when the
  // form is told of the change.
  edit->setText(value);
  form->input_Edit_Changed(field, 1);
}
