#pragma once
// The page canvas: one page image of a batch with its overlays (the document type's capture
// zones and triggers, the capture tables that linked modules draw). Nothing is drawn here:
// the browser engine "qmv/qmk_imagew_canvas.js" draws the page, its words and the overlay
// objects, zooms and pans; the server sends it the page as a private image resource and
// every object as data, by calling the engine's named functions after the reply's swaps,
// and hears the operator's mouse work back as text on "onMouseAreaSelectedSignal".
// Parts: qmk_imagew_canvas.cpp (object, engine calls, paint), _image.cpp (page and image),
// _overlays.cpp (objects, highlight, zoom, millimetres), _messages.cpp (the browser's
// messages), _tooltips.cpp (the information popup), _modes.cpp (mouse modes, cursors, tool
// target, zoom requests), _modules.cpp (linked capture-table modules),
// qmk_canvas_calibration (the page's calibration against its template).

#include "qmk_canvas_calibration.h"

#include <platform/CPluginPtr.h>
#include <viewerbridge/IQmvViewerBridge.h>
#include <webui/JSignal.h>
#include <webui/Signal.h>
#include <webui/WPaintedWidget.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class C_LinkedModule;
class C_Varnex_Batch;
class varn_linkmodule_action;
struct varn_linkmodule_column;
class C_Varnex_Shared_OCR_Trigger;
class C_Varnex_Shared_Type;
class C_Varnex_Shared_Type_DataField;
class varn_HOCR;
class varn_item;

namespace cv {
class Mat;
}
namespace webui {
class WMemoryResource;
class WPopupMenu;
class WTimer;
}  // namespace webui

// Kind of canvas object sent with a properties click: 1 is a capture zone.
enum class varn_obj_types { capture_zone = 1 };

// A text as a string argument of an engine call: CR and LF become spaces; everything else
// (quotes and backslashes too) travels unchanged as JSON data and arrives as typed.
std::string EscapeForJs(const std::string& text);
// A fixed text of the canvas in the session's language (the text itself outside a session).
std::string CanvasText(const std::string& text);

class qmk_imagew_canvas : public webui::WPaintedWidget {
 public:
  // What a gesture on the page means; each mode has its cursor image and caption.
  enum mouseMode {
    mode_none = 0,
    mode_zone = 1,                // draw or move the target field's capture zone
    mode_text = 2,                // select text (the mode after construction)
    mode_trigger = 3,             // create or move a trigger
    mode_table = 4,               // draw a new capture table for the active module
    mode_anchor = 6,              // pick text for a new anchor, or an existing anchor
    mode_grid_upper_trigger = 8,  // pick a capture table's reference triggers and lines (8 to 12)
    mode_grid_left_trigger = 9,
    mode_grid_stop_trigger = 10,
    mode_grid_upper_limit = 11,
    mode_grid_lower_limit = 12,
    mode_itag = 13,        // select text for a Zaredor-Udu
    mode_new_type = 14,    // select text that must appear to create a document type
    mode_grid_area = 100,  // capture-table edits (100 to 106): a click sets the new place
    mode_grid_head = 101,
    mode_grid_foot = 102,
    mode_grid_column = 103,
    mode_grid_top = 104,
    mode_grid_left = 105,
    mode_grid_right = 106,
    mode_pan = 107,  // drag to pan; the engine's mouse work is off
  };

  qmk_imagew_canvas();
  ~qmk_imagew_canvas() override;

  // The engine's script and the lines that set up this canvas; once per canvas.
  void CreateJavaScriptCode();
  void UpdateView();

  // ---- page and image ----
  // Shows that page of the batch (none: the browser shows the wait icon); the same page again
  // does nothing. Never throws.
  void SetPage(varn_item* page, C_Varnex_Batch* batch);
  // Shows that image file; 1 when the path named an existing file.
  int SetImage(const std::string& path, varn_HOCR* words);
  // The page image's encoding (bilevel PNG for a 1-bit page, else JPEG at quality 50) as a
  // new private resource, kept in image_resource; null when it cannot be encoded.
  webui::WMemoryResource* CreateImageResource(const cv::Mat& image);

  // ---- overlays and zoom ----
  void CleanObjectsView();
  void UpdateObjectsView();
  void SetDocumentType(C_Varnex_Shared_Type* type);
  void AddTriggerObject(C_Varnex_Shared_OCR_Trigger* trigger);
  // 0 adds the field's zone, nonzero updates it in place.
  void AddDataZoneObject(C_Varnex_Shared_Type_DataField* field, int update);
  void HighLightRectPx(int cursorpos, const std::string& text, bool send, int left, int top, int right, int bottom);
  void ZoomSector(const std::string& sector);
  void ZoomAll();
  void ZoomWidth();
  // One scroll step: side 1 top, 2 bottom, 4 left, 8 right.
  void ScrollImage(int side);
  void ActivateDefaultLinkedModule();

