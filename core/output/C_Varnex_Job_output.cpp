// The job's output chain: linking, removing and asking about its converters and output
// modules.

#include "job/C_Varnex_Job.h"

#include "output/OutputComponentFactory.h"

#include <algorithm>

namespace {

using Module = C_Varnex_Job::Module;

// Gives the first match, or null. The pointer goes into the vector, so it holds only until the
// vector is changed.
const Module* Find(const std::vector<Module>& modules, const std::string& name) {
  auto found = std::find_if(modules.begin(), modules.end(), [&](const Module& m) { return m.name == name; });
  return found == modules.end() ? nullptr : &*found;
}

// Erases every module of that name, not just the first, and still returns 1; 0 means that none
// matched.
int Remove(std::vector<Module>& modules, const std::string& name) {
  return std::erase_if(modules, [&](const Module& m) { return m.name == name; }) > 0 ? 1 : 0;
}

// Shared by converters and output modules, which differ only in the type of the instance. A null
// instance leaves the list untouched and puts the reason into last_error, which a later success
// clears.
template <class Component>
int Append(std::vector<Module>& modules, const std::string& parent, const std::string& progid, const std::string& name,
           const std::shared_ptr<Component>& made, std::string& error, std::string& last_error) {
  if (!made) {
    last_error = "The component " + progid + " cannot be created" + (error.empty() ? "" : ": " + error);
    return 0;
  }
  last_error.clear();
  // The new instance knows its name and its source from the start.
  made->SetParameter("name", name);
  made->SetParameter("source", parent.empty() ? "ScannedImageFormat" : parent);
  // Only the configuration text is kept, not the instance, so both parameters must be set before
  // GetConfiguration is called. An empty parent is stored empty, and the export reads it as the
  // root converter.
  modules.push_back({name, progid, parent, made->GetConfiguration(), true});
  return 1;
}

}  // namespace

int C_Varnex_Job::AddOutputModule(const std::string& parent, const std::string& progid, const std::string& name,
                                  void* /*window*/) {
  std::string error;
  // A new component has no configuration to take a kind from, so its identifier serves as both.
  auto made = OutputComponentFactory::CreateModule(client_, progid, progid, error);
  return Append(output_modules, parent, progid, name, made, error, module_error_);
}

int C_Varnex_Job::AddConversionModule(const std::string& parent, const std::string& progid, std::string& name,
                                      void* /*window*/) {
  std::string error;
  auto made = OutputComponentFactory::CreateConverter(client_, progid, progid, error);
  return Append(converters, parent, progid, name, made, error, module_error_);
}

int C_Varnex_Job::OutputModuleRemove(const std::string& name) { return Remove(output_modules, name); }

int C_Varnex_Job::ConversionModuleRemove(const std::string& name) { return Remove(converters, name); }

int C_Varnex_Job::OutputModuleIsActive(const std::string& name) const {
  const Module* module = Find(output_modules, name);
  // An unknown name gives 0, the same answer as a module that is switched off.
  return module && module->active ? 1 : 0;
}

int C_Varnex_Job::ConversionModuleIsActive(const std::string& name) const {
  const Module* module = Find(converters, name);
  return module && module->active ? 1 : 0;
}
