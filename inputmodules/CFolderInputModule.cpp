/*
 * Finds the files waiting in a watched folder and moves each one to a dated archive after its
 * import. No state is kept between calls: each request parses its text into a Place, and the
 * folder on disk is the queue. The pending queries and GetImportFiles list through Files, which
 * filters and sorts; FileImported takes a file out of the queue by moving it away, so a file that
 * is never reported stays pending.
 */
#include "CFolderInputModule.h"

#include "ModuleParameters.h"

#include <common/DateUtils.h>
#include <common/GuidString.h>
#include <common/TextUtils.h>

#include <algorithm>
#include <ctime>
#include <system_error>

namespace fs = std::filesystem;
using platform::HRESULT;
using platform::S_OK;

namespace {

// Compares normalized text, so ".." is resolved first. Below "/in", "/in/a" passes; "/input/a"
// fails because the character after the prefix is "p", and "/in" itself fails because the path
// must be longer than the folder.
bool IsBelow(const fs::path& path, const fs::path& folder) {
  const std::string inner = path.lexically_normal().string(), outer = folder.lexically_normal().string();
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

// Moves a file, by copy and removal when a rename cannot (another file system).
bool MoveFile(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  // The rename sets ec afresh, so a target folder that could not be created shows up here as a
  // failed rename.
  fs::rename(from, to, ec);
  if (!ec) return true;
  if (fs::copy_file(from, to, ec) && fs::remove(from, ec)) return true;
  fs::remove(to, ec);
  error = "cannot move " + from.string() + " to " + to.string();
  return false;
}

}  // namespace

// Only the pointer is kept, so the extension list must outlive the module; the derived classes
// pass string literals.
CFolderInputModule::CFolderInputModule(platform::CPluginModule& module, platform::IUnknown* outer,
                                       const char* default_extensions)
    : CObjectRoot(module, outer), default_extensions_(default_extensions) {}

CVarnInputFiles::CVarnInputFiles(platform::CPluginModule& module, platform::IUnknown* outer)
    : CFolderInputModule(module, outer, "tif;tiff;jpg;jpeg;png;bmp;pdf") {}

CVarnInputPDF::CVarnInputPDF(platform::CPluginModule& module, platform::IUnknown* outer)
    : CFolderInputModule(module, outer, "pdf") {}

void* CFolderInputModule::FindInterface(std::string_view iid) {
  // The result travels as void*, so it must already point at the base the caller will use; a bare
  // this could be another address under multiple inheritance. Null means the interface is not
  // offered.
  auto* module = static_cast<IVarnInputModule*>(this);
  if (SameId(iid, platform::IID_IUnknown)) return static_cast<platform::IUnknown*>(module);
  if (SameId(iid, IID_IVarnInputModule)) return module;
  return nullptr;
}

CFolderInputModule::Place CFolderInputModule::PlaceOf(std::string_view configuration) const {
  const ModuleParameters parameters(configuration);
  Place place;
  place.folder = fs::path(parameters.Value("folder")).lexically_normal();
  // "/data/in/" normalizes with its final slash and has no file name; its parent path is
  // "/data/in". Without this step the default archive would become "/data/in/_Imported", and
  // IsBelow would not find its separator after the folder.
  if (!place.folder.has_filename()) place.folder = place.folder.parent_path();
  place.archive = parameters.Value("archive", place.folder.string() + "_Imported");
  // A configured list replaces the default one instead of adding to it. It is lowered because
  // Files compares it with lowered names.
  SplitString(";", ToLowerAscii(parameters.Value("extensions", default_extensions_)), place.extensions);
  return place;
}

std::vector<std::string> CFolderInputModule::Files(const Place& place, const fs::path& folder, bool recursive) const {
  std::vector<std::string> files;
  std::error_code ec;
  if (place.folder.empty() || !fs::is_directory(folder, ec)) return files;
  auto accept = [&](const fs::directory_entry& entry) {
    // The archive may be configured inside the watched folder; unless it is left out here,
    // archived files would be pending again.
    if (!entry.is_regular_file(ec) || IsBelow(entry.path(), place.archive) || entry.path() == place.archive) return;
    const std::string name = ToLowerAscii(entry.path().filename().string());
    if (name == "thumbs.db") return;
    // Taken from the lowered name without the dot, so "Scan.v2.PDF" is compared as "pdf".
    const std::string extension = entry.path().has_extension() ? name.substr(name.rfind('.') + 1) : "";
    if (std::find(place.extensions.begin(), place.extensions.end(), extension) != place.extensions.end())
      files.push_back(entry.path().string());
  };
  if (recursive) {
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) accept(entry);
  } else {
    for (const auto& entry : fs::directory_iterator(folder, ec)) accept(entry);
  }
  std::sort(files.begin(), files.end());
  return files;
}

