/*
 * Builds a table from a fixed list of station variables and asks the session's client for the
 * current value of those marked to show one. create() makes the table and must be called first;
 * populate() then writes the header and adds one row for each variable.
 */
#include "qmk_table_wizvars.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>

#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WText.h>

namespace {

// One entry of the list. The name has no percent signs, as the value lookup needs it; when
// shows_value is false the value cell stays empty and the client is not asked.
struct Variable {
  const char* name;
  bool shows_value;
  const char* description;
};

constexpr Variable kStationVariables[] = {
    {"varnex_user", true, "Nombre del usuario que ha hecho login en Varnex"},
    {"station_date_DD", false, "DD de la estación"},
    {"station_date_MM", false, "MM de la estación"},
    {"station_date_Month_Name", false, "Nombre del Mes de la estación"},
    {"station_date_YY", false, "YY de la estación"},
    {"station_date_YYYY", false, "YYYY de la estación"},
    {"station_date_HH", false, "hora de la estación"},
    {"station_date_MI", false, "minuto de la estación"},
    {"station_date_SC", false, "segundo de la estación"},
    {"station_date_full", true, "Timestamp con milisegundos"},
    {"station_date_system", true, "Fecha de la estación en formato de sistema"},
};

void SetCellText(webui::WTableCell* cell, const std::string& text) {
  cell->clear();
  cell->addNew<webui::WText>(text, webui::TextFormat::Plain);
}

}  // namespace

std::unique_ptr<webui::WScrollArea> qmk_table_wizvars::create() {
  auto area = std::make_unique<webui::WScrollArea>();
  auto table = std::make_unique<webui::WTable>();
  table->setObjectName("wizvars_table");
  // The scroll area takes ownership of the table, so this plain pointer is valid only while that
  // area lives.
  table_ = table.get();
  area->setWidget(std::move(table));
  return area;
}

int qmk_table_wizvars::populate() {
  // Clearing first lets populate() run again without doubling the rows.
  table_->clear();
  table_->setStyleClass("table form-inline table-bordered table-hover table-condensed");
  table_->setHeaderCount(1);
  const char* headers[] = {"Grupo", "Variable", "Valor", "Descripción"};
  for (int c = 0; c < 4; ++c) SetCellText(table_->elementAt(0, c), qmk_loc_current(headers[c]));
  const std::string group = qmk_loc_current("Variables Estación");
  for (const Variable& v : kStationVariables)
    add_row(group, std::string("%") + v.name + "%", v.shows_value ? variable_value(v.name) : "",
            qmk_loc_current(v.description));
  return 1;
}

void qmk_table_wizvars::add_row(const std::string& group, const std::string& variable, const std::string& value,
                                const std::string& description) {
  // The row count is the index of the next free row: with only the header in place it is 1, and
  // writing the cells there creates the row.
  const int row = table_->rowCount();
  const std::string cells[] = {group, variable, value, description};
  for (int c = 0; c < 4; ++c) SetCellText(table_->elementAt(row, c), cells[c]);
}

std::string qmk_table_wizvars::variable_value(const std::string& name) const {
  qmk_app* app = qmk_app::instance();
  // Without a current session there is no client to ask, so the value is empty.
  return app ? app->client().vnx_get_variable_value(name, 0, nullptr, nullptr) : "";
}
