// qmk_jobcfg_masterkeys: the right side for one key — its document types with their actions,
// and the Zaredor-Udus set for it.
#include "qmk_doctypes_page_parts.h"
#include "qmk_jobcfg_masterkeys.h"
#include "qmk_masterkeys_rules.h"

#include <webserver/session/qmk_app.h>
#include <webserver/verify/qmk_dlg_viewdoctype.h>
#include <webserver/verify/qmk_dlg_viewobj_log.h>

#include <core/client/varn_patterns_man.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_masterkey_params.h>
#include <core/log/CNFLogAv.h>
#include <webui/HtmlEscape.h>
#include <webui/WAnchor.h>
#include <webui/WDialog.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WText.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// The EVENTID value the I-Tag query asks for; rows of the event table with another value do not
// reach the page.
constexpr const char* kItagEvent = "mkv_set_itag";

// The first argument goes into the markup as it is, so callers pass escaped or fixed text. The key
// is escaped here, which lets a key such as A<B show as written.
std::string KeyHeading(const std::string& what, const std::string& key) {
  return "<h4><img src='qmv/icons_o/24x24/key.png'/>" + what + qmk_doctypes_loc("Clave maestra:") + " " +
         webui::escapeHtml(key) + "</h4>";
}

// Only an explicit Yes counts as consent; Cancel or whatever else the box may return is a refusal.
bool Confirmed(const std::string& caption, const std::string& text) {
  return webui::WMessageBox::show(caption, text, webui::StandardButton::Yes | webui::StandardButton::Cancel) ==
         webui::StandardButton::Yes;
}

// The object name is not unique on the page, since the same button is added to each row with the
// same name.
webui::WPushButton* RowButton(webui::WTableCell& cell, const char* caption, const std::string& name) {
  auto* button = cell.addNew<webui::WPushButton>(qmk_doctypes_loc(caption));
  button->setObjectName(name);
  return button;
}

}  // namespace

void qmk_jobcfg_masterkeys::PopulateMasterKeyDocTypes(const std::string& key) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_masterkeys::PopulateMasterKeyDocTypes");
  type_heading->setText(KeyHeading(webui::escapeHtml(qmk_doctypes_loc("Tipos de documentos")) + "/", key));
  qmk_doctypes_list_table(*type_table);
  int column = 0;
  // The order of the captions must match the cells AddTypeRow fills: type id in 0, name in 1, uses
  // in 2 and buttons in 3.
  for (const char* caption : {"Id", "Nombre", "Usos", "Acciones"})
    type_table->elementAt(0, column++)->addNew<webui::WText>(qmk_doctypes_loc(caption));
  type_table->elementAt(0, 0)->setWidth(webui::WLength(320));
  if (!job) return;
  // A key the job's table lacks is added without types, as the lookup leaves it.
  const std::map<std::string, int> types = job->masterkeys[key];
  int row = 1;
  for (const auto& [type_id, uses] : types) AddTypeRow(row++, key, type_id, uses);
}

void qmk_jobcfg_masterkeys::AddTypeRow(int row, const std::string& key, const std::string& type_id, int uses) {
  // The job's map holds just type ids and use counts, so the name is looked up for each row.
  const std::string name = C_Varnex_Shared_Type::GetTypeName(*job, type_id);
  auto* link =
      type_table->elementAt(row, 0)->addNew<webui::WAnchor>(webui::WLink("#"), type_id, webui::TextFormat::Plain);
  // The handlers keep this label instead of a copy of the name. After RenameType changes its text,
  // viewing, activity and the next rename read the new name without a rebuild of the table.
  auto* name_text = type_table->elementAt(row, 1)->addNew<webui::WText>(name, webui::TextFormat::Plain);
  type_table->elementAt(row, 2)->addNew<webui::WText>(std::to_string(uses));
  webui::WTableCell& actions = *type_table->elementAt(row, 3);
  // The key and type id are captured by value: the type id refers into a map local to
  // PopulateMasterKeyDocTypes, which is gone before a click can arrive.
  link->clicked().connect([this, key, type_id, name_text] { ViewType(key, type_id, name_text->text()); });
  RowButton(actions, "Desvincular", "masterkeys_unlink")->clicked().connect([this, key, type_id] {
    Unlink(key, type_id);
  });
  RowButton(actions, "Ver", "masterkeys_view")->clicked().connect([this, key, type_id, name_text] {
    ViewType(key, type_id, name_text->text());
  });
  RowButton(actions, "Renombrar", "masterkeys_rename")->clicked().connect([this, type_id, name_text] {
    RenameType(type_id, name_text);
  });
  RowButton(actions, "Actividad", "masterkeys_activity")->clicked().connect([this, type_id, name_text] {
    ViewTypeLog(type_id, name_text->text());
  });
}

