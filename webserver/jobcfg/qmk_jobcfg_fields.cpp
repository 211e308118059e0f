/*
 * Builds the job page on which a data template is chosen, the index fields are listed and the
 * capture tables are switched and named. CreateLayoutView adds the three parts to one container
 * and wraps it in the shared page layout. Changes go two ways: the template and the aliases are
 * written as job parameters by their change handlers, while a table switch adds or removes a
 * module on the job object. The widget pointers kept as members belong to the page, so the
 * handlers need it alive. With a null job the page shows defaults and its handlers store nothing.
 */
#include "qmk_jobcfg_fields.h"

#include "qmk_jobcfg_frame.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/job/varn_user_field_info.h>

#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <algorithm>

namespace {

constexpr int kPageWidth = 540;
constexpr int kAliasWidth = 180;
constexpr const char* kTemplateKey = "xsd_template_id";
constexpr const char* kFormIcon = "qmv/icons_o/24x24/form.png";

// The names in ${...} must match those bound in AddTemplateList. ${id:Template} is resolved by the
// "id" function registered there and ties the label to the combo box.
constexpr const char* kTemplateForm =
    "<div class=\"form-horizontal\" role=\"form\">\t<div class=\"form-group form-group-sm\">\t"
    "<label for=\"${id:Template}\" class=\"col-sm-2 control-label\">${Label_Template}</label>\t"
    "<div class=\"col-sm-4\">${Template}</div>\t<div class=\"col-sm-6\"></div>\t</div></div>";

std::string Loc(const char* text) { return qmk_loc(*qmk_app::instance(), text); }

// Drops braces wherever they stand, so "{A1-B2}" becomes "A1-B2": remove_if packs the kept
// characters to the front and erase cuts the tail.
std::string WithoutBraces(std::string id) {
  id.erase(std::remove_if(id.begin(), id.end(), [](char c) { return c == '{' || c == '}'; }), id.end());
  return id;
}

// GridModule(2) gives "varn_xaccgridPanel.2". The initial check and SwitchGrid both use this name,
// so a panel added under it is found again when the page is next built.
std::string GridModule(int table) { return "varn_xaccgridPanel." + std::to_string(table); }
std::string AliasKey(int table) { return "job_capturegrid_" + std::to_string(table) + "_alias"; }

// The type column of an index field: its place in the data template, else its type's name.
std::string FieldTypeText(const varn_user_field_info& field) {
  // The group test comes first, so a field that answers to both tests is shown as a group.
  if (field.is_xsd_group()) return "XSD Field Group";
  if (field.is_xsd_item()) return "XSD Field";
  return Loc(GetFieldTypeName(field.GetFieldType()).c_str());
}

}  // namespace

// The job is held as a plain pointer and not owned; it has to outlive the page, whose handlers use
// it.
qmk_jobcfg_fields::qmk_jobcfg_fields(C_Varnex_Job* job) : job(job) {}

std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_fields::CreateLayoutView() {
  auto page = std::make_unique<webui::WContainerWidget>();
  page->setObjectName("jobcfg_fields");
  AddTemplateList(page.get());
  AddFieldsTable(page.get());
  AddCaptureTables(page.get());
  return qmk_jobcfg_page_layout(std::move(page), kPageWidth);
}

void qmk_jobcfg_fields::AddTemplateList(webui::WContainerWidget* page) {
  page->addWidget(qmk_jobcfg_heading(kFormIcon, Loc("Plantillas extendidas")));
  page->addWidget(qmk_jobcfg_bold_line(Loc("Usar plantilla extendida")));
  page->addNew<webui::WText>(Loc("Plantillas extendidas permite añadir modelos de datos xsd a aplicaciones Varnex."),
                             webui::TextFormat::Plain)
      ->setInline(false);
  auto form = std::make_unique<webui::WTemplate>(kTemplateForm);
  form->addFunction("id", &webui::WTemplate::Functions::id);
  form->bindString("Label_Template", Loc("Plantilla activa"), webui::TextFormat::Plain);
  template_list = form->bindNew<webui::WComboBox>("Template");
  template_list->setObjectName("jobcfg_template");
  // The empty entry stands for "no template" and takes position 0, so list entry n belongs to
  // template_ids[n - 1].
  template_list->addItem("");
  template_list->changed().connect([this] { handle_template_select(); });
  page->addWidget(std::move(form));
  FillTemplates(qmk_jobcfg_param(job, kTemplateKey, ""));
}

