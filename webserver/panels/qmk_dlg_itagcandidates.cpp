/*
 * Lists the pattern candidates found for a trigger's field on one document and lets the user take
 * one or switch patterns off. ShowDialog stores the trigger, batch, document and page that the
 * other methods work on, loads the candidates into the trigger and builds one row for each. Row
 * actions refer to a candidate by its index in that vector, so its order must hold while the
 * dialog is open. Taking a candidate writes it to the document and closes the dialog, while
 * switching off sets `changed` and leaves it open. The methods that disable or re-enable a pattern
 * store their own arguments first, through CanChange, so they do not depend on ShowDialog.
 */
#include "qmk_dlg_itagcandidates.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/client/varn_patterns_man.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_masterkey_params.h>
#include <core/log/CNFLogAv.h>
#include <core/ocr/ZaredoruduResult.h>
#include <core/ocr/pat_res_candidate_list.h>
#include <core/ocr/pat_res_scoring_learning.h>
#include <core/users/qmv_user.h>
#include <webui/HtmlEscape.h>
#include <webui/WAnchor.h>
#include <webui/WContainerWidget.h>
#include <webui/WImage.h>
#include <webui/WMenuItem.h>
#include <webui/WMessageBox.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>

#include <cstdio>
#include <set>

namespace {

constexpr const char* kModule = "varn_qmv.exe";
constexpr const char* kMenuIcon = "qmv/icons_o/16x16/documents_empty.png";

std::string RectText(const int rect[4]) {
  // Four ints of up to 11 characters, three commas and the end mark make 48 at most, so 64 is
  // enough.
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", rect[0], rect[1], rect[2], rect[3]);
  return text;
}

// A text with its %s placeholders filled in order.
std::string Format(std::string text, std::initializer_list<std::string> values) {
  // Searching resumes after the inserted value, so a "%s" inside a value is not filled: "%s=%s"
  // with "a%s" and "b" gives "a%s=b". Surplus values are dropped, and surplus placeholders stay in
  // the text.
  size_t from = 0;
  for (const std::string& value : values) {
    const size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    from = at + value.size();
  }
  return text;
}

}  // namespace

qmk_dlg_itagcandidates::qmk_dlg_itagcandidates(const std::string& title) : webui::WDialog(title) {
  CNFLogAv log(kModule, "qmk_dlg_itagcandidates::qmk_dlg_itagcandidates", 0);
  setObjectName("qmk_dlg_itagcandidates");
}

qmk_dlg_itagcandidates::~qmk_dlg_itagcandidates() = default;

std::string qmk_dlg_itagcandidates::Loc(const std::string& text) const { return qmk_loc(*qmk_app::instance(), text); }

