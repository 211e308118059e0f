/*
 * Stores what callers hand in and gives it back on request, with no work of its own in between.
 * Single properties pass through Give and Take on one field each, while updateinfo replaces the
 * whole view state in one call and LinkModule replaces the whole link. Two guid strings are kept:
 * LinkModule sets both, but updateinfo changes only the current one, so GetLinkedGuid and
 * GetActiveControlModule can name different modules afterwards. FindInterface decides which of the
 * object's several dispatch faces a caller receives.
 */
#include "CQmvViewerBridge.h"

#include <algorithm>

#include <common/GuidString.h>

using platform::S_OK;

namespace {

// What the members that do nothing answer.
constexpr short kNothing = 0;

// T is deduced from both arguments, so the field and the out parameter must have exactly the same
// type; a float field behind a double property would not compile.
template <class T>
platform::HRESULT Give(const T& field, T& out) {
  out = field;
  return S_OK;
}

template <class T>
platform::HRESULT Take(T& field, T value) {
  field = value;
  return S_OK;
}

}  // namespace

CQmvViewerBridge::CQmvViewerBridge(platform::CPluginModule& module, platform::IUnknown* outer)
    : CObjectRoot(module, outer) {}

// The result is an untyped pointer, so each branch must first cast to the exact interface the
// caller will read it as. IUnknown and IDispatch are each reachable through several bases, and the
// intermediate casts pick one of them.
void* CQmvViewerBridge::FindInterface(std::string_view iid) {
  auto* bridge = static_cast<IQmvViewerBridge*>(this);
  auto* viewer = static_cast<CImageViewerDispatch<0>*>(this);
  // Identity always goes through the bridge base, so IUnknown pointers obtained from different
  // interfaces of one object compare equal.
  if (SameId(iid, platform::IID_IUnknown)) return static_cast<platform::IUnknown*>(bridge);
  if (SameId(iid, IID_IQmvViewerBridge)) return bridge;
  // A plain IDispatch request gets the image viewer's face, whose late-bound calls are refused.
  // Late-bound use of the bridge's own members needs the pointer given for IID_IQmvViewerBridge.
  if (SameId(iid, platform::IID_IDispatch) || SameId(iid, DIID_Dvarn_imvw))
    return static_cast<platform::IDispatch*>(viewer);
  if (SameId(iid, DIID_Dvarn_imvwEvents))
    return static_cast<platform::IDispatch*>(static_cast<CImageViewerDispatch<1>*>(this));
  return nullptr;
}

