/*
 * Declares one object that answers three dispatch interfaces over a single set of fields. Calls
 * through IQmvViewerBridge reach the overrides directly or, when late-bound, through the dispatch
 * table; the two image viewer bases only refuse. The fields fall into two groups: the view state,
 * replaced by the property setters or updateinfo, and the link, replaced by LinkModule.
 */
#pragma once
// The viewer bridge object: a meeting point that keeps the canvas's view state and the
// callbacks of the module that linked itself last. It calls nobody and keeps no file.

#include <cstdint>
#include <string>

#include <platform/CDispatchImpl.h>
#include <platform/CObjectRoot.h>

#include "CImageViewerDispatch.h"
#include "IQmvViewerBridge.h"
#include "QmvViewerBridgeDispatch.h"

// IDispatch is inherited three times, so converting this object to IDispatch or IUnknown is
// ambiguous unless a cast names the base first.
class CQmvViewerBridge : public platform::CObjectRoot,
                         public platform::CDispatchImpl<IQmvViewerBridge, &QmvViewerBridgeDispatchTable>,
                         public CImageViewerDispatch<0>,   // _Dvarn_imvw, also the object's plain IDispatch
                         public CImageViewerDispatch<1> {  // _Dvarn_imvwEvents
 public:
  CQmvViewerBridge(platform::CPluginModule& module, platform::IUnknown* outer);

  HRESULT get_Zoom(float& pVal) override;
  HRESULT put_Zoom(float newVal) override;
  HRESULT get_PositionXmm(float& pVal) override;
  HRESULT put_PositionXmm(float newVal) override;
  HRESULT get_PositionYmm(float& pVal) override;
  HRESULT put_PositionYmm(float newVal) override;
  // There is no separate animation rate: it is the zoom.
  HRESULT get_AnimRate(float& pVal) override;
  HRESULT put_AnimRate(float newVal) override;
  HRESULT get_ShowLabels(short& pVal) override;
  HRESULT put_ShowLabels(short newVal) override;
  HRESULT get_xResolution(double& pVal) override;
  HRESULT put_xResolution(double newVal) override;
  HRESULT get_yResolution(double& pVal) override;
  HRESULT put_yResolution(double newVal) override;
  HRESULT get_ShowText(short& pVal) override;
  HRESULT put_ShowText(short newVal) override;
  HRESULT ZoomWidth(short& result) override;
  HRESULT UnlinkModule(std::string_view moduleguid, short& result) override;
  HRESULT ModuleControlMode(std::string_view moduleguid, short& result) override;
  HRESULT GetHOCRPointer(std::intptr_t& result) override;
  HRESULT UpdateControl(short& result) override;
  HRESULT LinkModule(std::string_view moduleguid, std::intptr_t cbPaint, std::intptr_t cbMouseEvent,
                     std::intptr_t cbCursor, std::intptr_t cbCursorText, std::intptr_t refobj, short& res) override;
  HRESULT GetActiveControlModule(std::string& res) override;
  HRESULT checkobj() override;
  HRESULT get_checkprop(std::string& pVal) override;
  HRESULT put_checkprop(std::string_view newVal) override;
  HRESULT GetLinkedGuid(std::string& linkguid) override;
  HRESULT GetLinkedCB(std::string_view sname, std::intptr_t& cblong) override;
  HRESULT updateinfo(float Zoom, float resx, float resy, float xpos, float ypos, short labels, short ShowText,
                     std::string_view currentMod, std::intptr_t hocrptr) override;

 protected:
  // Maps an interface id to the matching base pointer, or null for an id the object does not
  // answer.
  void* FindInterface(std::string_view iid) override;

 private:
  // Written by both LinkModule and updateinfo, whichever came last; GetLinkedGuid reads it.
  std::string current_module_guid_;
  // This and the next four values are opaque numbers, 0 until a module links, and are replaced
  // together.
  std::intptr_t paint_callback_ = 0;
  std::intptr_t mouse_event_callback_ = 0;
  std::intptr_t cursor_callback_ = 0;
  std::intptr_t cursor_text_callback_ = 0;
  std::intptr_t reference_object_ = 0;
  // Written by LinkModule alone, so it survives updateinfo. It holds the guid as given until
  // GetActiveControlModule removes its braces.
  std::string linked_module_guid_;
  float zoom_ = 1.0f;
  double x_resolution_ = 200.0;  // dots per inch
  double y_resolution_ = 200.0;
  float x_position_ = 0;  // millimetres
  float y_position_ = 0;
  short show_text_ = 0;
  short show_labels_ = 0;
  // Set only through updateinfo and handed out by GetHOCRPointer; the bridge neither reads nor
  // frees what it refers to.
  std::intptr_t page_words_ = 0;
};
