#pragma once
// The Zaredor-Udu candidates dialog: every candidate the scoring found for a field on the
// document, with its text, result, score and page. Taking one makes it the field's value
// and teaches the choice; an editor may also switch a tag off everywhere, ignore it on the
// document's type (or take that back), ignore it next to another candidate, or switch
// Zaredor-Udu reading of the field off for the document's master key.

#include <core/job/pat_res_candidate.h>
#include <webui/WDialog.h>

#include <string>

class C_Varnex_Batch;
class C_Varnex_Shared_OCR_Trigger;
class varn_item;

namespace webui {
class WPushButton;
class WTable;
}  // namespace webui

class qmk_dlg_itagcandidates : public webui::WDialog {
 public:
  explicit qmk_dlg_itagcandidates(const std::string& title);
  ~qmk_dlg_itagcandidates() override;

  // 1 when accepted or something changed.
  int ShowDialog(C_Varnex_Shared_OCR_Trigger* trigger, C_Varnex_Batch* batch, varn_item* document, varn_item* page);
  int DisableITag(C_Varnex_Shared_OCR_Trigger* trigger, C_Varnex_Batch* batch, varn_item* document, varn_item* page,
                  const std::string& guid);
  int DisableITagOnDocType(C_Varnex_Shared_OCR_Trigger* trigger, C_Varnex_Batch* batch, varn_item* document,
                           varn_item* page, const std::string& guid, const std::string& type_id);
  int Re_enableITagOnDocType(C_Varnex_Shared_OCR_Trigger* trigger, C_Varnex_Batch* batch, varn_item* document,
                             varn_item* page, const std::string& guid, const std::string& type_id);

  int simple_view = 0;
  int changed = 0;

 private:
  std::string Loc(const std::string& text) const;
  void BuildRow(int row, size_t index, bool master, bool editor);
  void BuildMenu(int row, size_t index, bool master);
  void StampKey();
  long long ListId() const;
  void SwitchOff(size_t index, bool master);
  void IgnoreNextTo(size_t index, size_t other);
  void Take(size_t index);
  void ReadingOff(webui::WPushButton* button);
  // The reset of the field's Zaredor-Udu result; with `clear_value` the value too.
  void ResetField(bool clear_value);
  // The start of DisableITag and its two forms: false when the batch or the field is missing.
  bool CanChange(C_Varnex_Shared_OCR_Trigger* trigger, C_Varnex_Batch* batch, varn_item* document, varn_item* page);
  void AfterChange(bool clear_value);

  C_Varnex_Shared_OCR_Trigger* trigger_ = nullptr;
  C_Varnex_Batch* batch_ = nullptr;
  varn_item* document_ = nullptr;
  varn_item* page_ = nullptr;
  webui::WTable* table_ = nullptr;
};
