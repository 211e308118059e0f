// Capture tables: a 1,000-row table of a document (four columns) reloaded by its module from
// the document's data file, beside reading the same file with pugixml alone (the floor any
// reader pays: the difference is the module's own work), and one cell change committed by the
// module (the whole file written atomically). The module is libvarn_xaccgrid.so of the build,
// created through the plug-in binding as the panel creates it. Median of 20.
//
// The panel's side: SetActiveGrid of the capture-table panel with the same module and document
// (the grid model filled from the file, the delegates and column widths set, the view given
// the model), in a kit application of its own.

#include "BenchTiming.h"

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/files/AtomicFile.h>
#include <core/ocr/XgridDefinition.h>
#include <core/ocr/XgridReading.h>
#include <core/xls/varn_linkmodule_action.h>
#include <platform/CPluginLoader.h>
#include <webserver/canvas/xgrid/IZuriGridPanel.h>
#include <webserver/verify/qmk_xgrid_panel.h>
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WEnvironment.h>

#include <pugixml.hpp>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr int kRuns = 20;

std::vector<XgridRow> Rows() {
  std::vector<XgridRow> rows;
  for (int r = 0; r < kRows; ++r) {
    const int top = 400 + (r % 40) * 50;
    rows.push_back(
        {1 + r / 40,
         {150, top, 1500, top + 30},
         {{"Concepto", "string", "Concepto de la linea " + std::to_string(r)},
          {"Cantidad", "number", std::to_string(r % 17 + 1)},
          {"Importe", "amount", std::to_string(r % 997) + ".25"},
          {"Fecha", "date", "2026" + std::string(r % 12 < 9 ? "0" : "") + std::to_string(r % 12 + 1) + "15"}}});
  }
  return rows;
}

// The values of every cell, as any reader of the file must take them.
size_t ReadWithPugixml(const std::string& path) {
  pugi::xml_document document;
  document.load_file(path.c_str());
  size_t characters = 0;
  for (const pugi::xpath_node& row : document.select_nodes("//xaccdata/rows/row"))
    for (const pugi::xml_node col : row.node().children("col"))
      for (const char* attribute : {"colname", "type", "value", "irow", "itemid"})
        characters += std::char_traits<char>::length(col.attribute(attribute).as_string());
  return characters;
}

constexpr const char* kDefinition =
    "<xaccgrid><xaccfields><xaccfield name=\"Concepto\" type=\"string\"/>"
    "<xaccfield name=\"Cantidad\" type=\"number\"/><xaccfield name=\"Importe\" type=\"amount\"/>"
    "<xaccfield name=\"Fecha\" type=\"date\"/></xaccfields></xaccgrid>";

}  // namespace

int main() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("varn-xgrid-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "job");
  varn_fs fs((folder / "batch").string());
  varn_item* document = fs.add_document();
  std::filesystem::create_directories(document->get_Directory());
  const std::string data = XgridDefinition::DataPath(*document, 1);
  WriteFileAtomically(data, XgridReading::DataFile(Rows()));

  const platform::CPluginLoader loader({"", "", VARN_PROGRAMS_DIR});
  auto made = CreateZuriGridPanel(1, loader);
  auto bridge =
      loader.Create<IQmvViewerBridge>(CLSID_QmvViewerBridge, IID_IQmvViewerBridge, kQmvViewerInterfaceLibrary);
  if (!made || !bridge) {
    std::fprintf(stderr, "xgrid_bench: %s%s\n", made.error.c_str(), bridge.error.c_str());
    return 1;
  }
  IZuriGridPanel& module = *made.object;
  short result = 0;
  module.SetViewer(bridge.object.get());
  module.OpenConfig((folder / "job").string(), result);
  module.SetDocument(reinterpret_cast<std::intptr_t>(document));
  std::intptr_t message = 0, reference = 0;
  bridge.object->GetLinkedCB("cbMouseEvent", message);
  bridge.object->GetLinkedCB("refobj", reference);
  auto* send = reinterpret_cast<unsigned int (*)(void*, void*, void*)>(message);

  // One cell change as the panel commits it: the module writes the whole file before it answers.
  int change = 0;
  const auto commit = [&] {
    varn_linkmodule_action action;
    action.code = "xgrid_set_newvalue";
    action.argument1 = "500";
    action.argument2 = "2";
    action.argument3 = ++change % 2 ? "1,25" : "2,50";
    send(&action, nullptr, reinterpret_cast<void*>(reference));
  };

  // The panel on the same module and document, its columns from the definition above.
  webui::WApplication application{webui::WEnvironment()};
  qmk_xgrid_panel panel(nullptr, 0, 0);
  application.root()->addWidget(panel.CreateView());
  const std::string definition = (folder / "job" / "table1.xml").string();
  WriteFileAtomically(definition, kDefinition);
  qmk_xgrid_table& table = panel.table(1);
  table.module = made.object;
  table.definition.LoadFile(definition, 1 << 20);
  panel.document = document;

  struct Measure {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Measure> measures = {
      {"pugixml alone (reference)", [&] { ReadWithPugixml(data); }},
      {"module LoadData", [&] { module.LoadData("", result); }},
      {"panel SetActiveGrid", [&] { panel.SetActiveGrid(table); }},
      {"module cell commit", commit},
  };
  std::printf("capture table of %d rows x 4 columns, %ju bytes, median of %d\n", kRows,
              static_cast<uintmax_t>(std::filesystem::file_size(data)), kRuns);
  for (const Measure& measure : measures) std::printf("  %-28s %8.3f ms\n", measure.name, MedianMs(kRuns, measure.run));
  table.module.Reset();  // the bench closes the module itself
  module.Close();
  std::filesystem::remove_all(folder);
  return 0;
}
