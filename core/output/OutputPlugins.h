#pragma once
// Output modules and converters that come as plug-in libraries: a class registered with a
// programmatic identifier whose object answers one of these interfaces (besides IUnknown).
// The core makes them through OutputComponentFactory.

#include "OutputComponents.h"

#include <platform/IUnknown.h>

inline constexpr char IID_IVarnOutputModule[] = "204CF6A5-BCDA-483B-B911-E811AC13DD61";
inline constexpr char IID_IVarnConverter[] = "EE02A745-80EB-4A9B-BBE0-F40C8B3B2D4E";

class IVarnOutputModule : public platform::IUnknown, public IVarn_outmod {
 protected:
  ~IVarnOutputModule() override = default;
};

class IVarnConverter : public platform::IUnknown, public IVarn_converter {
 protected:
  ~IVarnConverter() override = default;
};