// Returns 1 when a candidate was taken or a change was made, and 0 otherwise, also when a required
// pointer is missing. The page may be null; Take then stops after marking the candidate.
int qmk_dlg_itagcandidates::ShowDialog(C_Varnex_Shared_OCR_Trigger* trigger, C_Varnex_Batch* batch, varn_item* document,
                                       varn_item* page) {
  CNFLogAv log(kModule, "qmk_dlg_itagcandidates::ShowDialog", 0);
  trigger_ = trigger;
  batch_ = batch;
  document_ = document;
  page_ = page;
  if (!trigger_ || !batch_ || !batch_->GetJob() || !document_) return 0;
  // Created first but added to the footer last, so that it stands after the optional reading
  // button.
  auto close = std::make_unique<webui::WPushButton>(Loc("Cerrar"));
  close->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));
  close->setObjectName("itagcand_close");
  close->clicked().connect([this] { reject(); });
  auto table = std::make_unique<webui::WTable>();
  table->setStyleClass("table form-inline table-bordered table-hover table-condensed");
  table->setObjectName("itagcand_table");
  table->setHeaderCount(1);
  // A plain pointer for the row builders. Ownership moves to the scroll area and then to the
  // dialog's contents, so the pointer stays valid.
  table_ = table.get();
  table_->elementAt(0, 0)->addNew<webui::WText>("I-Tag", webui::TextFormat::Plain);
  const char* headers[] = {"Texto", "Resultado", "Puntuación", "Página"};
  for (int c = 0; c < 4; ++c)
    table_->elementAt(0, c + 1)->addNew<webui::WText>(Loc(headers[c]), webui::TextFormat::Plain);
  C_Varnex_Job& job = *batch_->GetJob();
  const bool master = job.IsMasterField(trigger_->linked_field) != 0;
  // Fills the trigger's own vector from the document, so the selection saved by Take is what a
  // later opening reads.
  load_pat_res_candidate_vector(trigger_->linked_field, document_, trigger_->pat_res_candidates);
  // Menus and the reading button need both an editor user and `simple_view` at 0; others can still
  // take a candidate.
  const bool editor = qmk_app::instance()->user().IsEditor() && simple_view == 0;
  // Row 0 holds the headers, so candidate 0 goes to row 1.
  for (size_t i = 0; i < trigger_->pat_res_candidates.size(); ++i) BuildRow(static_cast<int>(i) + 1, i, master, editor);
  // Not offered for a master field, because the switch is stored under the document's master key.
  if (editor && !master) {
    const std::string text =
        Format(batch_->GetJob()->client()._loc("Desactivar lectura i-Tag\r\ndel campo '%s'\r\ncuando\r\n'%s'='%s'"),
               {trigger_->linked_field, job.GetMasterKeysTitle(), batch_->GetDocMasterKey(document_, 0)});
    auto* reading = footer()->addNew<webui::WPushButton>(text);
    reading->setObjectName("itagcand_reading");
    reading->clicked().connect([this, reading] { ReadingOff(reading); });
  }
  footer()->addWidget(std::move(close));
  auto area = std::make_unique<webui::WScrollArea>();
  area->resize(webui::WLength(600), webui::WLength(350));
  area->setWidget(std::move(table));
  contents()->addWidget(std::move(area));
  contents()->escapePressed().connect([this] { reject(); });
  const bool accepted = exec() == webui::DialogCode::Accepted;
  // Parsed as (accepted || changed) ? 1 : 0, so closing the dialog after switching a pattern off
  // still reports a change to the caller.
  return accepted || changed ? 1 : 0;
}

void qmk_dlg_itagcandidates::BuildRow(int row, size_t index, bool master, bool editor) {
  const pat_res_candidate& c = trigger_->pat_res_candidates[index];
  webui::WTableCell* first = table_->elementAt(row, 0);
  // Built before the label so that the menu button comes first in the cell.
  if (editor) BuildMenu(row, index, master);
  auto* label = first->addNew<webui::WText>(c.label, webui::TextFormat::Plain);
  label->setWidth(webui::WLength(180));
  label->setInline(true);
  // A candidate can be ignored and inactive at once; it then shows both notes.
  if (c.ignored) {
    first->addNew<webui::WText>(Loc("(Ignorada)"), webui::TextFormat::Plain)->addStyleClass("ms-1");
    table_->rowAt(row)->addStyleClass("danger");
  }
  if (c.active == 0) {
    first->addNew<webui::WText>(Loc("(Desactivada)"), webui::TextFormat::Plain)->addStyleClass("ms-1");
    table_->rowAt(row)->addStyleClass("danger");
  }
  table_->elementAt(row, 1)->addNew<webui::WText>(c.text, webui::TextFormat::Plain);
  webui::WTableCell* result = table_->elementAt(row, 2);
  // Only a usable candidate gets a link. The others show their result as plain text and so cannot
  // be taken.
  if (!c.ignored && c.active != 0) {
    auto* link = result->addNew<webui::WAnchor>(webui::WLink("#"), c.result, webui::TextFormat::Plain);
    // The object name and the click both carry the index into the vector, not the table row, which
    // is one higher.
    link->setObjectName("itagcand_take_" + std::to_string(index));
    link->clicked().connect([this, index] { Take(index); });
  } else {
    result->addNew<webui::WText>(c.result, webui::TextFormat::Plain);
  }
  char score[32], page[16];
  std::snprintf(score, sizeof score, "%.04f", c.score);
  std::snprintf(page, sizeof page, "%d", c.page);
  table_->elementAt(row, 3)->addNew<webui::WText>(score, webui::TextFormat::Plain);
  table_->elementAt(row, 4)->addNew<webui::WText>(page, webui::TextFormat::Plain);
  if (c.selected == 1) {
    result->addNew<webui::WImage>(webui::WLink("qmv/icons_o/16x16/check.png"));
    table_->rowAt(row)->addStyleClass("success");
  }
}

