/*
 * Fills the rows of a table with what one master key holds for one data-entry field. Build decides
 * which sections apply and passes a running row number through them, so that each section starts
 * where the former one stopped. Values go through a key store made anew from the batch's job for
 * each read or edit, while the masks come from a database query. The section object may be gone
 * when a widget fires, so the handlers capture the panel, the key and the parameter name instead
 * of the object. The batch and its job must be set before Build is called.
 */
#include "qmk_master_field.h"

#include "qmk_master_panel.h"

#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/client/varn_patterns_man.h>
#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/mkv_validate.h>
#include <core/job/varn_masterkey_params.h>
#include <core/job/varn_user_field_info.h>
#include <core/users/qmv_user.h>
#include <webui/HtmlEscape.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

webui::WLength Percent(double value) { return webui::WLength(value, webui::LengthUnit::Percentage); }

// Cell (r, 0) of a field row: 40% wide, overflow hidden.
webui::WTableCell* NarrowCell(qmk_master_panel& panel, int row) {
  webui::WTableCell* cell = panel.table->elementAt(row, 0);
  cell->setWidth(Percent(40));
  cell->setOverflow(webui::Overflow::Hidden);
  panel.table->elementAt(row, 1)->setWidth(Percent(60));
  panel.TightCells(row);
  return cell;
}

// The title is translated and then escaped, but the icon path enters the markup as it is, so pass
// fixed paths here. The result has to be shown as XHTML.
std::string Header(qmk_master_panel& panel, const std::string& icon, const std::string& title) {
  return "<img src='" + icon + "'/>" + webui::escapeHtml(panel.Loc(title));
}

// Looks up the batch's job at the time of the call, so a handler that fires later works on the job
// the panel holds by then.
varn_masterkey_params Store(qmk_master_panel& panel) {
  return varn_masterkey_params(panel.app().client(), *panel.batch->GetJob());
}

}  // namespace

qmk_master_field::qmk_master_field(qmk_master_panel& panel, std::string key, const varn_user_field_info& field)
    : panel_(panel), key_(std::move(key)), field_(field) {}

// The job's GUID in front keeps fields of the same name in different jobs apart: GUID "J1" and
// field "Total" give "J1_Total", and the default value is then stored as "J1_Total_defval".
std::string qmk_master_field::Prefix() const { return panel_.batch->GetJob()->GetGuid() + "_" + field_.name; }

// atoi gives 0 for an empty or non-numeric text, so a field without a stored value counts as
// enabled; "1" counts as disabled.
bool qmk_master_field::ReadingDisabled(const std::string& stored) { return std::atoi(stored.c_str()) != 0; }

// The same button is restyled after a click, so the class of the opposite state is removed before
// the new one is added; otherwise both would stay on it.
void qmk_master_field::ShowSwitch(webui::WPushButton& button, bool disabled, qmk_master_panel& panel) {
  button.setIcon(webui::WLink(disabled ? "qmv/icons_o/16x16/sign_forbidden.png" : "qmv/icons_o/16x16/media_play.png"));
  button.setText(panel.Loc(disabled ? "Lectura I-Tag desactivada" : "Lectura I-Tag activada"));
  button.removeStyleClass(disabled ? "btn-success" : "btn-warning");
  button.addStyleClass(disabled ? "btn-warning" : "btn-success");
}

// A master field or a field of the key type gets no default value. The key type also drops the
// other options, while a master field of another type still gets their header row.
int qmk_master_field::Build(int row) {
  const bool master_field = panel_.batch->GetJob()->IsMasterField(field_.name) != 0;
  const bool key_type = field_.GetFieldType() == varn_user_field_info::type_masterkey;
  if (!master_field && !key_type) row = BuildDefaultValue(row);
  // Masks are listed only for fields whose validation source mentions MKV_PREVIOUS_VALUES; the
  // test is a plain, case-sensitive text search.
  if (field_.GetValidationSource().find("MKV_PREVIOUS_VALUES") != std::string::npos) row = BuildMasks(row);
  if (!key_type) row = BuildOtherOptions(row);
  return row;
}

int qmk_master_field::BuildDefaultValue(int row) {
  webui::WTableCell* title = panel_.table->elementAt(row, 0);
  title
      ->addNew<webui::WText>(Header(panel_, "qmv/icons_o/csm16x16/DEF.png", "Valor por defecto"),
                             webui::TextFormat::XHTML)
      ->setWidth(Percent(40));
  panel_.table->elementAt(row, 1)->setWidth(Percent(60));
  panel_.table->rowAt(row++)->setStyleClass("info");

  NarrowCell(panel_, row)->addNew<webui::WText>("*" + field_.name, webui::TextFormat::Plain);
  const std::string name = Prefix() + "_defval";
  std::string value = Store(panel_).get_key_value(key_, name, 1, 1);
  // With nothing stored for the key, the box shows the field's own default. It is only displayed:
  // the store is written when the user changes the text.
  if (value.empty()) value = field_.GetDefaultValue();
  auto* edit = panel_.table->elementAt(row, 1)->addNew<webui::WLineEdit>(value);
  edit->setWidth(Percent(100));
  edit->setObjectName("qmk_mk_defval");
  edit->changed().connect([edit, panel = &panel_, key = key_, name] {
    varn_masterkey_params store = Store(*panel);
    // Clearing the box removes the entry instead of storing an empty text, so the next build falls
    // back to the field's default.
    if (edit->text().empty())
      store.delete_key_value(key, name);
    else
      store.set_key_value(key, name, edit->text());
  });
  return row + 1;
}

