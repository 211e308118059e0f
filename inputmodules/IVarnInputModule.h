#pragma once
// The interface of the input modules that hot-folder tasks import through: a module watches
// a place (its configuration), tells how much input is pending there, lists what one import
// takes and archives each file once the batch holding it has been saved. The core's batch
// adds the files (C_Varnex_Batch::InputStart); the modules touch no batch.
//
// Configurations and parameter texts are "name=value" items joined by "#"; the server appends
// "directory=", "file=", "hotfoldermode=true" and "batchCreationMode=<mode>" to a task's
// configuration for an import.

#include <platform/IUnknown.h>

#include <string>
#include <string_view>
#include <vector>

inline constexpr char IID_IVarnInputModule[] = "5C6D5E25-4526-48D6-B33A-15037958BA41";
inline constexpr char LIBID_Varn_stdinputLib[] = "8BB398CF-4D2D-46FF-A44A-5FF0DEDEE243";
inline constexpr char CLSID_VarnInputFiles[] = "9772BCA5-9CDF-4599-94CA-709029813A9F";
inline constexpr char CLSID_VarnInputPDF[] = "BCFB51BB-E489-4A7C-AB74-61994F5ECCF0";
// The library that holds both modules, beside the programs.
inline constexpr char kVarnStdInputLibrary[] = "libVarn_stdinput.so";

class IVarnInputModule : public platform::IUnknown {
 public:
  using HRESULT = platform::HRESULT;

  // Directory mode: the first folder holding pending files, as "<path>|<folder name>" (the
  // second value is what a naming script receives), and its number of files; "" and 0 when
  // nothing is pending.
  virtual HRESULT GetPendingDirectory(std::string_view configuration, std::string& directory, long& count) = 0;
  // File mode: the first pending file and the number of pending files.
  virtual HRESULT GetPendingFile(std::string_view configuration, std::string& file, long& count) = 0;
  // The other modes: the number of pending files.
  virtual HRESULT GetPendingCount(std::string_view configuration, long& count) = 0;
  // The files one import takes, in order, for a parameter text.
  virtual HRESULT GetImportFiles(std::string_view parameters, std::vector<std::string>& files) = 0;
  // Archives a file after its import (imported nonzero) or its failure; the reason of a failed
  // move in error.
  virtual HRESULT FileImported(std::string_view parameters, std::string_view file, short imported,
                               std::string& error) = 0;

 protected:
  ~IVarnInputModule() = default;
};

// The programmatic identifier of an input module type (10001, 10002, 10004, 10005, 10006), or
// "" for another type; the class id the host knows for it ("" for modules not built here).
struct InputModuleType {
  const char* progid;
  const char* known_clsid;
};
InputModuleType InputModuleOfType(int module_type);
