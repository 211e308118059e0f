// The test double of the document management server (see TestMFilesServer.h).

#include "TestMFilesServer.h"

#include <platform/CObjectRoot.h>
#include <platform/CPluginObject.h>
#include <platform/IMFilesServer.h>

#include <common/GuidString.h>

#include <map>
#include <stdexcept>

namespace test_output_plugins {
namespace {

using platform::MFilesClass;
using platform::MFilesObjectType;
using platform::MFilesPropertyDef;

// What one vault offers. Property definitions are not part of it, because both vaults share a
// single table of them.
struct VaultData {
  std::vector<MFilesObjectType> types;
  std::vector<MFilesClass> classes;
};

const std::map<long, MFilesPropertyDef>& PropertyDefs() {
  // The key of each entry repeats the id inside the definition, and PropertyDef relies on this
  // when it looks up by id.
  static const std::map<long, MFilesPropertyDef> defs = {
      {1001, {1001, "Importe", 3}},   {1002, {1002, "Fecha factura", 5}}, {1003, {1003, "Creado", 12}},
      {1004, {1004, "Permisos", 14}}, {1005, {1005, "Sin tipo", 0}},      {1006, {1006, "Cliente", 9}},
      {1007, {1007, "Notas", 13}},    {1008, {1008, "Titular", 1}},       {1009, {1009, "Número", 2}}};
  return defs;
}

const VaultData& Vault(const std::string& name) {
  // Class 3 lists property 9999, which PropertyDefs does not have, so reading that class's
  // properties one by one runs into the exception of PropertyDef.
  static const VaultData demo = {
      {{0, "Documento"}, {101, "Cliente", false, 101, 1101}, {102, "Contrato", true, 101, 1102}},
      {{1, "Factura", {1001, 1002, 1003, 1004, 1005, 1006, 1007}, 0},
       {2, "Contrato laboral", {1008, 1002}, 102},
       {3, "Rota", {1001, 9999}, 0}}};
  static const VaultData sales = {{{0, "Documento"}}, {{5, "Pedido 100%", {1009, 1001}, 0}}};
  // A name other than "Demo" gets the sales data, and no error is raised for an unknown one. The
  // reference stays valid because both vaults are static, and sessions hold on to it.
  return name == "Demo" ? demo : sales;
}

template <class Interface>
class TestObject : public platform::CObjectRoot, public Interface {
 public:
  TestObject(platform::CPluginModule& module, platform::IUnknown* outer, const char* iid)
      : CObjectRoot(module, outer), module_(module), iid_(iid) {}

 protected:
  void* FindInterface(std::string_view iid) override {
    // The object has two bases, so the address of its Interface part can differ from that of the
    // object. The result is passed on as void*, hence the conversion has to happen here: Make
    // casts it straight back to the interface.
    auto* self = static_cast<Interface*>(this);
    if (SameId(iid, platform::IID_IUnknown)) return static_cast<platform::IUnknown*>(self);
    return SameId(iid, iid_) ? self : nullptr;
  }
  // A new object of T answering its interface.
  template <class T, class Made, class... Extra>
  Made* Make(const char* iid, Extra&&... extra) {
    // CreateObject returns the new object through a void*, so the compiler cannot check the cast
    // below. The iid passed in has to be the one that belongs to Made.
    void* object = nullptr;
    platform::CreateObject<T>(module_, nullptr, iid, &object, std::forward<Extra>(extra)...);
    return static_cast<Made*>(object);
  }

  platform::CPluginModule& module_;
  // Only the pointer is kept, so the id must outlive the object. The classes below pass the
  // platform's constants.
  const char* iid_;
};

class TestSession : public TestObject<platform::IMFilesVaultSession> {
 public:
  TestSession(platform::CPluginModule& module, platform::IUnknown* outer, std::string vault, bool broken)
      : TestObject(module, outer, platform::IID_IMFilesVaultSession), data_(Vault(vault)), broken_(broken) {}

