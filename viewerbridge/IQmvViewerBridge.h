#pragma once
// The viewer bridge's interface: the canvas's view state and one linked module's callbacks,
// carried between the page canvas and the capture-table modules. Every member returns S_OK.
// Callback, reference-object and page-word values are addresses in this process, carried at
// pointer width and never used as addresses by the bridge.

#include <cstdint>
#include <string>
#include <string_view>

#include <platform/IDispatch.h>

inline constexpr char LIBID_qmv_viewerinterfaceLib[] = "2B7DF7CD-8594-459C-ABB5-86EC09332CD0";
inline constexpr char CLSID_QmvViewerBridge[] = "230FD53E-1C32-46CF-B39A-6DB0A62C5322";
inline constexpr char IID_IQmvViewerBridge[] = "5A43B5A6-968F-409F-84B3-22FD8D2809B7";
inline constexpr char APPID_qmv_viewerinterface[] = "A8D8FFA5-EBCC-443B-A036-F49E82E408AD";
// The image viewer's dispinterfaces, which the bridge answers too.
inline constexpr char DIID_Dvarn_imvw[] = "ACA7F807-A1AA-4F2D-BFB2-08B48CCA1CD3";
inline constexpr char DIID_Dvarn_imvwEvents[] = "02A67D48-5E66-48A7-BA31-B7373FEE4613";
inline constexpr char LIBID_varn_imvwLib[] = "23032240-639C-435E-A751-B18FDA71D575";

// The file the canvas loads when the class is not registered, beside the program.
inline constexpr char kQmvViewerInterfaceLibrary[] = "libqmv_viewerinterface.so";

class IQmvViewerBridge : public platform::IDispatch {
 public:
  using HRESULT = platform::HRESULT;

  virtual HRESULT get_Zoom(float& pVal) = 0;
  virtual HRESULT put_Zoom(float newVal) = 0;
  virtual HRESULT get_PositionXmm(float& pVal) = 0;
  virtual HRESULT put_PositionXmm(float newVal) = 0;
  virtual HRESULT get_PositionYmm(float& pVal) = 0;
  virtual HRESULT put_PositionYmm(float newVal) = 0;
  virtual HRESULT get_AnimRate(float& pVal) = 0;
  virtual HRESULT put_AnimRate(float newVal) = 0;
  virtual HRESULT get_ShowLabels(short& pVal) = 0;
  virtual HRESULT put_ShowLabels(short newVal) = 0;
  virtual HRESULT get_xResolution(double& pVal) = 0;
  virtual HRESULT put_xResolution(double newVal) = 0;
  virtual HRESULT get_yResolution(double& pVal) = 0;
  virtual HRESULT put_yResolution(double newVal) = 0;
  virtual HRESULT get_ShowText(short& pVal) = 0;
  virtual HRESULT put_ShowText(short newVal) = 0;
  virtual HRESULT ZoomWidth(short& result) = 0;
  virtual HRESULT UnlinkModule(std::string_view moduleguid, short& result) = 0;
  virtual HRESULT ModuleControlMode(std::string_view moduleguid, short& result) = 0;
  virtual HRESULT GetHOCRPointer(std::intptr_t& result) = 0;
  virtual HRESULT UpdateControl(short& result) = 0;
  virtual HRESULT LinkModule(std::string_view moduleguid, std::intptr_t cbPaint, std::intptr_t cbMouseEvent,
                             std::intptr_t cbCursor, std::intptr_t cbCursorText, std::intptr_t refobj, short& res) = 0;
  virtual HRESULT GetActiveControlModule(std::string& res) = 0;
  virtual HRESULT checkobj() = 0;
  virtual HRESULT get_checkprop(std::string& pVal) = 0;
  virtual HRESULT put_checkprop(std::string_view newVal) = 0;
  virtual HRESULT GetLinkedGuid(std::string& linkguid) = 0;
  virtual HRESULT GetLinkedCB(std::string_view sname, std::intptr_t& cblong) = 0;
  virtual HRESULT updateinfo(float Zoom, float resx, float resy, float xpos, float ypos, short labels, short ShowText,
                             std::string_view currentMod, std::intptr_t hocrptr) = 0;

 protected:
  ~IQmvViewerBridge() = default;
};
