// The row actions of the Zaredor-Udu panel.
#include "qmk_itag_dialog.h"
#include "qmk_itag_panel.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/verify/qmk_indexview_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/client/varn_label_pattern.h>
#include <core/client/varn_patterns_man.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_masterkey_params.h>
#include <core/ocr/pat_res_scoring_learning.h>
#include <core/users/qmv_user.h>
#include <webui/WAnchor.h>
#include <webui/WTable.h>
#include <webui/WTableRow.h>

#include <cstdlib>

namespace {

// The icon markup doubles as the row's state: SwitchTag and ToggleReading search the link's text
// for "media_play" to learn whether the row is on. The image names must therefore stay distinct,
// and a renamed icon means changing both searches.
constexpr const char* kOn = "<img src='qmv/icons_o/16x16/media_play.png'/>";
constexpr const char* kOff = "<img src='qmv/icons_o/16x16/sign_forbidden.png'/>";

bool Confirmed() { return qmk_confirmed({"Acción", "¿Está seguro?"}); }

}  // namespace

// Only rows built for a key field leave an entry in the activity log; for a plain field the call
// returns at once.
void qmk_itag_panel::LogActivity(const std::string& activity, const RowInfo& info) {
  if (!info.key_field) return;
  qmk_app& app = *qmk_app::instance();
  const std::string& user = app.user().id();
  qmv_user::log_user_activity(app.client(), user, activity,
                              "/table:" + info.table + "/id:" + info.id + "/SEARCH_PATTERN:" + info.pattern, 1, user,
                              "user", 0);
}

void qmk_itag_panel::DeleteTag(const RowInfo& info) {
  if (!Confirmed()) return;
  if (!qmk_app::instance()->client().patterns_man().delete_pattern(std::atoi(info.id.c_str()))) return;
  // Runs only after the pattern is really deleted. Without workspace, batch or job the field is
  // not reset, but the list is still rebuilt.
  if (workspace && batch && batch->GetJob()) workspace->ResetZaredoruduField(batch->GetJob()->GetUserField(info.field));
  Rebuild();
  LogActivity("UserITagDelete", info);
}

void qmk_itag_panel::SwitchTag(webui::WAnchor* link, const RowInfo& info) {
  varn_patterns_man& patterns = qmk_app::instance()->client().patterns_man();
  // The state comes from the icon on screen, not from the stored pattern. A link showing
  // media_play counts as on, so "0" is sent; when the call fails the icon stays as it was.
  const bool on = link->text().find("media_play") != std::string::npos;
  if (!patterns.activate_pattern(std::atoi(info.id.c_str()), on ? "0" : "1")) return;
  link->setText(on ? kOff : kOn);
  LogActivity(on ? "UserITagDisable" : "UserITagActivate", info);
}

void qmk_itag_panel::EditTag(webui::WAnchor* link, const RowInfo& info) {
  if (!batch || !batch->GetJob()) return;
  varn_user_field_info* field_info = batch->GetJob()->GetUserField(info.field);
  qmk_itag_dialog dialog("Zaredor-Udu edit (" + info.pattern + ")");
  qmk_itag_context where{workspace, batch, document, page};
  // The link is updated in place, without a rebuild, and only for result 1 with a pattern;
  // otherwise the old text stays.
  if (dialog.ShowDialog(where, field_info, "", info.table, info.id) == 1 && dialog.pattern) {
    link->setText(dialog.pattern->pattern);
    link->setToolTip(dialog.pattern->value);
  }
}

void qmk_itag_panel::ToggleReading(webui::WAnchor* link, const std::string& key, const std::string& entry,
                                   const std::string& active_tip, const std::string& inactive_tip) {
  varn_masterkey_params store(qmk_app::instance()->client(), *batch->GetJob());
  const bool on = link->text().find("media_play") != std::string::npos;
  // The setting is stored in the negative: an entry of "1" means reading is off, and no entry
  // means it is on. Switching off therefore writes the entry and switching on deletes it.
  if (on) {
    if (!store.set_key_value(key, entry, "1")) return;
    link->setText(kOff);
    link->setToolTip(inactive_tip);
  } else {
    if (!store.delete_key_value(key, entry)) return;
    link->setText(kOn);
    link->setToolTip(active_tip);
  }
}

void qmk_itag_panel::ReenableKey(int row, const std::string& guid, const std::string& type_id) {
  if (!Confirmed() || !batch) return;
  pat_res_scoring_learning learning(batch->GetJob()->client());
  // The row is hidden, not removed, so the numbers of the rows below it do not shift.
  if (learning.delete_user_zaredorudu_entry_ignores_by_type(guid, type_id)) tag_table->rowAt(row)->setHidden(true);
}