  std::optional<std::vector<MFilesObjectType>> ObjectTypes() override {
    // Only the list of types fails in a broken session. The classes and the lookups by id still
    // answer.
    if (broken_) throw std::runtime_error("The vault is offline.");
    return data_.types;
  }
  std::optional<MFilesObjectType> ObjectType(long id) override {
    for (const MFilesObjectType& type : data_.types)
      if (type.id == id) return type;
    // An unknown type or class is an empty result, whereas an unknown property definition is an
    // exception.
    return std::nullopt;
  }
  std::optional<std::vector<MFilesClass>> Classes() override { return data_.classes; }
  std::optional<MFilesClass> Class(long id) override {
    for (const MFilesClass& item : data_.classes)
      if (item.id == id) return item;
    return std::nullopt;
  }
  MFilesPropertyDef PropertyDef(long id) override {
    auto found = PropertyDefs().find(id);
    if (found == PropertyDefs().end())
      throw std::runtime_error("Property definition " + std::to_string(id) + " not found.");
    return found->second;
  }

 private:
  const VaultData& data_;
  bool broken_;
};

class TestVault : public TestObject<platform::IMFilesVault> {
 public:
  TestVault(platform::CPluginModule& module, platform::IUnknown* outer, std::string name, std::string user)
      : TestObject(module, outer, platform::IID_IMFilesVault), name_(std::move(name)), user_(std::move(user)) {}

  std::string Name() override { return name_; }
  platform::IMFilesVaultSession* LogIn() override {
    // The user name given to Connect selects the behaviour to imitate: "sinsesion" gets no
    // session, "rotos" gets one whose type list throws, and "sinalmacenes" gets no list of vaults.
    if (user_ == "sinsesion") return nullptr;
    return Make<TestSession, platform::IMFilesVaultSession>(platform::IID_IMFilesVaultSession, name_, user_ == "rotos");
  }

 private:
  std::string name_, user_;
};

class TestServerApplication : public TestObject<platform::IMFilesServerApplication> {
 public:
  TestServerApplication(platform::CPluginModule& module, platform::IUnknown* outer)
      : TestObject(module, outer, platform::IID_IMFilesServerApplication) {}

  void Connect(int authentication, const std::string& user, const std::string& password, const std::string&,
               const std::string&, const std::string&, const std::string&, const std::string&, bool) override {
    // The password is checked before the kind of authentication, so with both wrong the login
    // error is reported. Nothing is stored until both checks pass: a failed call leaves an earlier
    // connection as it was.
    if (password != kTestMFilesPassword)
      throw std::runtime_error("Login failed: the user name or password is incorrect.");
    if (authentication != platform::kMFilesSpecificWindowsUser && authentication != platform::kMFilesSpecificMFilesUser)
      throw std::runtime_error("Unknown authentication kind " + std::to_string(authentication) + ".");
    user_ = user;
    connected_ = true;
  }
  std::optional<std::vector<platform::IMFilesVault*>> Vaults() override {
    if (!connected_) throw std::runtime_error("Not connected.");
    if (user_ == "sinalmacenes") return std::nullopt;
    // Each call creates new vault objects and passes the user name on to them, since the vault's
    // LogIn depends on it.
    std::vector<platform::IMFilesVault*> vaults;
    for (const char* name : {"Demo", "Ventas 100%"})
      vaults.push_back(Make<TestVault, platform::IMFilesVault>(platform::IID_IMFilesVault, name, user_));
    return vaults;
  }
  // Only later calls of Vaults are affected. Vaults and sessions already handed out do not look at
  // this flag.
  void Disconnect() override { connected_ = false; }

 private:
  std::string user_;
  bool connected_ = false;
};

}  // namespace

platform::PluginClass MFilesServerClass() {
  // The function's address is given without extra arguments, which fits because
  // TestServerApplication needs nothing beyond the module and the outer object.
  return {platform::CLSID_MFilesServerApplication, "Test document management server", "Both",
          &platform::CreateObject<TestServerApplication>};
}

}  // namespace test_output_plugins
