#pragma once
// The fixture of the spreadsheet mapping test server, made through the core: a job whose
// capture table has the columns "Fecha", "Concepto", "Unidades", "Importe" and "Moneda", four
// document types ("Albaran" holds a configuration of the order header, its "Descripcion" read
// into "Concepto", its "Cantidad" into "Gone", a column the table lacks) and a batch of five
// documents, each with one page:
//   0 "Factura", an invoice .att.xlsx: header row at sheet row 5 (from 0), two text lines,
//     58 lines of dates and numbers only, then a "Total" row;
//   1 without a type;
//   2 "Pedido", an order .att.xls ("Codigo", "Descripcion", "Cantidad" at sheet row 2);
//   3 "Nota", the same order as .att.xlsx;
//   4 "Factura", an .att.xlsx that is no workbook.

#include <string>

class varn_client;

struct XlsMappingFixture {
  static constexpr const char* kJob = "Facturas";
  static constexpr const char* kBatch = "Lote1";
  static constexpr int kDocuments = 5;
  // Nonzero when everything was written.
  static int Create(varn_client& client, const std::string& work_folder);
};