HRESULT CFolderInputModule::GetPendingDirectory(std::string_view configuration, std::string& directory, long& count) {
  const Place place = PlaceOf(configuration);
  directory.clear();
  count = 0;
  std::vector<fs::path> folders;
  std::error_code ec;
  // A watched folder that cannot be opened gives an empty iteration, so the answer is "" and 0
  // with S_OK. Files lying directly in the watched folder are not looked at here.
  for (const auto& entry : fs::directory_iterator(place.folder, ec))
    if (entry.is_directory(ec) && entry.path() != place.archive) folders.push_back(entry.path());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    // Searches all levels, so a folder whose only files lie in its sub-folders is still reported
    // under its own name.
    const std::vector<std::string> files = Files(place, folder, true);
    if (files.empty()) continue;
    directory = folder.string() + "|" + folder.filename().string();
    count = static_cast<long>(files.size());
    break;
  }
  return S_OK;
}

HRESULT CFolderInputModule::GetPendingFile(std::string_view configuration, std::string& file, long& count) {
  const Place place = PlaceOf(configuration);
  const std::vector<std::string> files = Files(place, place.folder, false);
  file = files.empty() ? "" : files.front();
  count = static_cast<long>(files.size());
  return S_OK;
}

HRESULT CFolderInputModule::GetPendingCount(std::string_view configuration, long& count) {
  const Place place = PlaceOf(configuration);
  count = static_cast<long>(Files(place, place.folder, true).size());
  return S_OK;
}

// A named file or directory must lie inside the watched folder: a parameter text cannot make
// the module take or move files elsewhere.
HRESULT CFolderInputModule::GetImportFiles(std::string_view parameters, std::vector<std::string>& files) {
  const Place place = PlaceOf(parameters);
  const ModuleParameters values(parameters);
  files.clear();
  const fs::path file = fs::path(values.Value("file")).lexically_normal();
  const fs::path directory = fs::path(values.Value("directory")).lexically_normal();
  // A file item takes precedence over a directory item, and with neither the whole watched folder
  // is taken. A name outside the folder yields an empty list, still with S_OK.
  if (!file.empty()) {
    std::error_code ec;
    if (IsBelow(file, place.folder) && fs::is_regular_file(file, ec)) files.push_back(file.string());
  } else if (!directory.empty()) {
    if (IsBelow(directory, place.folder)) files = Files(place, directory, true);
  } else {
    files = Files(place, place.folder, true);
  }
  return S_OK;
}

HRESULT CFolderInputModule::FileImported(std::string_view parameters, std::string_view file, short imported,
                                         std::string& error) {
  const Place place = PlaceOf(parameters);
  const fs::path source = fs::path(file).lexically_normal();
  if (!IsBelow(source, place.folder)) {
    error = std::string(file) + " is not in the watched folder " + place.folder.string();
    return platform::E_FAIL;
  }
  // Read once, so that the day folder and the time in the file name agree even across midnight.
  const std::time_t now = std::time(nullptr);
  const fs::path target =
      place.archive / FormatLocalTime(now, "%Y-%m-%d") /
      (FormatLocalTime(now, "%Y-%m-%d_%H-%M-%S_") + (imported ? "OK_" : "ERR_") + source.filename().string());
  if (!MoveFile(source, target, error)) return platform::E_FAIL;
  // The emptied folders go, up to the watched folder.
  std::error_code ec;
  // After "in/Lote 1/sub/a.tif" has moved, "sub" goes if it is empty, then "Lote 1" if that is now
  // empty. The first folder with content ends the climb, and so does the watched folder, which is
  // not below itself.
  for (fs::path folder = source.parent_path(); IsBelow(folder, place.folder) && fs::is_empty(folder, ec);
       folder = folder.parent_path())
    fs::remove(folder, ec);
  return S_OK;
}
