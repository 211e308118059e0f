/*
 * Sets up and tears down the page canvas and sends its commands to the browser engine. Call is the
 * way out: it puts the canvas's id before the arguments and silently drops the command without an
 * application or while js_ready is 0. The constructor therefore connects the browser's message
 * signal and has CreateJavaScriptCode set js_ready before it sets the edit mode. After that, paint
 * events record the widget's size and ask the engine to redraw.
 */
#include "qmk_imagew_canvas.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>

#include <core/client/C_LinkedModule.h>
#include <core/log/CNFLogAv.h>
#include <core/ocr/varn_HOCR.h>
#include <core/util/StaticFileUrl.h>
#include <platform/CPluginLoader.h>
#include <webui/WApplication.h>
#include <webui/WColor.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WMemoryResource.h>
#include <webui/WPaintDevice.h>
#include <webui/WPopupMenu.h>
#include <webui/WTimer.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

}  // namespace

std::string EscapeForJs(const std::string& text) {
  std::string escaped = text;
  for (char& c : escaped)
    if (c == '\r' || c == '\n') c = ' ';
  return escaped;
}

qmk_imagew_canvas::qmk_imagew_canvas() {
  setObjectName("qmk_imagew_canvas");
  CreateViewerBridge();
  area_signal = std::make_unique<webui::JSignal<std::string>>(this, "onMouseAreaSelectedSignal");
  area_signal->connect([this](const std::string& message) { onMouseAreaSelected(message); });
  decorationStyle().setBackgroundColor(webui::WColor(220, 234, 252, 255));
  CreateJavaScriptCode();
  SetEditMode(0);
}

qmk_imagew_canvas::~qmk_imagew_canvas() {
  // Sent first, while the widget still has its id and js_ready is set.
  Call("cvClearAll");
  info_popup_timer.reset();
  info_popup.reset();
  right_menu.reset();
  column_menu.reset();
  area_signal.reset();
  page_words.reset();
  image_resource.reset();
  page_image.reset();
}

// The bridge library may be missing or unregistered: everything but linked modules works.
void qmk_imagew_canvas::CreateViewerBridge() {
  auto made = platform::CPluginLoader().Create<IQmvViewerBridge>(CLSID_QmvViewerBridge, IID_IQmvViewerBridge,
                                                                 kQmvViewerInterfaceLibrary);
  if (made) {
    viewer_bridge = std::move(made.object);
    return;
  }
  CNFLogAv log(kTraceModule, "qmk_imagew_canvas::qmk_imagew_canvas");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "no viewer bridge: " + made.error);
}

void qmk_imagew_canvas::CreateJavaScriptCode() {
  if (js_ready) return;
  // Set before cvCreate goes out below, because Call drops everything while this is 0.
  js_ready = 1;
  webui::WApplication* app = webui::WApplication::instance();
  if (!app) return;
  // The engine is one static script; the functions it defines replace those of an earlier
  // canvas of the page with the same ones, and each canvas keeps its own entries.
  if (auto* session = dynamic_cast<qmk_app*>(app))
    app->require(url_addLastVersionToFile(kEngineScript, session->GetInstallationFolder()));
  else
    app->require(kEngineScript);
  Call("cvCreate", {app->deployPrefix() + qmk_res_folder()});
}

void qmk_imagew_canvas::Call(const std::string& function, nlohmann::json arguments) {
  webui::WApplication* app = webui::WApplication::instance();
  if (!app || !js_ready) return;
  // The arguments must be a JSON array: {owner, true} leaves as [id, owner, true].
  arguments.insert(arguments.begin(), id());
  app->callJavaScriptFunction(function, arguments);
}

void qmk_imagew_canvas::UpdateView() { Call("cvUpdateView"); }

void qmk_imagew_canvas::paintEvent(webui::WPaintDevice* device) {
  const double w = device->width().toPixels(), h = device->height().toPixels();
  // The width is 0 until the first paint, so an image that was set before the size was known is
  // fitted here once; later paints keep the operator's zoom.
  if (painted_width == 0 && page_image) {
    painted_width = w;
    painted_height = h;
    ZoomWidth();
  }
  painted_width = w;
  painted_height = h;
  if (js_ready) UpdateView();
}
