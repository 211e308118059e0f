#include "varn_UsrActivity_Table.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>

#include <core/db/DbDialect.h>
#include <core/db/DbLease.h>
#include <core/db/qmk_recordset.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>

#include <iostream>

namespace {

struct Column {
  const char* header;
  const char* field;
};

constexpr Column kColumns[] = {
    {"Usuario", "name"},     {"Fecha/Hora", "logdate"},      {"Actividad", "activity"},  {"Descripción", "Description"},
    {"Segundos", "seconds"}, {"to_obj_type", "to_obj_type"}, {"to_obj_id", "to_obj_id"},
};

}  // namespace

varn_UsrActivity_Table::varn_UsrActivity_Table() : model(std::make_shared<webui::WStandardItemModel>()) {}

varn_UsrActivity_Table::~varn_UsrActivity_Table() = default;

std::unique_ptr<webui::WTableView> varn_UsrActivity_Table::CreateView() {
  auto table = std::make_unique<webui::WTableView>();
  view = table.get();
  view->setObjectName("activity_table");
  view->setWidth(webui::WLength(400));
  view->addStyleClass("table-striped");
  view->setSelectionMode(webui::SelectionMode::Extended);
  view->setDragEnabled(false);
  view->setModel(model);
  return table;
}

int varn_UsrActivity_Table::Populate(const std::string& user_id, const std::string& object_id,
                                     const std::string& filter) {
  qmk_app* app = qmk_app::instance();
  if (!app) return 0;
  model->clear();
  model->insertColumns(0, static_cast<int>(std::size(kColumns)));
  for (size_t c = 0; c < std::size(kColumns); ++c)
    model->setHeaderData(static_cast<int>(c), webui::Orientation::Horizontal, qmk_loc_current(kColumns[c].header));
  try {
    qmk_recordset query(app->client());
    DbLease lease = app->client().db();
    const DbDialect& dialect = lease.dialect();
    std::string sql =
        "SELECT name, logdate, activity, Description, seconds, to_obj_type, to_obj_id "
        "FROM qmv_user_activity_view WHERE ";
    if (user_id.empty()) {
      sql += "to_obj_id = :object_id";
      query.add_param_id("object_id", object_id);
    } else {
      sql += "id_usr = :user_id";
      query.add_param_id("user_id", user_id);
    }
    if (!filter.empty()) {
      sql += " AND (" + dialect.ILike("activity", ":filter1") + " OR " + dialect.ILike("Description", ":filter2") + ")";
      query.add_param("filter1", DbDialect::LikeContains(filter));
      query.add_param("filter2", DbDialect::LikeContains(filter));
    }
    sql += " ORDER BY logdate DESC";
    if (!query.do_select(sql)) throw std::runtime_error(query.last_error());
    for (; !query.is_eof(); query.move_next()) {
      webui::WStandardItem::Items row;
      for (const Column& column : kColumns)
        row.push_back(std::make_unique<webui::WStandardItem>(query.get_val_string(column.field)));
      model->appendRow(std::move(row));
    }
  } catch (const std::exception& error) {
    std::cerr << "varn_UsrActivity_Table::Populate: " << error.what() << std::endl;
    return 0;
  }
  if (view) view->setModel(model);
  return 1;
}
