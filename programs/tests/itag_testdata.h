#pragma once
// The Zaredor-Udu fixture: the job "Etiquetas" (master key "Proveedor", also its Zaredor-Udu key
// field with the table "SUPPLIERS_LIST"; "Referencia" text with "ES_Referencia"; "Importe"
// amount with "INVOICE_TOTALS"; "Ciudad" a list field of the list "Ciudades" (22 values:
// "Ciudad 01|C01" … "Ciudad 20|C20", "Madrid|MAD", "A & B|AB"); "Destino" a text field of the
// same list, alias first; "Pagada" check box "Si"/"No" with a pattern trigger but no table;
// "Notas" text without trigger), the type "Factura", and the batch "IT001":
//   1. key "P1", type "Factura", language "es" / "Español", the candidate "Nº pedido" taken
//      for "Referencia" ("sysval_dbLookupField_Referencia" "nº pedido");
//   2. no key, no type.
// Tags: SUPPLIERS_LIST "ACME S.A." → "P1" and "Beta SL" → "P2" (global); ES_Referencia
// "Nº pedido" %RIGHTCODE% for key "P1", "Referencia" %NEARESTCODE% for type "Factura",
// "Ref. cliente" constant "ACME-REF" and "Ref. interna" constant "INT-9" (switched off),
// both global; INVOICE_TOTALS 60 global tags "Total 01" … "Total 60" (%NEARESTAMOUNT%).
// "Ref. cliente" is ignored on "Factura". Candidates of document 1 for "Referencia":
// "Nº pedido" PED-1 0.9 (taken), "Referencia" REF-2 0.5, "Ref. interna" INT-9 0.3 (off),
// "Ref. cliente" ACME-REF 0.2 (ignored on "Factura"); for "Proveedor": "ACME S.A." P1 0.8 and
// "Beta SL" P2 0.4, and a second "Beta SL" P2 0.1.

class C_Varnex_Job;
class varn_client;

inline constexpr const char* kItagJob = "Etiquetas";
inline constexpr const char* kItagBatch = "IT001";

bool EnsureItagJob(varn_client& client, C_Varnex_Job& job);
bool EnsureItagBatch(varn_client& client, C_Varnex_Job& job);