// Offers different actions by case. A master field can switch the pattern off or ignore it next to
// another one; an ordinary field can switch it off globally or for the document's type; an ignored
// candidate can be enabled again for a type.
void qmk_dlg_itagcandidates::BuildMenu(int row, size_t index, bool master) {
  const auto& candidates = trigger_->pat_res_candidates;
  const pat_res_candidate& c = candidates[index];
  auto menu = std::make_unique<webui::WPopupMenu>();
  menu->setAutoHide(true);
  // The kit draws menus at the page's top level already (no reparenting to ask for).
  auto add = [&](const std::string& text, auto action) {
    // Drops the menu item the signal passes, so that the actions below need no parameter.
    menu->addItem(kMenuIcon, text)->triggered().connect([action](webui::WMenuItem*) { action(); });
  };
  const std::string type_id = document_->get_FieldValue("shared_type_id", "");
  if (master) {
    add(Loc("Desactivar esta Zaredorudu"), [this, index] { SwitchOff(index, true); });
    menu->addSeparator();
    std::set<std::string> offered;
    for (size_t o = 0; o < candidates.size(); ++o) {
      const pat_res_candidate& other = candidates[o];
      // Gives one entry per other pattern. The insert is tested last, so skipped candidates never
      // enter the set: for patterns A, B, B, C, the menu of A offers B once and C once.
      if (o == index || other.pattern_guid == c.pattern_guid || !offered.insert(other.pattern_guid).second) continue;
      char text[1024];
      std::snprintf(text, sizeof text, Loc("Ignorar [%s] si aparece junto a [%s:%s]").c_str(), c.label.c_str(),
                    other.label.c_str(), other.result.c_str());
      add(text, [this, index, o] { IgnoreNextTo(index, o); });
    }
  } else if (!c.ignored) {
    add(Loc("Desactivar esta Zaredorudu (global)"), [this, index] { SwitchOff(index, false); });
    menu->addSeparator();
    // Without a type id on the document there is nothing to tie a per-type rule to, so the entry
    // is left out.
    if (!type_id.empty()) {
      const std::string name = C_Varnex_Shared_Type::GetTypeName(*batch_->GetJob(), type_id);
      add(Format(Loc("Desactivar esta Zaredorudu para este tipo de documento (%s)"), {name}), [this, index, type_id] {
        // The GUID is looked up by index at the click and not when the menu is built.
        DisableITagOnDocType(trigger_, batch_, document_, page_, trigger_->pat_res_candidates[index].pattern_guid,
                             type_id);
        changed = 1;
      });
      menu->addSeparator();
    }
  } else if (!c.ignored_type.empty()) {
    const std::string name = C_Varnex_Shared_Type::GetTypeName(*batch_->GetJob(), c.ignored_type);
    add(Format(Loc("Reactivar esta Zaredorudu para este tipo de documento (%s)"), {name}), [this, index, type_id] {
      Re_enableITagOnDocType(trigger_, batch_, document_, page_, trigger_->pat_res_candidates[index].pattern_guid,
                             type_id);
      changed = 1;
    });
    menu->addSeparator();
  }
  auto* button = table_->elementAt(row, 0)->addNew<webui::WPushButton>();
  button->setObjectName("itagcand_menu_" + std::to_string(index));
  button->setMenu(std::move(menu));
}

// Writes the current time in seconds as the "MKV" value of the document's master key. A document
// without a key is left alone, as there is nothing to store it under.
void qmk_dlg_itagcandidates::StampKey() {
  const std::string key = batch_->GetDocMasterKey(document_, 0);
  if (key.empty()) return;
  varn_masterkey_params(batch_->GetJob()->client(), *batch_->GetJob())
      .set_key_value(key, "MKV", CNFLogAv::time_now_s());
}

// Finds the pattern table in use for the linked field and this document, then the id of that
// table's list; the learning entries are filed under this id.
long long qmk_dlg_itagcandidates::ListId() const {
  C_Varnex_Job& job = *batch_->GetJob();
  const std::string table = batch_->GetCurrentPatternTable(job.GetUserField(trigger_->linked_field), document_);
  return job.client().patterns_man().get_pattern_List_ID(table);
}

