#pragma once
// The interface of an M-FILES document management server as the system calls it: the server
// application object (connect, the vaults on the server, disconnect), a vault entry (its name,
// log in) and a vault session (object types, classes, property definitions). The vendor's
// client exists only for another operating system, so nothing here implements it: an
// installation that has a client registers a plug-in library for the server application's
// class id. Every failed call throws std::runtime_error whose text is the error's description.

#include "IUnknown.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr char CLSID_MFilesServerApplication[] = "A4983314-D6D1-4EDA-9C5C-CB7CF221DABC";
inline constexpr char IID_IMFilesServerApplication[] = "DFBFE1F5-A381-466B-93CA-FA7C4C9BC0AB";
inline constexpr char IID_IMFilesVault[] = "7C1E52A4-3D0B-4F51-9A46-2B8E7D3C6A01";
inline constexpr char IID_IMFilesVaultSession[] = "7C1E52A4-3D0B-4F51-9A46-2B8E7D3C6A02";

// Authentication kinds of Connect.
inline constexpr int kMFilesSpecificWindowsUser = 2;
inline constexpr int kMFilesSpecificMFilesUser = 3;

struct MFilesObjectType {
  long id = 0;
  std::string name;
  bool has_owner_type = false;
  long owner_type = 0;
  long owner_property_def = 0;
};

struct MFilesClass {
  long id = 0;
  std::string name;
  std::vector<long> property_defs;  // the associated property definitions' ids
  long object_type = 0;
};

struct MFilesPropertyDef {
  long id = 0;
  std::string name;
  int data_type = 0;
};

class IMFilesVaultSession : public IUnknown {
 public:
  // All object types; nullopt when the server gives no list.
  virtual std::optional<std::vector<MFilesObjectType>> ObjectTypes() = 0;
  // The object type with that id; nullopt when there is none.
  virtual std::optional<MFilesObjectType> ObjectType(long id) = 0;
  // All classes of the vault; nullopt when the server gives no list.
  virtual std::optional<std::vector<MFilesClass>> Classes() = 0;
  // The class with that id; nullopt when there is none.
  virtual std::optional<MFilesClass> Class(long id) = 0;
  virtual MFilesPropertyDef PropertyDef(long id) = 0;

 protected:
  ~IMFilesVaultSession() = default;
};

class IMFilesVault : public IUnknown {
 public:
  virtual std::string Name() = 0;
  // A new reference to the vault's session; null when the login gives none.
  virtual IMFilesVaultSession* LogIn() = 0;

 protected:
  ~IMFilesVault() = default;
};

class IMFilesServerApplication : public IUnknown {
 public:
  virtual void Connect(int authentication, const std::string& user, const std::string& password,
                       const std::string& domain, const std::string& protocol_sequence,
                       const std::string& network_address, const std::string& endpoint,
                       const std::string& local_computer_name, bool allow_anonymous) = 0;
  // The vaults in the server's order, each a new reference; nullopt when the server gives no
  // list.
  virtual std::optional<std::vector<IMFilesVault*>> Vaults() = 0;
  virtual void Disconnect() = 0;

 protected:
  ~IMFilesServerApplication() = default;
};

}  // namespace platform
