#pragma once
// Where class and type library registrations live in a settings file, in the registry's
// layout under "Software\Classes" (the user's and the machine's file alike).

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// "Software\Classes\CLSID\{…}"
std::string ClassKey(std::string_view clsid);
// "Software\Classes\CLSID\{…}\InprocServer32": default value = the library's path.
std::string InprocServerKey(std::string_view clsid);
// "Software\Classes\<ProgID>" and its "…\CLSID" key: default value = the braced class id.
std::string ProgIdKey(std::string_view progId);
std::string ProgIdClassKey(std::string_view progId);
// "Software\Classes\TypeLib\{…}" and its version key "…\1.0".
std::string TypeLibraryKey(std::string_view libid);
std::string TypeLibraryVersionKey(std::string_view libid, std::string_view version);
// "…\1.0\409\linux64": default value = the library's path.
std::string TypeLibraryFileKey(std::string_view libid, std::string_view version, uint32_t locale);
// "Software\Classes\Interface\{…}"
std::string InterfaceKey(std::string_view iid);

}  // namespace platform
