/*
 * Creates a component by trying the registry with the kind, then the registry with the
 * programmatic identifier, and last a plug-in. Both public methods hand this search to Make and
 * differ only in the interface types and the registry call they pass. The client goes to
 * components made through the registry, not to plug-ins.
 */
#include "OutputComponentFactory.h"

#include "OutputComponentRegistry.h"
#include "OutputPlugins.h"
#include "ShippedComponents.h"

#include <common/CSettingsFile.h>
#include <platform/CPluginLoader.h>

#include <mutex>

namespace {

// The plug-in loader that reads only the machine's settings file.
platform::CPluginLoader MachineLoader() {
  const std::string machine = MachineSettingsPath();
  return platform::CPluginLoader(platform::CPluginLoader::Places{machine, machine, ""});
}

// The plug-in object as the component interface it answers; it lives while the pointer does.
template <class Component, class Plugin>
std::shared_ptr<Component> FromPlugin(const std::string& progid, const char* iid, std::string& error) {
  if (progid.empty()) return nullptr;
  auto made = MachineLoader().CreateByProgId<Plugin>(progid, iid, "", "");
  if (!made) {
    error = made.error;
    return nullptr;
  }
  // The returned pointer addresses the component but shares ownership of the holder, so the
  // plug-in object is released when the last copy goes. Returning the bare interface pointer would
  // let the plug-in go at the end of this function.
  auto holder = std::make_shared<platform::CPluginPtr<Plugin>>(std::move(made.object));
  return std::shared_ptr<Component>(holder, static_cast<Component*>(holder->get()));
}

template <class Component, class Plugin, class Create>
std::shared_ptr<Component> Make(const std::string& kind, const std::string& progid, const char* iid, std::string& error,
                                Create create) {
  // The core's components have to be registered before the first lookup. The flag belongs to each
  // instantiation of this template, so Register can run once for modules and once for converters
  // and has to bear a second call.
  static std::once_flag shipped;
  std::call_once(shipped, &ShippedComponents::Register);
  error.clear();
  if (auto made = create(kind)) return std::shared_ptr<Component>(std::move(made));
  // When both names are equal the second lookup could only repeat the first.
  if (progid != kind)
    if (auto made = create(progid)) return std::shared_ptr<Component>(std::move(made));
  return FromPlugin<Component, Plugin>(progid, iid, error);
}

}  // namespace

std::shared_ptr<IVarn_outmod> OutputComponentFactory::CreateModule(varn_client& client, const std::string& kind,
                                                                   const std::string& progid, std::string& error) {
  // The lambda holds the client by reference, which is enough because Make calls it before
  // returning and does not keep it.
  return Make<IVarn_outmod, IVarnOutputModule>(kind, progid, IID_IVarnOutputModule, error, [&](const std::string& k) {
    return OutputComponentRegistry::CreateModule(k, client);
  });
}

std::shared_ptr<IVarn_converter> OutputComponentFactory::CreateConverter(varn_client& client, const std::string& kind,
                                                                         const std::string& progid,
                                                                         std::string& error) {
  return Make<IVarn_converter, IVarnConverter>(kind, progid, IID_IVarnConverter, error, [&](const std::string& k) {
    return OutputComponentRegistry::CreateConverter(k, client);
  });
}