// For an ordinary field the user has to confirm first, and the key is stamped. A master field
// skips both steps.
void qmk_dlg_itagcandidates::SwitchOff(size_t index, bool master) {
  const std::string guid = trigger_->pat_res_candidates[index].pattern_guid;
  if (!master) {
    // Any answer but Yes returns before anything is stored. The text is escaped because the
    // message box is given HTML.
    if (webui::WMessageBox::show(
            Loc("Atención"),
            webui::escapeHtml(Loc("Este cambio afectará al reconocimiento en todos los tipos, ¿Desea continuar?")),
            webui::StandardButton::Yes | webui::StandardButton::Cancel) != webui::StandardButton::Yes)
      return;
    StampKey();
  }
  DisableITag(trigger_, batch_, document_, page_, guid);
  changed = 1;
}

void qmk_dlg_itagcandidates::IgnoreNextTo(size_t index, size_t other) {
  const pat_res_candidate& c = trigger_->pat_res_candidates[index];
  const pat_res_candidate& o = trigger_->pat_res_candidates[other];
  pat_res_scoring_learning learning(batch_->GetJob()->client());
  // The joined key puts this row's GUID first, so ignoring A next to B gives A+B while ignoring B
  // next to A gives B+A, which are separate entries.
  learning.add_user_zaredorudu_entry_to_ignore(o.pattern_guid, c.pattern_guid + o.pattern_guid, ListId(), c,
                                               o.pattern_guid, 1);
  StampKey();
  // Closes the dialog as accepted, so ShowDialog returns 1 without `changed` being set.
  accept();
}

void qmk_dlg_itagcandidates::Take(size_t index) {
  auto& candidates = trigger_->pat_res_candidates;
  // Clearing all marks first keeps at most one candidate selected.
  for (pat_res_candidate& candidate : candidates) candidate.selected = 0;
  candidates[index].selected = 1;
  if (!page_) return;
  // A copy, so the values used below do not hang on the trigger's vector while other calls work on
  // the document and trigger.
  const pat_res_candidate c = candidates[index];
  const std::string& field = trigger_->linked_field;
  const std::string& name = trigger_->trigger_name;
  ApplyZaredoruduCandidate(*batch_, document_, page_, field, name, c);
  // Joins result and text after a "pat:" prefix: result "123" with text "No. 123" becomes
  // "pat:123|No. 123".
  trigger_->condition = "pat:" + c.result + "|" + c.text;
  // Saved after the marks were changed, so that the check mark is there when the document's
  // candidates are loaded again.
  save_pat_res_candidate_vector(field, document_, candidates);
  C_Varnex_Job& job = *batch_->GetJob();
  const std::string key = batch_->GetDocMasterKey(document_, 0);
  const std::string type_id = document_->get_FieldValue("shared_type_id", "");
  // The choice is learned for ordinary fields alone, and only if the document has a master key or
  // a type to learn it under.
  if (!job.IsMasterField(field) && (!key.empty() || !type_id.empty())) {
    pat_res_scoring_learning learning(job.client());
    learning.add_user_zaredorudu_entry(document_->get_guid(), key, type_id, ListId(), c, {}, {}, 1, 0, 0);
    // Copies the key's stored "MKV" value onto the document, which needs a key to look it up by.
    if (!key.empty())
      document_->set_FieldValue("sysval_MKV", varn_masterkey_params(job.client(), job).get_key_value(key, "MKV", 0, 1),
                                0);
  }
  // Both rectangles are kept on the trigger as comma-separated text, such as "10,20,110,40".
  trigger_->pat_data_rect = RectText(c.data_rect);
  trigger_->found_rect = RectText(c.text_rect);
  accept();
}

