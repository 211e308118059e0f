#pragma once
// The test double of the document management server's interface, a class of the test output
// plug-in library registered for the server application's class id. Connect fails with "Login
// failed: the user name or password is incorrect." unless the password is kTestMFilesPassword;
// then it serves what the user name asks for:
//   any other user   the vaults "Demo" and "Ventas 100%";
//   "sinalmacenes"   no vault list;
//   "sinsesion"      the vaults, whose login gives no session;
//   "rotos"          the vaults, whose sessions fail to list object types ("The vault is offline.").
// "Demo" has the object types [0]Documento, [101]Cliente and [102]Contrato (owned by
// [101]Cliente, owner property definition 1102) and the classes [1]Factura (object type 0;
// properties of the types 3, 5, 12, 14, 0, 9 and 13), [2]Contrato laboral (object type 102)
// and [3]Rota, whose property 9999 fails ("Property definition 9999 not found."). "Ventas 100%"
// has [0]Documento and the class [5]Pedido 100%.

#include <platform/CPluginModule.h>

namespace test_output_plugins {

inline constexpr char kTestMFilesPassword[] = "Almacén-Secreto-7";

platform::PluginClass MFilesServerClass();

}  // namespace test_output_plugins