  // ---- millimetres and pixels at the page image's resolution (false without one) ----
  bool MMToPixNoZoom(double x_mm, double y_mm, int& x_px, int& y_px) const;
  bool PixToMMNoZoom(int x_px, int y_px, double& x_mm, double& y_mm) const;
  bool MMToPixNoZoom(float x_mm, float y_mm, float& x_px, float& y_px) const;
  bool PixToMMNoZoom(int x_px, int y_px, float& x_mm, float& y_mm) const;
  // A rectangle between template and document millimetres through the page's calibration.
  void templateRect_mm_2docRect_mm(float left, float top, float right, float bottom, float* out_left, float* out_top,
                                   float* out_right, float* out_bottom) const;
  void docRect_mm_2template(float left, float top, float right, float bottom, float* out_left, float* out_top,
                            float* out_right, float* out_bottom) const;

  // ---- the browser's messages (qmk_imagew_canvas_messages.cpp) ----
  // One text of "onMouseAreaSelectedSignal"; never throws (a malformed one is logged and dropped).
  void onMouseAreaSelected(const std::string& message);

  // ---- the information popup (qmk_imagew_canvas_tooltips.cpp) ----
  // The popup's title for a button (empty: no popup) and its detail lines.
  std::string select_tooltip_title(int kind, const std::string& owner, const std::string& code);
  void tooltip_summary(varn_item* doc, webui::WPopupMenu* popup, int kind, const std::string& owner,
                       const std::string& code);
  void popupinfo_close();

  // ---- mouse modes, cursors, tool target and view (qmk_imagew_canvas_modes.cpp) ----
  void SetCursorMode(int mode);
  // Recomputes and sends the current mode's cursor; a non-empty image is used as it is and
  // leaves the caption alone.
  void UpdateCurrentCursor(const std::string& image);
  void SetJavaScriptCursorActive(int active);
  // Makes an object the tool target and selects it; an empty caption shows the name.
  void SetZoneToolTarget(const std::string& guid, const std::string& name, const std::string& caption);
  void ActivateObjectGuid(const std::string& guid) { selected_guid = guid; }
  void SaveTarget();
  void RestoreTarget();
  // Table mode again with the same target, selection and active module.
  void ReturnToTableMode();
  // Zoom requests, only with a page image and while auto_zoom is set.
  void ZoomAreaPx(int left, int top, int right, int bottom);
  void ZoomAreaPx_ToWidth(int left, int top, int right, int bottom);
  void ZoomToOCRZone(C_Varnex_Shared_Type_DataField* field);
  void SetEditMode(int flag);
  void SetViewerMode(int mode);

  // ---- linked modules (qmk_imagew_canvas_modules.cpp) ----
  // Registers the module that last linked itself through the viewer bridge; null without one.
  C_LinkedModule* CheckViewerObjectLink();
  C_LinkedModule* LinkModule(std::intptr_t cursor, std::intptr_t cursor_text, std::intptr_t paint,
                             const std::string& guid, std::intptr_t message, std::intptr_t reference);
  void SetActivateLinkedModule(const std::string& module);
  // Hands the action to the module; true when it handled it. A module without a message
  // callback, or whose call throws, has not handled it.
  static bool SendAction(C_LinkedModule* module, varn_linkmodule_action& action);
  // The module's column record of a table's column ("xgrid_getcolumn"); null when unanswered.
  varn_linkmodule_column* GetColumn(C_LinkedModule* module, const std::string& table, const std::string& column);

  // The resolution the page image is shown and measured at (dots per inch; 0 without one).
  double XResolution() const { return page_image ? x_resolution : 0; }
  double YResolution() const { return page_image ? y_resolution : 0; }
  // The engine, under the docroot.
  static constexpr const char* kEngineScript = "qmv/qmk_imagew_canvas.js";