// Fills the list from the database and selects the stored template. If the query fails the error
// is reported and the list keeps just its empty entry.
void qmk_jobcfg_fields::FillTemplates(const std::string& stored) {
  qmk_app& app = *qmk_app::instance();
  qmk_recordset templates(app.client());
  if (!templates.do_select("SELECT * FROM qmv_data_templates ORDER BY name")) {
    app.ReportDbError("qmk_jobcfg_fields::CreateLayoutView", "qmv_data_templates", templates.last_error());
    return;
  }
  int selected = 0;
  for (; !templates.is_eof(); templates.move_next()) {
    const std::string id = WithoutBraces(templates.get_val_string("id"));
    // The id and the list entry are added in the same pass; skipping one of them would shift every
    // later template to a wrong id.
    template_ids.push_back(id);
    template_list->addItem(templates.get_val_string("name"));
    // count() - 1 is the entry just added: after the second template the list holds 3 entries, so
    // selected becomes 2, which maps back to template_ids[1]. With nothing stored, or no match,
    // selected stays 0.
    if (!stored.empty() && varn_compare_ids(id, stored)) selected = template_list->count() - 1;
  }
  template_list->setCurrentIndex(selected);
}

void qmk_jobcfg_fields::AddFieldsTable(webui::WContainerWidget* page) {
  page->addWidget(qmk_jobcfg_heading(kFormIcon, Loc("Opciones campos de entrada.")));
  page->addWidget(qmk_jobcfg_bold_line(Loc("Campos documento.")));
  auto table = std::make_unique<webui::WTable>();
  table->setObjectName("jobcfg_fields_table");
  table->setHeaderCount(1);
  for (const char* style : {"table form-inline", "table-bordered", "table-hover", "table-condensed"})
    table->addStyleClass(style);
  table->elementAt(0, 0)->addNew<webui::WText>(Loc("Campo"), webui::TextFormat::Plain);
  table->elementAt(0, 1)->addNew<webui::WText>(Loc("Tipo"), webui::TextFormat::Plain);
  // A null job gives no rows, so just the header is shown.
  const int count = job ? job->GetUserFieldCount() : 0;
  for (int i = 0; i < count; ++i) {
    const varn_user_field_info* field = job->GetUserField(i);
    if (!field) continue;
    // rowCount() is the next free row: 1 after the header, then 2 and so on. Using i instead would
    // overwrite the header and leave gaps where a null field is skipped.
    const int row = table->rowCount();
    table->elementAt(row, 0)->addNew<webui::WText>(field->GetDisplayName() + " (" + field->GetName() + ")",
                                                   webui::TextFormat::Plain);
    table->elementAt(row, 1)->addNew<webui::WText>(FieldTypeText(*field), webui::TextFormat::Plain);
  }
  page->addWidget(std::move(table));
}

void qmk_jobcfg_fields::AddCaptureTables(webui::WContainerWidget* page) {
  page->addWidget(
      qmk_jobcfg_heading("qmv/icons_o/24x24/table_selection_row.png", Loc("Tablas de captura de detalles.")));
  // Tables count from 1 in names, keys and labels but from 0 in grid_switches, hence the table - 1
  // there and in SwitchGrid.
  for (int table = 1; table <= kCaptureTables; ++table) {
    auto* grid = page->addNew<webui::WCheckBox>(Loc("Activar tabla captura") + " " + std::to_string(table));
    grid->setObjectName("jobcfg_grid_" + std::to_string(table));
    grid->setInline(false);
    grid->setChecked(job && job->IsXPanelActive(GridModule(table)) == 1);
    // table is captured by value because the loop variable is gone by the time of a click.
    grid->clicked().connect([this, table](const webui::WMouseEvent&) { SwitchGrid(table); });
    grid_switches[table - 1] = grid;
    page->addNew<webui::WText>(Loc("Alias tabla") + " " + std::to_string(table), webui::TextFormat::Plain);
    auto* alias = page->addNew<webui::WLineEdit>(qmk_jobcfg_param(job, AliasKey(table), ""));
    alias->setObjectName("jobcfg_alias_" + std::to_string(table));
    alias->setWidth(webui::WLength(kAliasWidth));
    // Stored as typed, without an entry.
    alias->changed().connect([this, alias, table] {
      qmk_app* app = qmk_app::instance();
      if (app && job) qmk_job::set_param(app->client(), job->Id, AliasKey(table), alias->text());
    });
  }
}

void qmk_jobcfg_fields::handle_template_select() {
  const int index = template_list->currentIndex();
  // Entry 2 gives template_ids[1]; the empty entry (0) or no selection (-1) gives "", which is
  // stored as an empty value and logged as NULL.
  const std::string id = index > 0 && index <= static_cast<int>(template_ids.size()) ? template_ids[index - 1] : "";
  qmk_app* app = qmk_app::instance();
  if (!app || !job) return;
  qmk_job::set_param(app->client(), job->Id, kTemplateKey, id);
  qmk_jobcfg_log_change(job, std::string(kTemplateKey) + " set to " + (id.empty() ? "NULL" : id));
}

// Changes the modules of the job object and logs it, for example "job_grid3_capture set to 1", but
// does not save the job itself.
void qmk_jobcfg_fields::SwitchGrid(int table) {
  if (!job) return;
  const bool on = grid_switches[table - 1]->isChecked();
  if (on)
    job->AddXPanel(GridModule(table));
  else
    job->RemoveXPanel(GridModule(table));
  qmk_jobcfg_log_change(job, "job_grid" + std::to_string(table) + "_capture set to " + (on ? "1" : "0"));
}
