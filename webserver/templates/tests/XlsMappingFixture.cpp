/*
 * Builds the data the mapping dialog is tested on. Create works in order of dependence: the job
 * and its capture table, the batch loaded on that job, the document types, the stored
 * configuration, the documents with their pages, and last the spreadsheet files. A document's
 * index selects both its type in Create and its attachment in WriteAttachment, so the two must be
 * kept in step. A step that reports failure makes Create return 0 and leaves in place what was
 * already written.
 */
#include "XlsMappingFixture.h"

#include "WorkbookFiles.h"

#include <webserver/templates/qmk_xls_map_opener.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/ocr/XgridDefinition.h>
#include <core/xls/Cvarn_xls_mapping_cfg.h>

#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>

namespace {

// Must equal the header row in OrderBook text for text, so that the stored configuration is for
// the very header those files contain.
const std::vector<std::string> kOrderHeader = {"Codigo", "Descripcion", "Cantidad"};

TestWorkbook InvoiceBook() {
  const std::string euros = "#,##0.00 \"\u20ac\"";
  // The entries are sheet rows 0 to 7, with the header at 5; empty braces stand for an empty row
  // or cell. In both text lines the amount is units times price: 12.5 × 0.25 = 3.125 and 20 × 0.1
  // = 2.
  TestSheet sheet{"Lineas",
                  {{Text("Factura 2024/117")},
                   {},
                   {Text("Cliente:"), Text("ACME S.L.")},
                   {Text("Emitida"), Date({2024, 3, 1})},
                   {},
                   {Text("Fecha"), Text("Concepto"), Text("Unidades"), Text("Precio"), Text("Importe")},
                   {Date({2024, 3, 15}), Text("Tornillos"), Number(12.5), Number(0.25, "0.00"), Number(3.125, euros)},
                   {Date({2024, 3, 16}), Text("Tuercas"), Number(20), Number(0.1, "0.00"), Number(2, euros)}}};
  // Starts at the sum of the two text lines, 3.125 + 2. The 58 lines below add 1.5 × 1711 =
  // 2566.5, so the "Total" row holds 2571.625.
  double total = 5.125;
  for (int k = 1; k <= 58; ++k) {
    // The day stays between 1 and 28: k = 27 gives 28 and k = 28 gives 1. The second cell is left
    // empty, so these rows carry no text.
    sheet.rows.push_back({Date({2024, 4, 1 + k % 28}), {}, Number(k), Number(1.5, "0.00"), Number(k * 1.5, euros)});
    total += k * 1.5;
  }
  sheet.rows.push_back({{}, Text("Total"), {}, {}, Number(total, euros)});
  return {{sheet}, 0};
}

TestWorkbook OrderBook() {
  TestSheet sheet{"Pedido",
                  {{Text("Pedido 88")},
                   {},
                   {Text("Codigo"), Text("Descripcion"), Text("Cantidad")},
                   {Text("A-1"), Text("Arandelas"), Number(100)},
                   {Text("B-2"), Text("Bisagras"), Number(4)}}};
  return {{sheet}, 0};
}

int CreateJob(varn_client& client) {
  C_Varnex_Job job(client, 0);
  job.basedir = XlsMappingFixture::kJob;
  job.Name = XlsMappingFixture::kJob;
  job.flow_stages = {"input", "index", "export"};
  if (!job.Save(0)) return 0;
  const std::string path = XgridDefinition::Path(job, 1);
  // An output stream does not create folders, so the definition's folder has to exist before the
  // file is opened.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // StoreOrderConfiguration relies on "Concepto" being among these names and on "Gone" not being
  // one of them.
  std::ofstream(path) << "<xaccgrid><xaccfields><xaccfield name=\"Fecha\" type=\"date\"/>"
                         "<xaccfield name=\"Concepto\"/><xaccfield name=\"Unidades\"/>"
                         "<xaccfield name=\"Importe\" type=\"amount\"/><xaccfield name=\"Moneda\"/>"
                         "</xaccfields></xaccgrid>";
  return 1;
}

// The type's id; empty when it was not saved.
std::string CreateType(varn_client& client, C_Varnex_Job& job, const std::string& name) {
  C_Varnex_Shared_Type type(client);
  type.name = name;
  return type.Save(job) ? type.GetGuid() : "";
}

int StoreOrderConfiguration(varn_client& client, C_Varnex_Job& job, const std::string& type_id) {
  Cvarn_xls_mapping_cfg configuration(client);
  configuration.create_cfg(kOrderHeader);
  // Works on the last map, so create_cfg has to come first: back() on an empty vector is
  // undefined. "Codigo" is left without a capture-table column.
  configuration.maps.back().get_col("Descripcion").xgrid_column = "Concepto";
  configuration.maps.back().get_col("Cantidad").xgrid_column = "Gone";  // no capture-table column
  return configuration.save(job, type_id);
}

// Document 1 falls to the default and gets no spreadsheet. Documents 2 and 3 hold the same rows in
// two file formats, so their results can be compared.
void WriteAttachment(const varn_item& document, int number) {
  switch (number) {
    case 0:
      WriteXlsx(qmk_xls_attachment_file(document, "xlsx"), InvoiceBook());
      break;
    case 2:
      WriteXls(qmk_xls_attachment_file(document, "xls"), OrderBook());
      break;
    case 3:
      WriteXlsx(qmk_xls_attachment_file(document, "xlsx"), OrderBook());
      break;
    case 4:
      // The temporary stream is destroyed at the end of the statement, which flushes and closes
      // the file.
      std::ofstream(qmk_xls_attachment_file(document, "xlsx")) << "this is no workbook";
      break;
    default:
      break;
  }
}

}  // namespace