CQmvViewerBridge::HRESULT CQmvViewerBridge::get_Zoom(float& pVal) { return Give(zoom_, pVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::put_Zoom(float newVal) { return Take(zoom_, newVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::get_PositionXmm(float& pVal) { return Give(x_position_, pVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::put_PositionXmm(float newVal) { return Take(x_position_, newVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::get_PositionYmm(float& pVal) { return Give(y_position_, pVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::put_PositionYmm(float newVal) { return Take(y_position_, newVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::get_AnimRate(float& pVal) { return Give(zoom_, pVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::put_AnimRate(float newVal) { return Take(zoom_, newVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::get_ShowLabels(short& pVal) { return Give(show_labels_, pVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::put_ShowLabels(short newVal) { return Take(show_labels_, newVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::get_xResolution(double& pVal) { return Give(x_resolution_, pVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::put_xResolution(double newVal) { return Take(x_resolution_, newVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::get_yResolution(double& pVal) { return Give(y_resolution_, pVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::put_yResolution(double newVal) { return Take(y_resolution_, newVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::get_ShowText(short& pVal) { return Give(show_text_, pVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::put_ShowText(short newVal) { return Take(show_text_, newVal); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::ZoomWidth(short& result) { return Give(kNothing, result); }

// The guid is ignored and the link stays: the callbacks and both guids read the same after this
// call.
CQmvViewerBridge::HRESULT CQmvViewerBridge::UnlinkModule(std::string_view, short& result) {
  return Give(kNothing, result);
}

CQmvViewerBridge::HRESULT CQmvViewerBridge::ModuleControlMode(std::string_view, short& result) {
  return Give(kNothing, result);
}

CQmvViewerBridge::HRESULT CQmvViewerBridge::GetHOCRPointer(std::intptr_t& result) { return Give(page_words_, result); }

CQmvViewerBridge::HRESULT CQmvViewerBridge::UpdateControl(short& result) { return Give(kNothing, result); }

// One link at a time: a new link overwrites the last one. res is 1 (linked); nothing reads it.
CQmvViewerBridge::HRESULT CQmvViewerBridge::LinkModule(std::string_view moduleguid, std::intptr_t cbPaint,
                                                       std::intptr_t cbMouseEvent, std::intptr_t cbCursor,
                                                       std::intptr_t cbCursorText, std::intptr_t refobj, short& res) {
  current_module_guid_ = moduleguid;
  paint_callback_ = cbPaint;
  mouse_event_callback_ = cbMouseEvent;
  cursor_callback_ = cbCursor;
  cursor_text_callback_ = cbCursorText;
  reference_object_ = refobj;
  // Copied separately because updateinfo later overwrites the current guid, while this one has to
  // go on naming the module that linked.
  linked_module_guid_ = current_module_guid_;
  res = 1;
  return S_OK;
}

// The stored guid keeps the braces removed.
CQmvViewerBridge::HRESULT CQmvViewerBridge::GetActiveControlModule(std::string& res) {
  // Strips the member itself, not a copy, so a second call finds nothing to remove. "{MOD}" is
  // returned as "MOD", while GetLinkedGuid, reading the other string, still gives "{MOD}".
  std::erase_if(linked_module_guid_, [](char c) { return c == '{' || c == '}'; });
  res = linked_module_guid_;
  return S_OK;
}

CQmvViewerBridge::HRESULT CQmvViewerBridge::checkobj() { return S_OK; }

CQmvViewerBridge::HRESULT CQmvViewerBridge::get_checkprop(std::string& pVal) {
  pVal.clear();
  return S_OK;
}

CQmvViewerBridge::HRESULT CQmvViewerBridge::put_checkprop(std::string_view) { return S_OK; }

CQmvViewerBridge::HRESULT CQmvViewerBridge::GetLinkedGuid(std::string& linkguid) {
  linkguid = current_module_guid_;
  return S_OK;
}

// Names compare with case; any other name leaves cblong as the caller set it.
CQmvViewerBridge::HRESULT CQmvViewerBridge::GetLinkedCB(std::string_view sname, std::intptr_t& cblong) {
  // Built anew on each call, so it holds the values of the latest LinkModule, or zeros before the
  // first one.
  const std::pair<std::string_view, std::intptr_t> linked[] = {
      {"cbPaint", paint_callback_},   {"cbMouseEvent", mouse_event_callback_},
      {"cbCursor", cursor_callback_}, {"cbCursorText", cursor_text_callback_},
      {"refobj", reference_object_},
  };
  for (const auto& [name, value] : linked) {
    if (name == sname) {
      cblong = value;
      break;
    }
  }
  return S_OK;
}

// The link (linked guid and the five linked values) is left as it is.
CQmvViewerBridge::HRESULT CQmvViewerBridge::updateinfo(float Zoom, float resx, float resy, float xpos, float ypos,
                                                       short labels, short ShowText, std::string_view currentMod,
                                                       std::intptr_t hocrptr) {
  // The animation rate changes with this too, since both properties share the field.
  zoom_ = Zoom;
  // Resolutions arrive as float and are widened to the double fields, so they carry float
  // precision here, unlike values set through put_xResolution.
  x_resolution_ = resx;
  y_resolution_ = resy;
  x_position_ = xpos;
  y_position_ = ypos;
  show_labels_ = labels;
  show_text_ = ShowText;
  current_module_guid_ = currentMod;
  page_words_ = hocrptr;
  return S_OK;
}
