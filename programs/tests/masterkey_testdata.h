#pragma once
// The master-key panel's fixture: the job "Claves" (fields "Proveedor" text, the master key,
// "Referencia" text, "Importe" amount whose valid values are kept per key, default "0,00";
// key title "Proveedor") with the types "Factura A", "Factura B" and "Albaran", each with a
// sample page of its own drawing, and the batch "MK001":
//   1. key "P1", type "Factura A" fixed by a trigger of "Factura B" (sys_forcedtype "3"),
//      its page the sample page of "Factura A";
//   2. key "P1", type "Factura A", sys_forcedtype "7", the same page;
//   3. key "P2", type "Albaran" (sys_forcedtype "0"), a page like no type;
//   4. no key, no type.
// Links: "P1" to "Factura A" (uses 3) and "Factura B" (uses 1), "P2" to "Albaran" (uses 2).
// Masks of "P1" for "Importe": "#.##0,00" and "0000". Validation events of the batch: the
// first document failed, the second failed and then passed (both "P1"), the third ("P2")
// passed.

class C_Varnex_Job;
class varn_client;

inline constexpr const char* kMasterKeyJob = "Claves";
inline constexpr const char* kMasterKeyBatch = "MK001";

bool EnsureMasterKeyJob(varn_client& client, C_Varnex_Job& job);
bool EnsureMasterKeyBatch(varn_client& client, C_Varnex_Job& job);
