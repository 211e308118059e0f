// The record operations of the database-link form: add a record built from the document,
// modify the shown record from the editors, delete it after a confirmation.

#include "qmv_xdblink.h"
#include "qmv_xdblink_records.h"
#include "qmv_xdblinksform.h"
#include "qmv_xdblinksform_text.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/client/varn_patterns_man.h>
#include <core/db/OutsideDb.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_user_field_info.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>

#include <webui/WFont.h>
#include <webui/WFormWidget.h>
#include <webui/WMessageBox.h>

#include <set>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";

using Assignments = std::vector<std::pair<std::string, OutsideValue>>;

// The document's key conditions of the link, with the batch's entity when it applies.
std::vector<qmv_xdblink_condition> Conditions(const qmv_xdblink& link, qmv_xdblink_records& records,
                                              const varn_item& document, const C_Varnex_Batch& batch) {
  // KeyConditions asks for a place to put the key text; only set_current displays it, so here it
  // is dropped.
  std::vector<std::string> key_text;
  std::vector<qmv_xdblink_condition> conditions = link.KeyConditions(document, key_text);
  const std::string& entity = batch.GetBatchEntityID();
  // The same rule as in set_current, so that Update and Delete narrow by the entity just as the
  // lookup did.
  if (!link.entity_column().empty() && !entity.empty()) conditions.push_back(records.EntityCondition(entity));
  return conditions;
}

// The columns of a new record: the document's values of the fields that go into it (empty
// ones from the field's default), the component's defaults for columns still unfilled, then
// the entity.
Assignments NewRecord(const qmv_xdblink& link, const CdbLookupConfig* config, C_Varnex_Batch& batch,
                      varn_item& document) {
  varn_client& client = batch.GetJob()->client();
  Assignments columns;
  std::set<std::string> filled;
  // The document's own value comes first and the field's default is parsed only when that is
  // empty. PairOf is dereferenced directly, which relies on each field from FieldsWhere being
  // paired with a column in this link.
  for (const varn_user_field_info* field : link.FieldsWhere(&qmv_xdblink_roles::IsInserted)) {
    std::string value = document.get_FieldValue(field->GetName(), "");
    if (value.empty() && !field->GetDefaultValue().empty())
      value = client.ParseVarnString(field->GetDefaultValue(), &batch, &document);
    // A field that is still empty leaves its column out of filled, so the component's default
    // below can supply it.
    if (value.empty()) continue;
    const std::string& column = link.PairOf(*field)->second;
    columns.emplace_back(column, OutsideValue::Text(value));
    filled.insert(column);
  }
  // config is null when there is no component or it has no entry for the link; the record then
  // consists of document values and the entity.
  if (config)
    for (const auto& settings : config->fields) {
      // Keeps a column from being listed twice: if the document already gave "Sevilla" for CITY, a
      // configured default for CITY is ignored.
      if (settings->default_value.empty() || filled.count(settings->column)) continue;
      std::string value = client.ParseVarnString(settings->default_value, &batch, &document);
      if (!value.empty()) columns.emplace_back(settings->column, OutsideValue::Text(value));
    }
  // The lookup that follows a successful insert also filters by the entity, so the new row has to
  // carry it to be found.
  const std::string& entity = batch.GetBatchEntityID();
  if (!link.entity_column().empty() && !entity.empty())
    columns.emplace_back(link.entity_column(), OutsideValue::Text(entity));
  return columns;
}

// Gives an empty id when there is no session or nobody is signed in, and AddNew logs its activity
// under that.
std::string CurrentUserId() {
  qmk_app* app = qmk_app::instance();
  return app && app->has_user() ? app->user().id() : std::string();
}

}  // namespace

// Works on the document, batch and link that the last set_current stored, with the values now in
// the editors.
void qmv_xdblinksform::handle_update() {
  CNFLogAv log(kProgram, "qmv_xdblinksform::handle_update");
  UpdateCurrent(doc_item, batch, link_name);
}

void qmv_xdblinksform::handle_delete() {
  CNFLogAv log(kProgram, "qmv_xdblinksform::handle_delete");
  // Asked before anything is touched, so declining leaves the record and the document as they are.
  if (!qmk_confirmed({"Acción", "¿Está seguro?"})) return;
  DeleteRecord(doc_item, page_item, link_name, view_widget, batch);
}

// The order matters: lookups are reset first so that Validate_Item does not work with results from
// before the record changed. A missing batch or document makes it do nothing.
void qmv_xdblinksform::CheckLookups(C_Varnex_Batch* on_batch, varn_item* document) {
  CNFLogAv log(kProgram, "qmv_xdblinksform::CheckLookups");
  if (!on_batch || !document) return;
  on_batch->ResetDocLookups(document);
  on_batch->Validate_Item(document, "", 0, 0, 0);
}

