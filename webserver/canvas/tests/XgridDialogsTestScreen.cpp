/*
 * Builds a screen on which the two capture-table dialogs can be opened against a real table module
 * and a loaded batch. BuildView loads the job and then the batch, gives the module its document
 * and page, registers it behind a callback, and puts the buttons above the canvas. The reading
 * button looks the column up through the canvas, lets the dialog edit that column's settings in
 * place and then writes them out as text. The options button hands the same registration, batch
 * and canvas to the other dialog. Objects shared by the dialogs are members, so they are still
 * there when a button is clicked.
 */
#include "XgridDialogsTestScreen.h"

#include <webserver/canvas/qmk_dlg_xgrid_column_config.h>
#include <webserver/canvas/qmk_dlg_xgrid_column_properties.h>
#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/canvas/xgrid/XgridTableModule.h>
#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/C_LinkedModule.h>
#include <core/job/C_Varnex_Job.h>
#include <core/ocr/varn_HOCR.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <filesystem>

#include <xgrid_testdata.h>

namespace {

// The registration holds plain pointers, so this turns them back into the action and the module.
// The third argument is the module_.get() given to C_LinkedModule in BuildView, so module_ must
// live as long as link_ is used.
unsigned int CallModule(void* action, void*, void* module) {
  return static_cast<XgridTableModule*>(module)->Handle(*static_cast<varn_linkmodule_action*>(action));
}

}  // namespace

// The constructor and destructor are defined here because the header only forward-declares the
// classes held by unique_ptr, and deleting them needs the complete types.
XgridDialogsTestScreen::XgridDialogsTestScreen() = default;
XgridDialogsTestScreen::~XgridDialogsTestScreen() = default;

int XgridDialogsTestScreen::BuildView(webui::WVBoxLayout* layout, int) {
  qmk_app* app = qmk_app::instance();
  job_ = std::make_unique<C_Varnex_Job>(app->client());
  // The batch is built on the job, so the job is loaded first. When either load fails, the method
  // returns 0 before any widget has been added to the layout.
  if (!job_->Load(kXgridJob)) return 0;
  batch_ = std::make_unique<C_Varnex_Batch>(app->client(), 0, job_.get());
  if (!batch_->Load(kXgridJob, kXgridBatch, 1, 0, "")) return 0;
  varn_item* document = batch_->GetFS().get_item(0);

  module_ = std::make_unique<XgridTableModule>(1);
  module_->SetJobFolder(job_->GetJobConfigDir());
  module_->SetBatch(batch_.get());
  module_->SetDocument(document);
  module_->SetPageInfo(1, 1);
  link_ = std::make_unique<C_LinkedModule>("xgrid1", &CallModule, nullptr, nullptr, nullptr, module_.get());

  auto buttons = std::make_unique<webui::WContainerWidget>();
  for (const char* column : {"C1", "C2"}) {
    auto* button = buttons->addNew<webui::WPushButton>(std::string("OCR ") + column);
    button->setObjectName(std::string("open_ocr_") + column);
    // The click handler runs long after the loop has ended, so it captures its own string copy of
    // the column id.
    const std::string id = column;
    button->clicked().connect([this, id] { OpenReading(id); });
  }
  auto* options = buttons->addNew<webui::WPushButton>("Opciones");
  options->setObjectName("open_config");
  options->clicked().connect([this] { OpenOptions(); });
  state_ = buttons->addNew<webui::WText>("", webui::TextFormat::Plain);
  state_->setObjectName("ocr_state");

  auto canvas = std::make_unique<qmk_imagew_canvas>();
  // The plain pointer is taken before the canvas is moved into the layout, which owns it from then
  // on.
  canvas_ = canvas.get();
  canvas_->setObjectName("canvas");
  canvas_->resize(webui::WLength(600), webui::WLength(400));
  canvas_->SetPage(document->get_item(0), batch_.get());
  canvas_->document = document;
  words_ = std::make_unique<varn_HOCR>();
  words_->load(document->get_item(0)->get_WordsFile(), 1);
  layout->addWidget(std::move(buttons), 0);
  layout->addWidget(std::move(canvas), 1);
  return 1;
}

void XgridDialogsTestScreen::OpenReading(const std::string& column_id) {
  varn_linkmodule_column* column = canvas_->GetColumn(link_.get(), "xgrid1", column_id);
  // The column may not be found, for instance when the module does not answer, and then no dialog
  // opens.
  if (!column) return;
  std::string folder;
  {
    // The inner block ends the dialog's life before the folder is looked at, so "gone" or "kept"
    // tells what is left once its destructor has run.
    qmk_dlg_xgrid_column_properties dialog("Propiedades zona de captura");
    // The crops must be prepared first: crop_files.front() on the next line needs at least one
    // file.
    if (!dialog.PrepareCrops(link_.get(), "xgrid1", column_id, 1)) return;
    folder = std::filesystem::path(dialog.crop_files.front()).parent_path().string();
    // The dialog gets the address of the column's own settings, so what it stores there is what
    // the text below shows.
    dialog.area_info = &column->ocr;
    dialog.page_hocr = words_.get();
    dialog.current_batch = batch_.get();
    dialog.ShowDialog();
  }
  const C_Varnex_OCRAreaInfo& ocr = column->ocr;
  state_->setText(ocr.engine + "|" + ocr.davezar + "|" + ocr.adjust_to_text + "|" + ocr.dilate_level + "|" +
                  (std::filesystem::exists(folder) ? "kept" : "gone"));
}

void XgridDialogsTestScreen::OpenOptions() {
  qmk_dlg_xgrid_column_config dialog("Opciones de la tabla", batch_.get());
  dialog.linked_module = link_.get();
  dialog.canvas = canvas_;
  dialog.ShowDialog();
}
