/*
 * Lists the document types linked to a master key within the current job, with buttons that act on
 * each link, followed by actions for the key or the document as a whole. Build adds the header,
 * then the link rows from a database query, and adds the action rows only if that query succeeded.
 * The current document's type and the key's default type decide how a row looks and which of its
 * buttons are enabled. These states are fixed when the row is built, so a later change shows up
 * only after the table is built again. The clicks are handed to qmk_master_actions with copied
 * data, because the builder doesn't outlive the build.
 */
#include "qmk_master_types.h"

#include "qmk_master_panel.h"

#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_patterns_man.h>
#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_masterkey_params.h>
#include <webui/HtmlEscape.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>

#include <cstdio>
#include <cstdlib>

namespace {

// An empty tooltip leaves the button without one, as for the type the document already has.
webui::WPushButton* IconButton(webui::WTableCell* cell, const std::string& name, const std::string& icon,
                               const std::string& tooltip) {
  auto* button = cell->addNew<webui::WPushButton>();
  button->setIcon(webui::WLink(icon));
  button->setObjectName(name);
  button->addStyleClass("btn-sm px-1 py-0");  // five of them stand in the 40% column
  if (!tooltip.empty()) button->setToolTip(tooltip);
  return button;
}

// Cell (row, 0) gets no widget when the label is empty, so the button still lines up in the value
// column.
webui::WPushButton* ActionRow(qmk_master_panel& panel, int row, const std::string& label, const std::string& name,
                              const std::string& caption, const std::string& icon, const std::string& tooltip) {
  if (!label.empty()) panel.table->elementAt(row, 0)->addNew<webui::WText>(label, webui::TextFormat::Plain);
  webui::WTableCell* cell = panel.table->elementAt(row, 1);
  cell->setWidth(webui::WLength(60, webui::LengthUnit::Percentage));
  auto* button = cell->addNew<webui::WPushButton>(caption);
  button->setIcon(webui::WLink(icon));
  button->setObjectName(name);
  if (!tooltip.empty()) button->setToolTip(tooltip);
  return button;
}

// Only the numbers go through the fixed buffer: with two 32-bit values the text needs at most 35
// characters including its end, well below 64. The name is joined as a string and is not cut.
// "Invoice", 3 and 12 give "Invoice (v:3, uses:12)".
std::string FormatLink(const std::string& name, int version, int uses) {
  char uses_text[64];
  std::snprintf(uses_text, sizeof uses_text, " (v:%d, uses:%d)", version, uses);
  return name + uses_text;
}

}  // namespace

qmk_master_types::qmk_master_types(qmk_master_panel& panel, std::string key) : panel_(panel), key_(std::move(key)) {}

int qmk_master_types::Build(int row) {
  panel_.HeaderRow(row++, "<img src='qmv/icons_o/16x16/link.png'/>" + webui::escapeHtml(panel_.Loc("Tipos enlazados")));
  // BuildLinkRows moves the row number on by reference. When it fails, the number still points
  // right below the header, and the section ends there.
  if (!BuildLinkRows(row)) return row;
  return BuildActionRows(row);
}

// Returns false after reporting a failed connection or query, with the row number unchanged. A key
// without links is no failure: no rows are added and the result is true.
bool qmk_master_types::BuildLinkRows(int& row) {
  C_Varnex_Job& job = *panel_.batch->GetJob();
  varn_patterns_man& patterns = panel_.app().client().patterns_man();
  if (!patterns.CheckConnection(0)) {
    panel_.ReportError("qmk_master_panel::set_current", patterns.GetLastError());
    return false;
  }
  varn_masterkey_params store(panel_.app().client(), job);
  // The default type is stored per key and per job, with the job's GUID in the parameter name, so
  // the same key can have another default in another job.
  const std::string default_type = store.get_key_value(key_, "def_doc_type_" + job.GetGuid(), 0, 1);
  // The links are read completely and the recordset is closed before any row is built, so an error
  // midway leaves no partial list in the table.
  std::vector<std::pair<std::string, int>> links;
  try {
    qmk_recordset rs(patterns.connection());
    rs.add_param("key", key_);
    rs.add_param_id("job", job.GetGuid());
    // The join keeps only types that belong to this job, since the key may also be linked to types
    // of other jobs. Ordering by the link's Id keeps the rows in the same sequence on each build.
    if (!rs.do_select("SELECT k.IDTYPE, k.USES FROM varnsys_masterkey_types k JOIN qmv_jobtypes t ON t.id_type = "
                      "k.IDTYPE WHERE k.SVKEY = :key AND t.id_job = :job ORDER BY k.Id ASC")) {
      panel_.ReportError("qmk_master_panel::set_current", rs.last_error());
      return false;
    }
    for (; !rs.is_eof(); rs.move_next())
      links.emplace_back(rs.get_val_string("IDTYPE"), std::atoi(rs.get_val_string("USES").c_str()));
    rs.close();
  } catch (const std::exception& error) {
    panel_.ReportError("qmk_master_panel::set_current", error.what());
    return false;
  }
  for (size_t i = 0; i < links.size(); ++i)
    BuildLinkRow(row++, static_cast<int>(i), links[i].first, links[i].second, default_type);
  return true;
}