int XlsMappingFixture::Create(varn_client& client, const std::string& work_folder) {
  if (!CreateJob(client)) return 0;
  C_Varnex_Batch batch(client, 0, nullptr);
  if (!batch.Load(kJob, kBatch, 0, 0, "created")) return 0;
  C_Varnex_Job& job = *batch.GetJob();
  const std::string factura = CreateType(client, job, "Factura");
  const std::string albaran = CreateType(client, job, "Albaran");
  const std::string pedido = CreateType(client, job, "Pedido");
  const std::string nota = CreateType(client, job, "Nota");
  if (factura.empty() || albaran.empty() || pedido.empty() || nota.empty()) return 0;
  // Only "Albaran" gets a configuration, and none of the five documents has that type, so the
  // order header of documents 2 and 3 is known only under another type.
  if (!StoreOrderConfiguration(client, job, albaran)) return 0;
  const std::string types[kDocuments] = {factura, "", pedido, nota, factura};
  std::filesystem::create_directories(work_folder);
  for (int d = 0; d < kDocuments; ++d) {
    varn_item* document = batch.StartNewDoc();
    document->set_FieldValue("doc_status", "manual_index", 0);
    // Skipped for document 1, whose entry is empty, so the field is left unset instead of being
    // given an empty id.
    if (!types[d].empty()) document->set_FieldValue("shared_type_id", types[d], 0);
    const std::string page = work_folder + "/page" + std::to_string(d) + ".png";
    // A blank white page, 120 pixels high and 90 wide, as cv::Mat takes rows first.
    if (!cv::imwrite(page, cv::Mat(120, 90, CV_8UC3, cv::Scalar(255, 255, 255)))) return 0;
    if (batch.AddElementToJob(0, page, "") != 1) return 0;
  }
  if (!batch.Save("") || !batch.db_sync_batch()) return 0;
  // Runs after the batch is saved and fetches each item again by its index instead of keeping the
  // pointers from StartNewDoc.
  for (int d = 0; d < kDocuments; ++d) WriteAttachment(*batch.GetFS().get_item(d), d);
  return 1;
}