void qmk_dlg_itagcandidates::ReadingOff(webui::WPushButton* button) {
  C_Varnex_Job& job = *batch_->GetJob();
  const std::string key = batch_->GetDocMasterKey(document_, 0);
  if (key.empty()) return;
  const std::string& field = trigger_->linked_field;
  // The name joins job GUID, field and suffix, and is stored under the key. Reading is thus
  // switched off for this field of this job with this key value, and other keys are not touched.
  varn_masterkey_params(job.client(), job).set_key_value(key, job.GetGuid() + "_" + field + "_itag_read_disabled", "1");
  if (job.GetUserField(field)) {
    // The field's value is emptied here directly, and ResetField then deals with the recognition
    // result.
    document_->set_FieldValue(field, "", 0);
    ResetField(false);
  }
  button->setText(Format(job.client()._loc("Lectura i-Tag\r\ndel campo '%s'\r\nDESACTIVADA cuando\r\n'%s'='%s'"),
                         {field, job.GetMasterKeysTitle(), key}));
  // Disabled so that the switch is not stored again by a second click; the dialog stays open and
  // reports the change on closing.
  button->disable();
  button->addStyleClass("btn-danger");
  changed = 1;
}

// Does nothing when the job has no such field; `clear_value` is passed on to the batch.
void qmk_dlg_itagcandidates::ResetField(bool clear_value) {
  varn_user_field_info* field = batch_->GetJob()->GetUserField(trigger_->linked_field);
  if (field) batch_->ResetZaredoruduResult(document_, page_, *field, trigger_->trigger_name, clear_value);
}

// Besides testing, this stores the arguments as the current trigger, batch, document and page,
// even when the answer is false. AfterChange depends on it. The page is not tested.
bool qmk_dlg_itagcandidates::CanChange(C_Varnex_Shared_OCR_Trigger* trigger, C_Varnex_Batch* batch, varn_item* document,
                                       varn_item* page) {
  trigger_ = trigger;
  batch_ = batch;
  document_ = document;
  page_ = page;
  return trigger && batch && document && batch->GetJob() && batch->GetJob()->GetUserField(trigger->linked_field);
}

// Empties what the document holds under the trigger's name and then resets the field's result, so
// call it only after CanChange has returned true.
void qmk_dlg_itagcandidates::AfterChange(bool clear_value) {
  document_->set_FieldValue(trigger_->trigger_name, "", 0);
  ResetField(clear_value);
}

int qmk_dlg_itagcandidates::DisableITag(C_Varnex_Shared_OCR_Trigger* trigger, C_Varnex_Batch* batch,
                                        varn_item* document, varn_item* page, const std::string& guid) {
  CNFLogAv log(kModule, "qmk_dlg_itagcandidates::DisableITag", 0);
  if (!CanChange(trigger, batch, document, page)) return 0;
  // The pattern is set to "0" first, and the document is touched only if that succeeded; a failure
  // returns 0 with the document unchanged.
  if (!batch->GetJob()->client().patterns_man().activate_pattern_guid(guid, "0")) return 0;
  AfterChange(false);
  return 1;
}

int qmk_dlg_itagcandidates::DisableITagOnDocType(C_Varnex_Shared_OCR_Trigger* trigger, C_Varnex_Batch* batch,
                                                 varn_item* document, varn_item* page, const std::string& guid,
                                                 const std::string& type_id) {
  CNFLogAv log(kModule, "qmk_dlg_itagcandidates::DisableITagOnDocType", 0);
  if (!CanChange(trigger, batch, document, page)) return 0;
  // Stores a rule for this pattern and type and leaves the pattern's own active state alone. It
  // resets with `clear_value` true, where DisableITag passes false.
  if (!pat_res_scoring_learning(batch->GetJob()->client()).add_user_ignoreitag_ondoctype(guid, type_id)) return 0;
  AfterChange(true);
  return 1;
}

int qmk_dlg_itagcandidates::Re_enableITagOnDocType(C_Varnex_Shared_OCR_Trigger* trigger, C_Varnex_Batch* batch,
                                                   varn_item* document, varn_item* page, const std::string& guid,
                                                   const std::string& type_id) {
  CNFLogAv log(kModule, "qmk_dlg_itagcandidates::Re_enableITagOnDocType", 0);
  if (!CanChange(trigger, batch, document, page)) return 0;
  // Removes the rule DisableITagOnDocType adds for a pattern and type; the reset follows only when
  // the removal succeeded.
  if (!pat_res_scoring_learning(batch->GetJob()->client()).delete_user_zaredorudu_entry_ignores_by_type(guid, type_id))
    return 0;
  AfterChange(true);
  return 1;
}
