/*
 * Shows a document type in a modal dialog: its sample page with the field zones drawn on it, and
 * its description underneath. The type is loaded for this one showing and released afterwards.
 */
#include "qmk_dlg_viewdoctype.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>

#include <common/FileUtils.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/log/CNFLogAv.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WTextArea.h>
#include <webui/WVBoxLayout.h>

qmk_dlg_viewdoctype::qmk_dlg_viewdoctype(const std::string& title) : webui::WDialog(title) {
  setObjectName("doctype_viewer");
}

// Without a session or job, or when loading fails, the dialog still opens with just its button.
// Closing by the button returns 1, by Escape 0.
int qmk_dlg_viewdoctype::show(C_Varnex_Job* job, const std::string& type_guid) {
  CNFLogAv log("varn_qmv.exe", "qmk_dlg_viewdoctype::show");
  qmk_app* app = qmk_app::instance();
  auto* layout = contents()->setLayout(std::make_unique<webui::WVBoxLayout>());

  auto* close = footer()->addNew<webui::WPushButton>(qmk_loc_current("Cerrar"));
  close->setObjectName("doctype_viewer_close");
  close->setIcon(webui::WLink("qmv/icons_o/24x24/check.png"));
  close->clicked().connect([this] { accept(); });

  // The type lives until the dialog is done and goes on every way out.
  std::unique_ptr<C_Varnex_Shared_Type> type;
  if (app && job) {
    type = std::make_unique<C_Varnex_Shared_Type>(app->client());
    if (type->Load(*job, type_guid)) {
      // Comes before the description because widgets stack in the order they are added.
      AddSamplePage(*layout, *job, *type);
      auto text = std::make_unique<webui::WTextArea>(type->description);
      text->setObjectName("doctype_viewer_text");
      text->setDisabled(true);
      text->setHeight(webui::WLength(40));
      layout->addWidget(std::move(text), 0);
    }
  }
  contents()->escapePressed().connect([this] { reject(); });
  return exec() == webui::DialogCode::Accepted ? 1 : 0;
}

// A type without a sample page gets no canvas: an empty one would only be a blank box.
void qmk_dlg_viewdoctype::AddSamplePage(webui::WVBoxLayout& layout, C_Varnex_Job& job, C_Varnex_Shared_Type& type) {
  const std::string sample = type.GetThumbNailOR(job);
  if (!FileExists(sample)) return;
  auto canvas = std::make_unique<qmk_imagew_canvas>();
  canvas->resize(webui::WLength(640), webui::WLength(512));
  // The layout takes the canvas, so work goes on through the pointer it returns.
  auto* shown = layout.addWidget(std::move(canvas), 0);
  shown->SetImage(sample, nullptr);
  // Only fields with a zone are drawn. The canvas gets bare field pointers, so the type must stay
  // alive while it is shown; show keeps it until exec returns.
  for (const auto& field : type.fields)
    if (field->has_zone) shown->AddDataZoneObject(field.get(), 0);
  // Last, so that the update covers both the image and its zones.
  shown->UpdateView();
}
