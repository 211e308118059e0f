#pragma once
// The fixture of the capture-table panel: the database job "Tablas" with table 1 active
// ("varn_xaccgridPanel.1", alias "Lineas"; the workspace opens on all documents), the field
// "Proveedor", the type "Facturas", table
// 1's definition (area 20,48 - 195,110 mm with a 12 mm header band, columns "Concepto"
// 20-140 mm and "Importe" (amount) 140-195 mm; the stop trigger "Total" linked) and the batch
// "XGRID" of three documents of pages of 1240 x 1754 pixels at 150 dpi:
//   document 1, to index, with the header words "Concepto" and "Importe" at y 300-340 px and
//   three lines below: "Tornillos 12.50" (y 400-440), "Tuercas 7.25" (y 480-520),
//   "Arandelas 3" (y 560-600), "Concepto" words from x 150 px, amounts from x 900 px, printed on
//   the page as its words file holds them;
//   document 2, "user_indexed" and without a type, with the stored rows "Clavos 1.00" and
//   "Tacos 2.00";
//   document 3, to index, of type "Facturas", of two pages without words.

class C_Varnex_Job;
class varn_client;

inline constexpr const char* kXgridJob = "Tablas";
inline constexpr const char* kXgridBatch = "XGRID";

bool EnsureXgridJob(varn_client& client, C_Varnex_Job& job);
bool EnsureXgridBatch(varn_client& client, C_Varnex_Job& job);
