/*
 * Builds and runs the dialog that offers the components which may be linked below one converter of
 * the batch. ShowDialog first lays out the table, then fills the icon map, then resolves the
 * parent converter and adds a row for each fitting converter and each output module. AddRow ties
 * every cell of a row to Choose, which stores the choice in the public members and accepts the
 * dialog. The caller sets batch and parent_node before ShowDialog and reads the chosen members
 * only after it returned true.
 */
#include "qmk_link_outcvmodule.h"

#include "OutputIcon.h"
#include "varn_outputcfg_tree.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/log/CNFLogAv.h>
#include <core/output/InstalledComponents.h>
#include <core/output/OutputComponentFactory.h>

#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WImage.h>
#include <webui/WMemoryResource.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WText.h>

namespace {

std::string L(const char* text) { return qmk_loc(*qmk_app::instance(), text); }

// The error text is dropped here, so callers learn of a failed creation only from the null
// pointer.
std::shared_ptr<IVarn_converter> MakeConverter(const std::string& progid) {
  std::string error;
  return OutputComponentFactory::CreateConverter(qmk_app::instance()->client(), progid, progid, error);
}

}  // namespace

qmk_link_outcvmodule::qmk_link_outcvmodule(const std::string& title) : webui::WDialog(title) {
  CNFLogAv("varn_qmv.exe", "qmk_link_outcvmodule::qmk_link_outcvmodule");
}

qmk_link_outcvmodule::~qmk_link_outcvmodule() = default;

// Each installed component is created just to read its icon and is released again at once. One
// that cannot be created gets no entry, and its row then has an empty first cell.
int qmk_link_outcvmodule::BuildIcons() {
  std::string error;
  for (const InstalledComponent& c : InstalledComponents::Converters())
    if (auto made = MakeConverter(c.progid)) icons_[c.progid] = OutputIconResource(made->Icon());
  for (const InstalledComponent& m : InstalledComponents::Modules())
    if (auto made = OutputComponentFactory::CreateModule(qmk_app::instance()->client(), m.progid, m.progid, error))
      icons_[m.progid] = OutputIconResource(made->Icon());
  return 1;
}

// The node is matched to the batch's converters by name. Null comes back when batch or parent_node
// is unset or no converter has that name. The batch keeps ownership, so the pointer must not
// outlive it.
IVarn_converter* qmk_link_outcvmodule::ParentConverter() const {
  if (!batch || !parent_node) return nullptr;
  for (const C_Varnex_Batch::OutConverter& converter : batch->GetOutConverters())
    if (converter.name == parent_node->name) return converter.object.get();
  return nullptr;
}

bool qmk_link_outcvmodule::ShowDialog() {
  setWidth(webui::WLength(680));
  auto* box = contents()->addNew<webui::WContainerWidget>();
  box->setAttributeValue("style", "padding: 5px");
  auto table = std::make_unique<webui::WTable>();
  table->setObjectName("link_table");
  table->setHeaderCount(1);
  for (const char* style : {"table form-inline", "table-bordered", "table-hover", "table-condensed"})
    table->addStyleClass(style);
  const char* headers[] = {"", "Módulo", "Tipo", "Descripción"};
  for (int c = 0; c < 4; ++c) table->elementAt(0, c)->addNew<webui::WText>(L(headers[c]), webui::TextFormat::Plain);
  // The table's ownership moves to the scroll area below, so this plain pointer is what the row
  // methods use afterwards.
  webui::WTable* rows = table.get();
  module_info_ = box->addNew<webui::WText>("", webui::TextFormat::Plain);
  output_formats_ = box->addNew<webui::WText>("", webui::TextFormat::Plain);
  input_formats_ = box->addNew<webui::WText>("", webui::TextFormat::Plain);
  for (webui::WText* line : {module_info_, output_formats_, input_formats_}) line->setInline(false);
  auto* scroll = box->addNew<webui::WScrollArea>();
  scroll->setHeight(webui::WLength(450));
  scroll->setWidget(std::move(table));
  // The icons must be ready before any row is added, because AddRow only looks them up.
  BuildIcons();
  // Without a parent converter the table keeps its header alone, and the dialog can only be
  // closed.
  if (IVarn_converter* parent = ParentConverter()) {
    module_info_->setText(L("Módulo Entrada:") + parent_node->name);
    output_formats_->setText(L("Formatos de salida:") + parent->OutputFormats());
    input_formats_->setText(L("Formatos de entrada:") + parent->InputFormats());
    AddConverterRows(rows, parent->OutputFormats());
    AddModuleRows(rows);
  }
  auto* close = footer()->addNew<webui::WPushButton>(L("Cerrar"));
  close->setIcon("qmv/icons_o/24x24/delete.png");
  close->setObjectName("link_close");
  close->clicked().connect(bindSafe([this] { reject(); }));
  contents()->enterPressed().connect(bindSafe([this] { reject(); }));
  return exec() == webui::DialogCode::Accepted;
}

// A converter is offered when it can be created and reads at least one of the formats in accepted,
// the parent's output formats.
void qmk_link_outcvmodule::AddConverterRows(webui::WTable* table, const std::string& accepted) {
  for (const InstalledComponent& c : InstalledComponents::Converters()) {
    auto made = MakeConverter(c.progid);
    if (made && InstalledComponents::AcceptsAny(accepted, made->InputFormats()))
      AddRow(table, c.progid, c.key, "Módulo de conversión", 0);
  }
}

// Modules are listed without a format test and without being created, so one that failed in
// BuildIcons still gets its row.
void qmk_link_outcvmodule::AddModuleRows(webui::WTable* table) {
  for (const InstalledComponent& m : InstalledComponents::Modules())
    AddRow(table, m.progid, m.key, "Módulo de salida", 1);
}

void qmk_link_outcvmodule::AddRow(webui::WTable* table, const std::string& progid, const std::string& key,
                                  const char* kind, int output) {
  // The row number is taken once, before elementAt adds cells: with only the header present it is
  // 1, and all four cells go to row 1.
  const int row = table->rowCount();
  auto found = icons_.find(progid);
  if (found != icons_.end() && found->second) table->elementAt(row, 0)->addNew<webui::WImage>(found->second->url());
  table->elementAt(row, 1)->addNew<webui::WText>(key, webui::TextFormat::Plain);
  table->elementAt(row, 2)->addNew<webui::WText>(L(kind), webui::TextFormat::Plain);
  table->elementAt(row, 3)->addNew<webui::WText>(progid, webui::TextFormat::Plain);
  for (int c = 0; c < 4; ++c) {
    webui::WTableCell* cell = table->elementAt(row, c);
    cell->decorationStyle().setCursor(webui::Cursor::PointingHand);
    // The handler runs long after AddRow has returned, so it holds copies of the texts.
    cell->clicked().connect(bindSafe([this, output, progid, key] { Choose(output, progid, key); }));
  }
}

// The choice is stored before accept, which ends the exec call that ShowDialog is waiting in.
void qmk_link_outcvmodule::Choose(int output, const std::string& progid, const std::string& key) {
  chosen_is_output = output;
  chosen_progid = progid;
  chosen_key = key;
  accept();
}
