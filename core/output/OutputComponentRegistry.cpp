/*
 * Keeps the factories of modules and converters in one table for the whole process, with a single
 * mutex for both maps. Registering and unregistering change the table under the lock. Creating
 * copies the factory under the lock and runs it afterwards.
 */
#include "OutputComponentRegistry.h"

#include <map>
#include <mutex>

namespace {

struct Kinds {
  std::mutex mutex;
  std::map<std::string, OutputComponentRegistry::ModuleFactory> modules;
  std::map<std::string, OutputComponentRegistry::ConverterFactory> converters;
};

Kinds& Registered() {
  // Built on first use, so it is ready even when a registration runs during static initialisation
  // elsewhere.
  static Kinds kinds;
  return kinds;
}

template <typename Factory>
Factory Find(const std::map<std::string, Factory>& factories, const std::string& kind) {
  auto found = factories.find(kind);
  // An unknown kind gives an empty function, which the callers test before calling.
  return found == factories.end() ? Factory() : found->second;
}

}  // namespace

void OutputComponentRegistry::RegisterModule(const std::string& kind, ModuleFactory factory) {
  std::lock_guard lock(Registered().mutex);
  // A second registration of the same kind replaces the first.
  Registered().modules[kind] = std::move(factory);
}

void OutputComponentRegistry::RegisterConverter(const std::string& kind, ConverterFactory factory) {
  std::lock_guard lock(Registered().mutex);
  Registered().converters[kind] = std::move(factory);
}

void OutputComponentRegistry::Unregister(const std::string& kind) {
  std::lock_guard lock(Registered().mutex);
  // The name is removed from both maps, and one that is absent is ignored.
  Registered().modules.erase(kind);
  Registered().converters.erase(kind);
}

std::unique_ptr<IVarn_outmod> OutputComponentRegistry::CreateModule(const std::string& kind, varn_client& client) {
  ModuleFactory factory;
  {
    std::lock_guard lock(Registered().mutex);
    factory = Find(Registered().modules, kind);
  }
  // Runs without the lock, so a factory may use the registry itself without a deadlock, and an
  // Unregister in the meantime does not destroy the copy in use.
  return factory ? factory(client) : nullptr;
}

std::unique_ptr<IVarn_converter> OutputComponentRegistry::CreateConverter(const std::string& kind,
                                                                          varn_client& client) {
  ConverterFactory factory;
  {
    std::lock_guard lock(Registered().mutex);
    factory = Find(Registered().converters, kind);
  }
  return factory ? factory(client) : nullptr;
}