// Called after a change to what hangs from a key, by Unlink and SwitchOff. It needs a non-null
// job; on the page both are reached through a key's link, and links are listed only when there is
// a job.
void qmk_jobcfg_masterkeys::StampKey(const std::string& key) {
  varn_masterkey_params params(qmk_app::instance()->client(), *job);
  params.set_key_value(key, "MKV", CNFLogAv::time_now_s());
}

void qmk_jobcfg_masterkeys::Unlink(std::string key, std::string type_id) {
  // The count in the question is fixed at 1 because the button belongs to one row, unlike the
  // deletion of ticked keys.
  if (!Confirmed(qmk_doctypes_loc("Borrar elementos"),
                 qmk_doctypes_filled(qmk_doctypes_loc("¿Desea eliminar '{1}' elementos?"), "1")))
    return;
  job->type_detection_filter_delete(type_id, key);
  StampKey(key);
  // Must come last, as it replaces the row whose button is being handled.
  PopulateMasterKeyDocTypes(key);
}

// The dialog title joins the name shown in the row with the key, for example "Name(KEY)" after the
// caption; the type itself is found by its id.
void qmk_jobcfg_masterkeys::ViewType(const std::string& key, const std::string& type_id, const std::string& name) {
  qmk_dlg_viewdoctype viewer(qmk_doctypes_loc("Tipo de documento:") + " " + name + "(" + key + ")");
  viewer.show(job, type_id);
}

void qmk_jobcfg_masterkeys::ViewTypeLog(const std::string& type_id, const std::string& name) {
  qmk_dlg_viewobj_log viewer(
      type_id, qmk_doctypes_loc("Tipo de documento:") + " " + name + "  -  " + qmk_doctypes_loc("Log de actividad"));
  viewer.ShowDialog();
}

// Accepting with the name unchanged keeps the dialog open; a name the core refuses too.
void qmk_jobcfg_masterkeys::RenameType(const std::string& type_id, webui::WText* name_text) {
  webui::WDialog dialog(qmk_doctypes_loc("Renombrar tipo de documento"));
  dialog.setObjectName("masterkeys_rename_dialog");
  auto* edit = dialog.contents()->addNew<webui::WLineEdit>(name_text->text());
  edit->setObjectName("masterkeys_rename_name");
  auto* ok = dialog.footer()->addNew<webui::WPushButton>(qmk_doctypes_loc("Aceptar"));
  ok->setIcon(webui::WLink("qmv/icons_o/24x24/check.png"));
  auto* cancel = dialog.footer()->addNew<webui::WPushButton>(qmk_doctypes_loc("Cancelar"));
  cancel->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));
  // Borrowing the local dialog is fine in both handlers because they serve it while exec() below
  // is running. The OK handler copies type_id, which is a reference in this method.
  cancel->clicked().connect([&dialog] { dialog.reject(); });
  ok->clicked().connect([this, &dialog, edit, name_text, type_id] {
    const std::string name = edit->text();
    if (name == name_text->text()) return;
    C_Varnex_Shared_Type type(qmk_app::instance()->client());
    // The rename is tried only once the type has loaded. The row's label changes only after both
    // succeed, so it does not show a name that was refused; on failure the user gets a message and
    // can edit again.
    if (type.Load(*job, type_id) && type.RenameType(*job, name)) {
      name_text->setText(name);
      dialog.accept();
      return;
    }
    webui::WMessageBox::show(qmk_doctypes_loc("Acción"), qmk_doctypes_loc("Error renombrando tipo"),
                             webui::StandardButton::Ok);
  });
  dialog.exec();
}