// Tries the links of this name one after another until an insert reports a row, then logs the
// addition and redraws the form. The document and batch come from the caller, not from the
// members.
void qmv_xdblinksform::AddNew(const std::string& link, webui::WWidget* view, C_Varnex_Batch* on_batch,
                              varn_item* document, varn_item* page, const std::string& key_text) {
  CNFLogAv log(kProgram, "qmv_xdblinksform::AddNew");
  if (!on_batch || !document) return;
  try {
    // Each round starts behind the link just tried, so the loop ends once OpenLink finds no
    // further one.
    for (auto opened = OpenLink(on_batch, link, 0, &qmv_xdblink_roles::IsInserted); opened;
         opened = OpenLink(on_batch, link, opened->link.index() + 1, &qmv_xdblink_roles::IsInserted)) {
      qmv_xdblink_records records(*opened->db, opened->link);
      const long long added = records.Insert(NewRecord(opened->link, panel.EntryOf(link), *on_batch, *document));
      // An insert that reports no row is not an error here; the next link with the same name gets
      // its turn.
      if (added <= 0) continue;
      varn_client& client = on_batch->GetJob()->client();
      const std::string user = CurrentUserId();
      qmv_user::log_user_activity(client, user, "linked_data_add",
                                  qmv_xdblinksform_format("Added new '%s' (%s)", {link, key_text}), 1, user, "user", 0);
      // Closed before set_current, which opens a connection of its own for the new lookup.
      client.CloseAdoDBConnection(opened->db);
      set_current(link, view, on_batch, document, page);
      break;
    }
  } catch (const OutsideDbError& e) {
    ShowDatabaseError(e);
  }
  Activation();
}

// Writes the editors' values to the record that the document's keys select. The editors are read
// and checked in full before Update runs, so an empty required column stops the operation with
// nothing written to that link.
void qmv_xdblinksform::UpdateCurrent(varn_item* document, C_Varnex_Batch* on_batch, const std::string& link) {
  CNFLogAv log(kProgram, "qmv_xdblinksform::UpdateCurrent");
  if (!on_batch || !document) return;
  try {
    for (auto opened = OpenLink(on_batch, link, 0, &qmv_xdblink_roles::IsKey); opened;
         opened = OpenLink(on_batch, link, opened->link.index() + 1, &qmv_xdblink_roles::IsKey)) {
      varn_client& client = on_batch->GetJob()->client();
      const CdbLookupConfig config = panel.ConfigOf(link);
      // Pairs the pattern list of each key field with the document's value for it. They are
      // collected here and imported only after Update has returned without an error.
      std::vector<std::pair<std::string, std::string>> imports;
      for (const varn_user_field_info* field : opened->link.key_fields())
        imports.emplace_back(C_Varnex_Job::PatternListOf(*field), document->get_FieldValue(field->GetName(), ""));
      Assignments assignments;
      for (const Row& row : rows_) {
        const CdbLinkFieldConf* settings = config.FindField(row.column);
        const std::string value = row.editor->valueText();
        // Takes back the bold that handle_text_selected puts on text taken from the page.
        row.editor->decorationStyle().setFont(webui::WFont());
        // Only the first empty required column is reported. This path leaves the function from
        // inside the loop, so it closes the connection and validates the document itself.
        if (settings && settings->required && value.empty()) {
          webui::WMessageBox::show("Action",
                                   qmv_xdblinksform_format(Loc("El campo \"%s\" no puede estar vacío"), {row.column}),
                                   webui::StandardButton::Ok);
          client.CloseAdoDBConnection(opened->db);
          CheckLookups(on_batch, document);
          return Activation();
        }
        // Locked columns are left out of the assignments. An emptied editor stores NULL and not an
        // empty text: clearing CITY gives CITY = NULL, while "Madrid" is written as text.
        if (!qmv_xdblink_roles::IsLocked(opened->link.RoleOfColumn(row.column, false)))
          assignments.emplace_back(row.column, value.empty() ? OutsideValue::Null() : OutsideValue::Text(value));
      }
      qmv_xdblink_records records(*opened->db, opened->link);
      // Taken from the document's fields and not from the editors, so editing a value does not
      // change which record is addressed.
      const std::vector<qmv_xdblink_condition> conditions = Conditions(opened->link, records, *document, *on_batch);
      // With every column locked there is nothing to write, so no update is sent, yet the document
      // is still validated again.
      if (assignments.empty()) {
        client.CloseAdoDBConnection(opened->db);
        CheckLookups(on_batch, document);
        return Activation();
      }
      const long long changed = records.Update(assignments, conditions);
      // Runs ahead of the check on changed, so the key values are imported even when the update
      // altered no row.
      for (const auto& [list, value] : imports) client.patterns_man().import_single_item(list, value);
      if (changed <= 0) continue;
      client.CloseAdoDBConnection(opened->db);
      CheckLookups(on_batch, document);
      break;
    }
  } catch (const OutsideDbError& e) {
    // The error text replaces the editors, so the buttons are hidden too: there is no record left
    // on screen to change or delete.
    ShowDatabaseError(e);
    ShowButtons(false, 0, 0);
  }
  Activation();
}

// Stops at the first link whose delete removes at least one row; a result of 0 moves on to the
// next link of the same name.
void qmv_xdblinksform::DeleteRecord(varn_item* document, varn_item* page, const std::string& link, webui::WWidget* view,
                                    C_Varnex_Batch* on_batch) {
  CNFLogAv log(kProgram, "qmv_xdblinksform::DeleteRecord");
  if (!on_batch || !document) return;
  try {
    for (auto opened = OpenLink(on_batch, link, 0, &qmv_xdblink_roles::IsKey); opened;
         opened = OpenLink(on_batch, link, opened->link.index() + 1, &qmv_xdblink_roles::IsKey)) {
      qmv_xdblink_records records(*opened->db, opened->link);
      if (records.Delete(Conditions(opened->link, records, *document, *on_batch)) > 0) break;
    }
  } catch (const OutsideDbError& e) {
    ShowDatabaseError(e);
    ShowButtons(false, 0, 0);
  }
  // These steps run whether or not a row was removed. The document is validated first, then
  // set_current looks the record up again and redraws the table, normally with the message and the
  // add link.
  CheckLookups(on_batch, document);
  set_current(link, view, on_batch, document, page);
  Activation();
}