  // ---- state ----
  std::mutex page_mutex;
  platform::CPluginPtr<IQmvViewerBridge> viewer_bridge;  // null when it could not be created
  std::string image_file;
  int template_mode = 0;  // 1 while the workspace edits the document type's template
  std::map<std::string, C_LinkedModule*> grid_owner_by_id;
  int viewer_mode = 3;
  short show_labels = 0;
  bool auto_zoom = true;
  int js_ready = 0;
  std::unique_ptr<varn_HOCR> page_words;
  std::unique_ptr<cv::Mat> page_image;
  std::unique_ptr<webui::WMemoryResource> image_resource;
  int page_number = 0;
  int page_count = 0;
  C_Varnex_Batch* batch = nullptr;
  C_Varnex_Shared_Type* doc_type = nullptr;
  varn_item* document = nullptr;
  varn_item* page = nullptr;
  C_LinkedModule* active_module = nullptr;
  std::string selected_guid;
  std::string target_guid, target_name, target_caption;
  std::string cursor_text;       // the caption in force
  std::string sent_cursor_text;  // the caption the browser has
  int js_cursor_active = 1;      // the mouse-work value the browser has
  std::string saved_selected_guid, saved_target_guid, saved_target_name, saved_target_caption;
  C_LinkedModule* saved_active_module = nullptr;
  varn_linkmodule_column* moving_column = nullptr;  // the module's record of the column being moved
  std::unique_ptr<webui::WPopupMenu> info_popup, right_menu, column_menu;
  std::unique_ptr<webui::WPopupMenu> grid_menu;  // the last table or limit-trigger menu
  std::unique_ptr<webui::WTimer> info_popup_timer;
  mouseMode mouse_mode = mode_text;
  mouseMode mode_before_refine = mode_text;  // the mode in force when refining a type by text began
  int edit_mode = 0;
  std::string highlight_text;
  int highlight_rect[4] = {0, 0, 0, 0};
  int highlight_cursorpos = -1;
  int fit_width_pending = 1;  // the screen's first page is fitted to its width
  int calibrated = 0;
  qmk_canvas_calibration calibration;  // meaningful while calibrated is 1
  double painted_width = 0, painted_height = 0;
  std::map<std::string, C_Varnex_Shared_Type_DataField*> fields_by_id;
  std::map<std::string, C_Varnex_Shared_OCR_Trigger*> triggers_by_id;
  // The registered modules in the order they linked (kept until the canvas goes).
  std::vector<std::unique_ptr<C_LinkedModule>> linked_modules;
  C_LinkedModule* FindLinkedModule(const std::string& guid) const;

  // ---- signals ----
  webui::Signal<C_Varnex_Shared_Type_DataField*> OnOCRZoneSelect;
  webui::Signal<mouseMode> OnCursorChanged;
  webui::Signal<varn_obj_types, std::string, std::string> OnObjectProperties;
  webui::Signal<webui::WPopupMenu*> OnRightMenuPopup;
  webui::Signal<std::string, std::string> OnFieldCopyTriggers;
  webui::Signal<std::string, std::string> OnFieldLinkToTrigger;
  webui::Signal<double, double, double, double> OnMouseAreaSelected;
  webui::Signal<C_Varnex_Shared_OCR_Trigger*> OnTriggerProperties;
  webui::Signal<C_Varnex_Shared_OCR_Trigger*> OnSelItagResult;
  webui::Signal<C_Varnex_Shared_OCR_Trigger*> OnItagToZone;
  webui::Signal<std::string, std::string, mouseMode> OnGridLinkToTrigger;
  webui::Signal<double, double> OnMouseSelLeftClick;
  webui::Signal<C_LinkedModule*> OnLinkedObjectSelected;
  webui::Signal<> OnXGridChanged;
  // A page was marked viewed ("sys_web_viewed"): the screen refreshes its thumbnail's marks.
  webui::Signal<varn_item*> OnPageViewed;

 protected:
  void paintEvent(webui::WPaintDevice* device) override;

 private:
  // One engine call: the function with this canvas's id first, then the data arguments.
  void Call(const std::string& function, nlohmann::json arguments = nlohmann::json::array());
  void CreateViewerBridge();
  // Browser messages (qmk_imagew_canvas_messages.cpp), each given the message's fields.
  void DispatchMessage(std::vector<std::string> fields);
  void OnAreaMessage(const std::vector<std::string>& fields);
  void OnLeftClickMessage(const std::vector<std::string>& fields);
  void OnRightClickMessage(const std::vector<std::string>& fields);
  void OnObjectSelectMessage(const std::vector<std::string>& fields);
  void OnObjectOperation(const std::vector<std::string>& fields);
  void OnTableButton(const std::string& table, const std::string& code, const std::vector<std::string>& fields);
  void OnTableColumnButton(C_LinkedModule* module, const std::string& table, const std::string& code);
  void OnFieldButton(C_Varnex_Shared_Type_DataField* field, const std::string& owner, const std::string& code);
  void OnTriggerButton(C_Varnex_Shared_OCR_Trigger* trigger, const std::string& owner, const std::string& code);
  void OnTooltipMessage(const std::vector<std::string>& fields);
  std::string TableButtonTitle(const std::string& table, const std::string& code);
  std::string FieldDisplayName(const C_Varnex_Shared_Type_DataField& field) const;
  // Page image loading (qmk_imagew_canvas_image.cpp).
  bool DecodePageImage(const std::string& path);
  void LoadCalibration();
  void SendWordsAndImage(const varn_HOCR* words);
  void LoadTriggerCandidates();
  void SetPageUnlocked(varn_item* new_page, C_Varnex_Batch* new_batch);
  // Overlays (qmk_imagew_canvas_overlays.cpp).
  void AddTriggersOf(const std::string& type_id, const std::string& page_type_id);
  void AddLinkedModuleTables();
  bool ZonePixels(const C_Varnex_Shared_Type_DataField& field, int& x, int& y, int& width, int& height) const;
  std::string LinkTook(const C_Varnex_Shared_Type_DataField& field) const;

  double x_resolution = 0, y_resolution = 0;
  int page_bits_per_pixel = 0;
  std::unique_ptr<webui::JSignal<std::string>> area_signal;
};