void qmk_master_types::BuildLinkRow(int row, int index, const std::string& type_id, int uses,
                                    const std::string& default_type) {
  C_Varnex_Job& job = *panel_.batch->GetJob();
  // Each handler below gets its own copy of this link, including the document's type and the row
  // number as they are now.
  Link link{type_id, C_Varnex_Shared_Type::GetTypeName(job, type_id), key_,
            panel_.document->get_FieldValue("shared_type_id"), row};
  webui::WTableCell* buttons = panel_.table->elementAt(row, 0);
  const std::string suffix = "_" + std::to_string(index);
  qmk_master_panel* panel = &panel_;

  // The empty test comes first, so a document without a type marks no row as current.
  const bool current = !link.current_type.empty() && varn_compare_ids(link.current_type, type_id);
  webui::WPushButton* change =
      IconButton(buttons, "qmk_mk_change" + suffix,
                 current ? "qmv/icons_o/16x16/arrow_right.png" : "qmv/icons_o/16x16/arrow_loop3.png",
                 current ? "" : panel_.Loc("Cambiar a este tipo de documento"));
  if (current) {
    panel_.table->rowAt(row)->addStyleClass("success");
    change->addStyleClass("btn-success");
    // The document already has this type, so changing to it is blocked and the row is highlighted
    // instead.
    change->disable();
  }
  change->clicked().connect([panel, link] { qmk_master_actions::Change(*panel, link); });

  const bool is_default = !default_type.empty() && default_type == type_id;
  webui::WPushButton* make_default =
      IconButton(buttons, "qmk_mk_default" + suffix, "qmv/icons_o/16x16/pin2.png",
                 panel_.Loc(is_default ? "Quitar este tipo de documento por defecto para esta clave maestra"
                                       : "Fijar este tipo de documento por defecto para esta clave maestra"));
  if (is_default) make_default->addStyleClass("btn-success");
  // The choice between setting and removing the default is captured at build time and matches the
  // tooltip the button was given.
  make_default->clicked().connect([panel, link, is_default] {
    if (is_default)
      qmk_master_actions::RemoveDefault(*panel, link);
    else
      qmk_master_actions::SetDefault(*panel, link);
  });

  webui::WPushButton* unlink = IconButton(buttons, "qmk_mk_unlink" + suffix, "qmv/icons_o/16x16/link_broken.png",
                                          panel_.Loc("Desvincular tipo de esta clave maestra"));
  // The default type can't be unlinked directly: it has to stop being the default first, which the
  // pin button does. That way the stored default doesn't point to a type that is no longer linked.
  if (is_default) unlink->disable();
  unlink->clicked().connect([panel, link] { qmk_master_actions::Unlink(*panel, link); });

  IconButton(buttons, "qmk_mk_view" + suffix, "qmv/icons_o/csm16x16/search.png", panel_.Loc("Ver tipo"))
      ->clicked()
      .connect([panel, link] { qmk_master_actions::View(*panel, link); });
  IconButton(buttons, "qmk_mk_log" + suffix, "qmv/icons_o/16x16/information.png",
             panel_.Loc("Ver log de actividad del tipo de documento"))
      ->clicked()
      .connect([panel, link] { qmk_master_actions::Log(*panel, link); });

  webui::WTableCell* text = panel_.table->elementAt(row, 1);
  text->setWidth(webui::WLength(60, webui::LengthUnit::Percentage));
  text->addNew<webui::WText>(FormatLink(link.name, C_Varnex_Shared_Type::GetTypeVersion(job, type_id), uses),
                             webui::TextFormat::Plain)
      ->setObjectName("qmk_mk_type" + suffix);
  panel_.TightCells(row);
}

int qmk_master_types::BuildActionRows(int row) {
  qmk_master_panel* panel = &panel_;
  const std::string source = panel_.document->get_FieldValue("sys_forcedtype_trigger_srcid");
  // "3" is the value that RecognitionReason shows as fixed by trigger. Going back to the first
  // type also needs the stored source ID, so the row is left out if either is missing.
  if (panel_.document->get_FieldValue("sys_forcedtype") == "3" && !source.empty()) {
    ActionRow(panel_, row++, panel_.Loc("Tipo fijado por trigger"), "qmk_mk_restore",
              panel_.Loc("Volver a fijar tipo inicial"), "qmv/icons_o/24x24/undo.png",
              panel_.Loc("Fija el tipo de documento al tipo de documento original que contiene el trigger"))
        ->clicked()
        .connect([panel, source] { qmk_master_actions::Restore(*panel, source); });
  }
  // Linking needs the key, so the handler copies it; creating a type, below, is given just the
  // panel.
  ActionRow(panel_, row++, "", "qmk_mk_link", panel_.Loc("Enlazar con un tipo existente"),
            "qmv/icons_o/24x24/find_again.png", panel_.Loc("Enlazar un tipo existente con esta clave maestra"))
      ->clicked()
      .connect([panel, key = key_] { qmk_master_actions::LinkExisting(*panel, key); });
  ActionRow(panel_, row++, "", "qmk_mk_create", panel_.Loc("Crear un nuevo tipo"), "qmv/icons_o/24x24/add.png", "")
      ->clicked()
      .connect([panel] { qmk_master_actions::CreateType(*panel); });
  return row;
}
