// The Zaredor-Udu dialog's constant-value search: the true and false values of a check field,
// the constants of the field's tags that hold every typed word, and the values of the
// field's list; a click on one puts it into the assign box.
#include "qmk_itag_dialog.h"
#include "qmk_itag_rules.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/client/varn_label_pattern.h>
#include <core/client/varn_patterns_man.h>
#include <core/job/varn_lists.h>
#include <core/job/varn_user_field_info.h>
#include <core/log/CNFLogAv.h>
#include <webui/WAnchor.h>
#include <webui/WLineEdit.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WText.h>
#include <webui/WTimer.h>

// Stopping the timer first means no further tick comes until it is started again. A search for the
// text already listed ends at once, so the rows stay as they are and no query runs. For a check
// field the two fixed values are the whole answer, whatever was typed.
void qmk_itag_dialog::search_nowconstvalue() {
  CNFLogAv log("varn_qmv.exe", "qmk_itag_dialog::search_nowconstvalue", 0);
  search_timer->stop();
  const std::string search = assign_->text();
  if (search == last_search) return;
  last_search = search;
  values_->clear();
  if (field && field->GetFieldType() == varn_user_field_info::type_checkbox) {
    AddValueRow(Loc("Valor verdadero"), field->GetCheckedText());
    AddValueRow(Loc("Valor falso"), field->GetUncheckedText());
    return;
  }
  varn_patterns_list tags;
  if (!qmk_app::instance()->client().patterns_man().fill_pattern_list(
          pattern_table, tags, "", "", context_.batch->GetBatchEntityID(), "", 0, "", "", "", "", ""))
    return;
  for (const varn_label_pattern& tag : tags.items) {
    // rfind with position 0 tests only the start of the text: "%abc" is left out, while "5%"
    // stays. ListValues applies the same test to the list's values.
    if (!qmk_itag_rules::FoundInTag(search, tag) || tag.value.rfind('%', 0) == 0) continue;
    AddValueRow(tag.pattern, tag.value);
  }
  if (field && (!field->GetListName().empty() || field->GetFieldType() == varn_user_field_info::type_list))
    ListValues(search);
}

// Needs a non-null field, which the caller has tested. The field's own maximum applies only to the
// list type; another field that merely names a list asks for up to 100 values.
void qmk_itag_dialog::ListValues(const std::string& search) {
  const bool list_field = field->GetFieldType() == varn_user_field_info::type_list;
  const int highest = list_field ? field->GetListMaxValues() : 100;
  varn_lists lists(&qmk_app::instance()->client());
  const std::string name = field->GetListName();
  lists.load_from_file(name, context_.batch->GetJob(), nullptr);
  std::string shown;
  int more = 0;
  for (const varn_lists::Pair& pair :
       lists.get_list_values(context_.batch->GetJob(), name, search, highest, shown, more, 1))
    if (pair.first.rfind('%', 0) != 0) AddValueRow(pair.second, pair.first);
}

// rowCount is read before elementAt adds the row, so both cells land in the same new row. The link
// keeps its own copy of the value, because the reference is gone by the time of the click.
void qmk_itag_dialog::AddValueRow(const std::string& text, const std::string& value) {
  const int row = values_->rowCount();
  values_->elementAt(row, 0)->addNew<webui::WText>(text, webui::TextFormat::Plain);
  auto* link = values_->elementAt(row, 1)->addNew<webui::WAnchor>(webui::WLink("#"), value, webui::TextFormat::Plain);
  link->clicked().connect([this, value] { assign_->setText(value); });
}
