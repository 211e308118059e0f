#pragma once
// The interface of the capture-table modules: the panel under the page canvas creates one
// module per active table of a job (ProgIDs "varn_xaccgridPanel.1" to "varn_xaccgridPanel.4"),
// hands it the viewer bridge, the batch, the document and the page, and asks it for the table
// definition file and the document's table data file. Everything else (drawing, reading,
// cells, rows) goes through the linked-module action records that the module receives from
// the canvas once it has linked itself through the bridge (`SetViewer`).
//
// The members keep their places after the seven IUnknown/IDispatch entries (OpenConfig is
// place 1, SetModuleName place 20); the places the panel never calls are reserved and answer
// E_NOTIMPL. Texts are UTF-8; pointers travel at pointer width.
//
// Creating one (the plug-in binding's rule: the ProgID's registration in the settings files,
// else the class id below from the library beside the program):
//   auto made = CreateZuriGridPanel(1);
//   if (!made) log(made.error);  // the tab of that table stays inert
//   made.object->SetViewer(bridge);

#include <cstdint>
#include <string>
#include <string_view>

#include <platform/CPluginLoader.h>
#include <platform/IDispatch.h>
#include <viewerbridge/IQmvViewerBridge.h>

inline constexpr char IID_IZuriGridPanel[] = "4727E939-184A-4991-BDA8-A4402DC5B579";
inline constexpr char LIBID_varn_xaccgridLib[] = "F1E51C91-81A8-4373-8802-80B68CDC53B8";
// The four creatable classes, one per table of a job.
inline constexpr char CLSID_varn_xaccgridPanel1[] = "11E87C92-8F95-4402-A0BC-E55EB7748411";
inline constexpr char CLSID_varn_xaccgridPanel2[] = "B15418BF-69EA-4628-B6BB-499D47660730";
inline constexpr char CLSID_varn_xaccgridPanel3[] = "CD9FDE68-8336-42A1-85D5-8967274CBE21";
inline constexpr char CLSID_varn_xaccgridPanel4[] = "39C19310-E120-4301-B338-2C8985D4DBCD";
inline constexpr int kZuriGridTables = 4;
inline constexpr const char* kZuriGridProgIds[kZuriGridTables] = {"varn_xaccgridPanel.1", "varn_xaccgridPanel.2",
                                                                  "varn_xaccgridPanel.3", "varn_xaccgridPanel.4"};
inline constexpr const char* kZuriGridClassIds[kZuriGridTables] = {
    CLSID_varn_xaccgridPanel1, CLSID_varn_xaccgridPanel2, CLSID_varn_xaccgridPanel3, CLSID_varn_xaccgridPanel4};
// The library that holds the four classes, beside the programs.
inline constexpr char kZuriGridLibrary[] = "libvarn_xaccgrid.so";

class IZuriGridPanel : public platform::IDispatch {
 public:
  using HRESULT = platform::HRESULT;

  // 1, 2: the job's configuration folder; result 1 when done.
  virtual HRESULT OpenConfig(std::string_view job_config_folder, short& result) = 0;
  virtual HRESULT SaveConfig(std::string_view job_config_folder, short& result) = 0;
  // 3: the panel passes -1.
  virtual HRESULT InitState(std::int32_t state, std::int32_t& result) = 0;
  // 4 to 6: reserved.
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  // 7: the host's client object; this system has none to give (null).
  virtual HRESULT SetClient(platform::IUnknown* client) = 0;
  // 8, 9: the document's table data (the text is empty); result 1 when done.
  virtual HRESULT LoadData(std::string_view text, short& result) = 0;
  virtual HRESULT SaveData(std::string_view text, short& result) = 0;
  // 10: called before the last release; the module unlinks itself from the canvas.
  virtual HRESULT Close() = 0;
  // 11: reserved.
  virtual HRESULT Reserved11() = 0;
  // 12: the batch's object (C_Varnex_Batch::GetCOMInterface, answering IID_IVarnBatchObject);
  // the module keeps a reference.
  virtual HRESULT SetBatch(platform::IUnknown* batch) = 0;
  // 13: the document shown (a varn_item of that batch, at pointer width), 0 for none.
  virtual HRESULT SetDocument(std::intptr_t document) = 0;
  // 14: the canvas's page number (1-based) and page count.
  virtual HRESULT SetPageInfo(short page, short count) = 0;
  // 15: the canvas's viewer bridge; the module links itself there.
  virtual HRESULT SetViewer(IQmvViewerBridge* viewer) = 0;
  // 16: the path of the table definition file of the job whose configuration folder is given.
  virtual HRESULT GetDefinitionFile(std::string_view job_config_folder, std::string& path) = 0;
  // 17: the path of the table data file of a document (a varn_item at pointer width).
  virtual HRESULT GetDataFile(std::intptr_t document, std::string& path) = 0;
  // 18, 19: reserved.
  virtual HRESULT Reserved18() = 0;
  virtual HRESULT Reserved19() = 0;
  // 20: the ProgID the module was created by.
  virtual HRESULT SetModuleName(std::string_view progid) = 0;

 protected:
  ~IZuriGridPanel() = default;
};

// The module of table `table` (1 to 4) by the plug-in binding's rule; an empty result with the
// reason in `error` for another number or a module that cannot be created.
inline platform::CPluginResult<IZuriGridPanel> CreateZuriGridPanel(
    int table, const platform::CPluginLoader& loader = platform::CPluginLoader()) {
  if (table < 1 || table > kZuriGridTables)
    return {{}, platform::E_INVALIDARG, "capture table " + std::to_string(table) + " does not exist"};
  return loader.CreateByProgId<IZuriGridPanel>(kZuriGridProgIds[table - 1], IID_IZuriGridPanel,
                                               kZuriGridClassIds[table - 1], kZuriGridLibrary);
}
