#pragma once
// The fixture of reading areas of the page into the form: the database job "Capturas" with
// the fields "Proveedor" (text), "Codigo" (text, "C-77", read on page 2 at
// (100,200)-(400,260) pixels), "Total" (amount), "Pais" (text from the list "Paises", required, empty) and
// "Numero" (integer, required, empty), the type "Capturas" defining only "Codigo" (a zone on
// every page at 10,20-60,30 mm) and "Proveedor" (no zone), and the batch "AREAS" of one
// document of three pages of 1240 x 1754 pixels at 150 dpi:
//   page 1 with the words "ACME" (150,150,330,210), "SOCIEDAD" (350,150,650,210),
//   "LIMITADA" (670,150,950,210) and "TOTAL" (150,600,330,660), and the Zaredor-Udu result of
//   "Proveedor" (the pattern trigger "itag_Proveedor": label "ACME" found, value on
//   "SOCIEDAD", looked up as "B12345678", one candidate);
//   page 2 with the word "CODIGO" (100,140,300,190);
//   page 3 with "48210" drawn large in black at (200,400)-(760,560), where Tesseract reads it.
// Validation marks: "Codigo" and "Total" valid, "Pais" and "Numero" not.

class C_Varnex_Job;
class varn_client;

inline constexpr const char* kAreasJob = "Capturas";
inline constexpr const char* kAreasBatch = "AREAS";

bool EnsureAreasJob(varn_client& client, C_Varnex_Job& job);
bool EnsureAreasBatch(varn_client& client, C_Varnex_Job& job);