// Heading and column titles are written before the database is touched, so they appear even if the
// query fails. Any failure inside the try block ends in one report to the application, and rows
// added before it stay.
void qmk_jobcfg_masterkeys::PopulateMasterKeyITagsTrack(const std::string& key) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_masterkeys::PopulateMasterKeyITagsTrack");
  qmk_app& app = *qmk_app::instance();
  itag_heading->setText(KeyHeading("I-Tags/", key));
  qmk_doctypes_list_table(*itag_table);
  const char* captions[] = {"Fecha", "Tabla", "Entidad", "I-Tag", "Resultado", "Acciones"};
  for (int column = 0; column < 6; ++column)  // "I-Tag" is not translated
    itag_table->elementAt(0, column)->addNew<webui::WText>(column == 3 ? std::string(captions[column])
                                                                       : qmk_doctypes_loc(captions[column]));
  varn_patterns_man& patterns = app.client().patterns_man();
  // Decides once whether the entity column is visible. The column is hidden, not left out, so the
  // cell numbers are the same in both cases.
  const bool entities = patterns.entities_AreThereEntities() != 0;
  itag_table->elementAt(0, 2)->setHidden(!entities);
  try {
    // Failures that come back as false are turned into exceptions here and at the query, so they
    // share the handler below.
    if (!patterns.CheckConnection(0)) throw std::runtime_error(patterns.GetLastError());
    // The recordset and the field reader both use this lease. Declared first, it is destroyed
    // last, after both of them.
    DbLease lease = patterns.connection();
    qmk_recordset events(lease);
    events.add_param("key", key);
    events.add_param("event", std::string(kItagEvent));
    // The key and event are bound as parameters, so a quote in a key cannot break the statement.
    // Ordering by Id after the date gives events with the same date a fixed order.
    if (!events.do_select(
            "SELECT * FROM varnsys_event_track WHERE SVKEY = :key AND EVENTID = :event ORDER BY RECDATE, Id"))
      throw std::runtime_error(events.last_error());
    qmk_db db(lease);
    // Events start at row 1, below the titles; an empty result leaves the titles alone.
    for (int row = 1; !events.is_eof(); events.move_next(), ++row) {
      auto cell = [&](int at, const std::string& text) {
        itag_table->elementAt(row, at)->addNew<webui::WText>(text, webui::TextFormat::Plain);
      };
      const std::string guid = db.rs_get_fieldvalue(events, "EVENT_GUID1", "");
      cell(0, db.rs_get_fieldvalue(events, "RECDATE", ""));
      cell(1, qmk_masterkeys_table_name(db.rs_get_fieldvalue(events, "EVENT_T1", "")));
      // Stays empty when entities are not in use, which also saves one lookup per row.
      std::string entity;
      // The schema keeps a pattern's entity in ENTITY.
      if (entities) db.rs_get_table_field_value("varnsys_patterns", "ENTITY", "PATTGUID", guid, entity);
      cell(2, entity);
      itag_table->elementAt(row, 2)->setHidden(!entities);
      cell(3, db.rs_get_fieldvalue(events, "EVENT_R1", ""));
      cell(4, db.rs_get_fieldvalue(events, "EVENT_R2", ""));
      RowButton(*itag_table->elementAt(row, 5), "Desactivar I-Tag", "masterkeys_itag_off")
          ->clicked()
          .connect([this, key, guid] { SwitchOff(key, guid); });
    }
    events.close();
  } catch (const std::exception& error) {
    app.ReportDbError("qmk_jobcfg_masterkeys::PopulateMasterKeyITagsTrack", "varnsys_event_track", error.what());
  }
}

void qmk_jobcfg_masterkeys::SwitchOff(const std::string& key, const std::string& pattern_guid) {
  if (!Confirmed(qmk_doctypes_loc("Desactivar elementos"), qmk_doctypes_loc("¿Desea desactivar la I-Tag?"))) return;
  // The "0" asks for the pattern to be deactivated. The key is stamped afterwards, as after an
  // unlink.
  qmk_app::instance()->client().patterns_man().activate_pattern_guid(pattern_guid, "0");
  StampKey(key);
}
