#pragma once
// The database links' fixture, shared by the fields test server and the workspace's test
// data: the station connection "erp" (the SQLite file "erp.db" of the data folder, made anew),
// the job "Enlaces" with the panel component active and registered, and its batch "DB001"
// (entity "7") of four documents.
//
// Links: "Proveedores" (table "proveedores", the batch's entity in column "Entity") and
// "Clientes" (table "clientes", no adding). Fields and roles:
//   NIF     LookupKey NIF                       | —
//   Nombre  MapField Nombre_Completo            | MapField Nombre        (default "Nuevo %batch_name%")
//   Ciudad  LookupKey/MapUpdate Ciudad          | —
//   Codigo  —                                   | UpdateKey Codigo
// The component's settings ("xdbpanel.xml"): for "Proveedores" "Nombre_Completo" required,
// "Telefono" not editable, "Alta" hidden, "Notas" with the default "Alta %job_name%"; for
// "Clientes" allow_add 0 and allow_update 0.
// Rows of "proveedores": (B1, 7, "ACME Suministros", Madrid, "910000001", "2024-01-01", NULL)
// and (B1, 8, "Otra entidad", Madrid, …); of "clientes": (C1, "Cliente uno", "2023").
// Documents: 1 NIF B1 / Ciudad Madrid / Codigo C1; 2 NIF B5 / Ciudad Sevilla / Codigo C9;
// 3 no values; 4 only Ciudad Lugo (an added record would lack its NIF, which the table refuses).

#include <string>

class varn_client;

struct XdbLinksFixture {
  static constexpr const char* kJob = "Enlaces";
  static constexpr const char* kBatch = "DB001";
  // The outside database file.
  static std::string OutsideFile();
  // Nonzero when everything was written; `plugin_library` is the component's library.
  static int Create(varn_client& client, const std::string& plugin_library);
};