// The header row goes in first, so it stays when the connection or the query fails; the row
// returned is then the one right below it.
int qmk_master_field::BuildMasks(int row) {
  panel_.HeaderRow(row, Header(panel_, "qmv/icons_o/16x16/text_field.png", "Máscaras válidas"))
      ->addNew<webui::WText>(field_.name, webui::TextFormat::Plain);
  panel_.table->elementAt(row, 0)->widget(0)->setWidth(Percent(40));
  ++row;
  varn_patterns_man& patterns = panel_.app().client().patterns_man();
  if (!patterns.CheckConnection(0)) return row;
  // The masks are copied out and the recordset is closed before the first mask widget is made, so
  // a failure while reading leaves no half-built list.
  std::vector<std::pair<std::string, std::string>> masks;
  try {
    qmk_recordset rs(patterns.connection());
    rs.add_param("key", key_);
    rs.add_param("field", field_.name);
    if (!rs.do_select(
            "SELECT ID, SVMASK FROM varnsys_mkv_validation WHERE SVKEY = :key AND SVFLD = :field ORDER BY ID")) {
      panel_.ReportError("qmk_master_panel::set_current", rs.last_error());
      return row;
    }
    for (; !rs.is_eof(); rs.move_next()) masks.emplace_back(rs.get_val_string("ID"), rs.get_val_string("SVMASK"));
    rs.close();
  } catch (const std::exception& error) {
    panel_.ReportError("qmk_master_panel::set_current", error.what());
    return row;
  }
  for (size_t i = 0; i < masks.size(); ++i, ++row) {
    auto* remove = NarrowCell(panel_, row)->addNew<webui::WPushButton>();
    remove->setIcon(webui::WLink("qmv/icons_o/16x16/delete.png"));
    remove->setObjectName("qmk_mk_mask_delete_" + std::to_string(i));
    panel_.table->elementAt(row, 1)
        ->addNew<webui::WText>(masks[i].second, webui::TextFormat::Plain)
        ->setObjectName("qmk_mk_mask_" + std::to_string(i));
    webui::WTableRow* table_row = panel_.table->rowAt(row);
    // The mask's ID is copied into the handler because the vector ends with this method.
    remove->clicked().connect([panel = &panel_, key = key_, id = masks[i].first, table_row] {
      std::string text = panel->Loc("¿Desea eliminar '{1}' elementos?");
      text.replace(text.find("{1}"), 3, "1");
      if (webui::WMessageBox::show(panel->Loc("Borrar elementos"), webui::escapeHtml(text),
                                   webui::StandardButton::Yes | webui::StandardButton::Cancel) !=
          webui::StandardButton::Yes)
        return;
      // When the deletion fails, the row stays visible and the document is not validated again.
      if (!mkv_validate::delete_fld_mask_by_id(panel->app().client(), key, id)) return;
      panel->batch->Validate_Item(panel->document, "", 0, 0, 0);
      // The row is hidden, not removed, so the rows below keep the numbers they were built with.
      table_row->setHidden(true);
    });
  }
  return row;
}

int qmk_master_field::BuildOtherOptions(int row) {
  panel_.HeaderRow(row++, Header(panel_, "qmv/icons_o/16x16/text_field.png", "Otras opciones"))
      ->addNew<webui::WText>(field_.name, webui::TextFormat::Plain);
  C_Varnex_Job& job = *panel_.batch->GetJob();
  // A master field, a field for which IsExecutedBeforeType holds, or a user who is no editor gets
  // the header row and no switch.
  if (job.IsMasterField(field_.name) || job.IsExecutedBeforeType(field_.name) || !panel_.app().user().IsEditor())
    return row;
  NarrowCell(panel_, row)->addNew<webui::WText>("", webui::TextFormat::Plain);
  const std::string name = Prefix() + "_itag_read_disabled";
  auto* toggle = panel_.table->elementAt(row, 1)->addNew<webui::WPushButton>();
  toggle->setObjectName("qmk_mk_itag_switch");
  ShowSwitch(*toggle, ReadingDisabled(Store(panel_).get_key_value(key_, name, 0, 1)), panel_);
  toggle->clicked().connect([toggle, panel = &panel_, key = key_, name] {
    varn_masterkey_params store = Store(*panel);
    // The stored value is read again at the click, so the switch inverts what the store holds now,
    // even if it changed after the button was drawn.
    const bool disable = !ReadingDisabled(store.get_key_value(key, name, 0, 1));
    // Enabling writes "0" and does not delete the entry; ReadingDisabled gives false for both.
    store.set_key_value(key, name, disable ? "1" : "0");
    ShowSwitch(*toggle, disable, *panel);
  });
  return row + 1;
}
