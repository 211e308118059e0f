#pragma once
// An input module that watches a folder: configuration "folder=<path>" (the watched folder),
// optionally "archive=<path>" (default "<folder>_Imported") and "extensions=<a;b;…>". Pending
// files are the accepted files below the folder, in name order; an imported file goes to
// "<archive>/<YYYY-MM-DD>/<YYYY-MM-DD_HH-MM-SS_>OK_<name>" (ERR_ after a failure) and the
// sub-folders it empties go with it. The files module and the PDF module differ only in the
// files they accept.

#include <platform/CObjectRoot.h>

#include "IVarnInputModule.h"

#include <filesystem>

class CFolderInputModule : public platform::CObjectRoot, public IVarnInputModule {
 public:
  CFolderInputModule(platform::CPluginModule& module, platform::IUnknown* outer, const char* default_extensions);

  HRESULT GetPendingDirectory(std::string_view configuration, std::string& directory, long& count) override;
  HRESULT GetPendingFile(std::string_view configuration, std::string& file, long& count) override;
  HRESULT GetPendingCount(std::string_view configuration, long& count) override;
  HRESULT GetImportFiles(std::string_view parameters, std::vector<std::string>& files) override;
  HRESULT FileImported(std::string_view parameters, std::string_view file, short imported, std::string& error) override;

 protected:
  void* FindInterface(std::string_view iid) override;

 private:
  struct Place {
    std::filesystem::path folder;
    std::filesystem::path archive;
    std::vector<std::string> extensions;
  };
  Place PlaceOf(std::string_view configuration) const;
  // The accepted files below `folder` (recursive), leaving out the archive.
  std::vector<std::string> Files(const Place& place, const std::filesystem::path& folder, bool recursive) const;

  const char* default_extensions_;
};

class CVarnInputFiles : public CFolderInputModule {
 public:
  CVarnInputFiles(platform::CPluginModule& module, platform::IUnknown* outer);
};

class CVarnInputPDF : public CFolderInputModule {
 public:
  CVarnInputPDF(platform::CPluginModule& module, platform::IUnknown* outer);
};
