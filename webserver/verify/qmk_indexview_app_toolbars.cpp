// The workspace's toolbars, its side toolbar with the panels it switches between, and the
// mouse-mode slots.

#include "qmk_indexview_app.h"

#include "qmk_imagew_canvas.h"
#include "qmk_indexview_widgets.h"
#include "qmk_itag_panel.h"
#include "qmk_master_panel.h"
#include "qmk_trigger_panel.h"
#include "qmv_xdblinksform.h"
#include "varn_inputform.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_host_services.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/job/C_Varnex_Job.h>
#include <webui/WAnchor.h>
#include <webui/WContainerWidget.h>
#include <webui/WMenuItem.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WSplitButton.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

namespace {

// The help button's page on the documentation server of the settings.
std::string HelpLink() {
  return qmk_host().settings.doc_server + "/qmvdoc/user_input_application.htm?ms=AA==&mw=MzYz&st=MA==&sct=MA==";
}

}  // namespace

std::unique_ptr<webui::WPushButton> qmk_indexview_app::MakeButton(const std::string& caption,
                                                                  const std::string& tooltip, const std::string& icon) {
  auto button = std::make_unique<webui::WPushButton>(caption.empty() ? std::string() : qmk_loc(*app_, caption));
  if (!tooltip.empty()) button->setToolTip(qmk_loc(*app_, tooltip));
  if (!icon.empty()) button->setIcon(webui::WLink(icon));
  // The Tab key never stops on a toolbar button: it walks the form's fields.
  button->setAttributeValue("tabindex", "-1");
  button->setStyleClass("btn-light btn-sm");
  return button;
}

webui::WPushButton* qmk_indexview_app::AddToolButton(webui::WToolBar* toolbar, const std::string& caption,
                                                     const std::string& tooltip, const std::string& icon) {
  return toolbar->addButton(MakeButton(caption, tooltip, icon));
}

void qmk_indexview_app::CreateMainToolbar() {
  btn_home = AddToolButton(main_toolbar, "Volver", "Ir al menu principal", "qmv/icons_o/16x16/home.png");
  btn_home->setObjectName("qmk_btn_home");
  btn_home->clicked().connect([this] { Handle_Batches_Home(); });
  // The watchdog counts only once the screen stands this far.
  ready_ = true;
}

void qmk_indexview_app::FillMainToolbar() {
  struct Toggle {
    webui::WPushButton*& button;
    const char* tooltip;
    const char* icon;
    const char* name;
  };
  AddSeparator(main_toolbar);
  const Toggle toggles[] = {
      {btn_table, "Ver/ocultar tabla", "qmv/icons_o/16x16/table.png", "qmk_btn_table"},
      {btn_lines, "Ver/ocultar lineas detalle", "qmv/icons_o/16x16/indent_increase.png", "qmk_btn_lines"},
      {btn_thumbs, "Ver/ocultar muestras", "qmv/icons_o/16x16/window_sidebar.png", "qmk_btn_thumbs"},
      {btn_form, "Ver/ocultar formulario", "qmv/icons_o/16x16/form.png", "qmk_btn_form"},
  };
  for (const Toggle& toggle : toggles) {
    if (&toggle.button == &btn_lines && !has_tables) continue;
    toggle.button = AddToolButton(main_toolbar, "", toggle.tooltip, toggle.icon);
    toggle.button->setObjectName(toggle.name);
    SetCheckable(toggle.button);
    SetChecked(toggle.button, true);
  }
  btn_table->clicked().connect([this] { Handle_GridView_Toggle(); });
  btn_thumbs->clicked().connect([this] { Handle_ThumbView_Toggle(); });
  btn_form->clicked().connect([this] { Handle_FormView_Toggle(); });
  AddSeparator(main_toolbar);
  AddFiltersButton();
  AddSeparator(main_toolbar);
  AddMouseModeButtons();
  AddSeparator(main_toolbar);
  btn_notes = AddToolButton(main_toolbar, "Notas", "Notas del documento", "qmv/icons_o/16x16/note_text.png");
  btn_notes->clicked().connect([this] { Handle_view_document_notes(); });
  AddSeparator(main_toolbar);
  AddZoomButtons();
  AddSeparator(main_toolbar);
  auto help =
      std::make_unique<webui::WAnchor>(webui::WLink(HelpLink()), qmk_loc(*app_, "Ayuda"), webui::TextFormat::Plain);
  help->setTarget("_blank");
  help->setToolTip(qmk_loc(*app_, "Ir a la documentación"));
  help->setStyleClass("btn btn-light btn-sm");
  help->setAttributeValue("tabindex", "-1");
  help->setAttributeValue("rel", "noopener");
  btn_help = main_toolbar->addWidget(std::move(help));
  AddSeparator(main_toolbar);
  btn_finish =
      AddToolButton(main_toolbar, mode == 1 ? "Reprocesar" : "Finalizar", "", "qmv/icons_o/16x16/navigate_right2.png");
  btn_finish->setObjectName("qmk_btn_finish");
  btn_finish->clicked().connect([this] { handle_Finish_NextSteep(); });
}

void qmk_indexview_app::AddFiltersButton() {
  auto split = std::make_unique<webui::WSplitButton>(qmk_loc(*app_, "Filtros"));
  split->actionButton()->setIcon(webui::WLink("qmv/icons_o/16x16/funnel.png"));
  split->actionButton()->setAttributeValue("tabindex", "-1");
  split->dropDownButton()->setAttributeValue("tabindex", "-1");
  auto menu = std::make_unique<webui::WPopupMenu>();
  struct Entry {
    const char* text;
    const char* icon;
    const char* value;
  };
  static const Entry kEntries[] = {
      {"Ver todos los documentos", "qmv/icons_o/16x16/documents_empty.png", "all"},
      {"Ver documentos para indexar", "qmv/icons_o/16x16/keyboard.png", "only_ready_to_index"},
      {"Ver documentos con errores", "qmv/icons_o/16x16/document_information.png", "onlyerrors"},
      {"Ver documentos indexados", "qmv/icons_o/16x16/check.png", "onlyindexed"},
  };
  for (const Entry& entry : kEntries) {
    const std::string value = entry.value;
    menu->addItem(entry.icon, qmk_loc(*app_, entry.text))->triggered().connect([this, value] {
      handle_SetFilters(value);
    });
  }
  split->setMenu(std::move(menu));
  split->setObjectName("qmk_btn_filters");
  btn_filters = main_toolbar->addWidget(std::move(split));
}

void qmk_indexview_app::AddMouseModeButtons() {
  struct Mode {
    webui::WPushButton*& button;
    const char* tooltip;
    const char* icon;
    void (qmk_indexview_app::*slot)();
  };
  const Mode modes[] = {
      {btn_mode_zones, "Modo mover zonas [F1]", "qmv/icons/16x16/cursor_select.png",
       &qmk_indexview_app::handle_mode_zones},
      {btn_mode_text, "Modo seleccionar texto [F2]", "qmv/icons/16x16/cursor_textselect.png",
       &qmk_indexview_app::handle_mode_text},
      {btn_mode_itag, "Modo herramienta I-Tag [F3]", "qmv/icons/16x16/cursor_itag.png",
       &qmk_indexview_app::handle_mode_itag},
      {btn_mode_triggers, "Modo triggers", "qmv/icons/16x16/cursor_trigger_select.png",
       &qmk_indexview_app::handle_mode_triggers},
      {btn_mode_table, "Modo tabla captura", "qmv/icons/16x16/cursor_grid_select.png",
       &qmk_indexview_app::handle_mode_table},
      {btn_mode_pan, "Modo arrastrar imagen", "qmv/icons/16x16/cursor_drag_image.png",
       &qmk_indexview_app::handle_mode_pan},
  };
  for (const Mode& entry : modes) {
    entry.button = AddToolButton(main_toolbar, "", entry.tooltip, entry.icon);
    entry.button->clicked().connect(this, entry.slot);
  }
}

void qmk_indexview_app::AddZoomButtons() {
  btn_zoom_zone = AddToolButton(main_toolbar, "", "Hacer zoom del campo seleccionado", "qmv/icons_o/16x16/magnet.png");
  btn_zoom_width = AddToolButton(main_toolbar, "", "Centrar campo seleccionado con zoom ancho",
                                 "qmv/icons_o/16x16/window_width.png");
  btn_labels = AddToolButton(main_toolbar, "", "Ver/ocultar etiquetas", "qmv/icons_o/16x16/html_tag2.png");
  btn_zoom_zone->setObjectName("qmk_btn_zoom_zone");
  btn_zoom_width->setObjectName("qmk_btn_zoom_width");
  for (webui::WPushButton* button : {btn_zoom_zone, btn_zoom_width, btn_labels}) SetCheckable(button);
  SetChecked(btn_zoom_zone, zoom_zones == 1);
  SetChecked(btn_zoom_width, zoom_zones == 2);
  SetChecked(btn_labels, show_labels != 0);
  btn_zoom_zone->clicked().connect([this] { Handle_options_zoomzones(1); });
  btn_zoom_width->clicked().connect([this] { Handle_options_zoomzones(2); });
  btn_labels->clicked().connect([this] { Handle_options_viewLabels(); });
}

// The document buttons that the actions toolbars place.
void qmk_indexview_app::CreateDocumentButtons() {
  btn_validate =
      actions_toolbar->addButton(MakeButton("", "Validar documento [ENTER]", "qmv/icons_o/16x16/checks.png"));
  btn_needs_validation = actions_toolbar->addButton(
      MakeButton("", "Fijar estado a 'Necesita validación'", "qmv/icons_o/16x16/keyboard.png"));
  btn_follow_errors = actions_toolbar->addButton(
      MakeButton("", "Ir al siguiente campo con errores al pulsar [TAB]", "qmv/icons_o/16x16/spellcheck2.png"));
  SetCheckable(btn_follow_errors);
  btn_prev_doc =
      actions_toolbar->addButton(MakeButton("", "Documento anterior [RePag]", "qmv/icons_o/16x16/navigate_left2.png"));
  btn_next_doc = actions_toolbar->addButton(
      MakeButton("", "Documento siguiente [AvPag]", "qmv/icons_o/16x16/navigate_right2.png"));
  btn_prev_doc->setObjectName("qmk_btn_prev_doc");
  btn_next_doc->setObjectName("qmk_btn_next_doc");
  btn_prev_doc->clicked().connect([this] { Handle_PrevDocument(); });
  btn_next_doc->clicked().connect([this] { Handle_NextDocument(); });
}

void qmk_indexview_app::BuildSideToolbar() {
  side_toolbar = right_layout->addWidget(std::make_unique<webui::WToolBar>());
  side_toolbar->setObjectName("qmk_side_toolbar");
  side_toolbar->setWidth(webui::WLength(380));
  side_toolbar->addStyleClass("me-1");
  C_Varnex_Job& job = *batch->GetJob();
  btn_document = AddToolButton(side_toolbar, "Documento", "", "");
  btn_document->setObjectName("qmk_btn_document");
  btn_document->addStyleClass("btn-info");
  btn_document->clicked().connect([this] { handle_show_form_panel(); });
  if (has_dblinks) {
    for (const C_Varnex_Job::DbLink& link : job.db_links) {
      if (link.target.empty()) continue;
      webui::WPushButton* button = AddToolButton(side_toolbar, "", "", "");
      button->setText(link.name);
      dblink_buttons.push_back(button);
      const std::string name = link.name;
      button->clicked().connect([this, name, button] { handle_show_dblink_panel(name, button, btn_itag_); });
    }
  }
  if (has_itag_fields) {
    btn_itag_ = AddToolButton(side_toolbar, "", "Configuración Zaredor-Udus", "qmv/icons_o/16x16/tags.png");
    btn_itag_->clicked().connect([this] { handle_show_itag_panel(btn_itag_); });
  }
  if (has_master_keys) {
    btn_master = AddToolButton(side_toolbar, "", "", "qmv/icons_o/16x16/gearwheel.png");
    btn_master->setToolTip(qmk_loc(*app_, "Configuraciones para clave maestra") + ":'" + job.GetMasterKeysTitle() +
                           "'");
    btn_master->clicked().connect([this] { handle_show_master_panel(btn_itag_); });
  }
  if (can_edit_templates) {
    btn_triggers = AddToolButton(side_toolbar, "", "Triggers", "qmv/icons_o/16x16/anchor.png");
    btn_triggers->setObjectName("qmk_btn_triggers");
    btn_triggers->clicked().connect([this] { handle_show_trigger_panel(btn_itag_); });
  }
}

// Each panel exists only with its button; its view starts hidden under the form.
void qmk_indexview_app::CreateSidePanels() {
  if (!dblink_buttons.empty()) {
    dblinks_form = std::make_unique<qmv_xdblinksform>();
    auto scroll = std::make_unique<webui::WScrollArea>();
    scroll->setWidget(dblinks_form->create_view());
    dblinks_scroll = right_layout->addWidget(std::move(scroll), 1);
    dblinks_scroll->hide();
  }
  if (btn_itag_) {
    itag_panel = std::make_unique<qmk_itag_panel>();
    itag_view = right_layout->addWidget(itag_panel->create_view(), 1);
    itag_view->hide();
  }
  if (btn_master) {
    master_panel = std::make_unique<qmk_master_panel>();
    master_panel->reprocess().connect([this] { handle_document_reprocess(); });
    master_view = right_layout->addWidget(master_panel->create_view(), 1);
    master_view->hide();
  }
  if (btn_triggers) {
    trigger_panel = std::make_unique<qmk_trigger_panel>();
    trigger_panel->reprocess().connect([this] { handle_document_reprocess(); });
    trigger_view = right_layout->addWidget(trigger_panel->create_view(), 1);
    trigger_view->hide();
  }
}

// Highlights `button` alone among the side buttons and hides every side view.
void qmk_indexview_app::SelectSideButton(webui::WPushButton* button) {
  std::vector<webui::WPushButton*> buttons = {btn_document, btn_itag_, btn_master, btn_triggers};
  buttons.insert(buttons.end(), dblink_buttons.begin(), dblink_buttons.end());
  for (webui::WPushButton* side : buttons) {
    if (side) side->toggleStyleClass("btn-info", side == button);
  }
  for (webui::WWidget* view :
       {entry_view, static_cast<webui::WWidget*>(dblinks_scroll), itag_view, master_view, trigger_view}) {
    if (view) view->hide();
  }
}

void qmk_indexview_app::handle_show_form_panel() {
  if (btn_document->hasStyleClass("btn-info")) return;
  SelectSideButton(btn_document);
  if (canvas->document) batch->Validate_Item(canvas->document, "", 0, 0, 0);
  canvas->SetPage(canvas->page, batch.get());
  ShowFormPage(canvas->page);
  if (form->current_field)
    form->focus_field(form->current_field->name);
  else
    canvas->SetZoneToolTarget("", "", "");
  UpdateStatusText();
  entry_view->show();
  Activation();
}

void qmk_indexview_app::handle_show_dblink_panel(const std::string& link, webui::WPushButton* button,
                                                 webui::WPushButton*) {
  SelectSideButton(button);
  dblinks_form->set_viewer(canvas);
  dblinks_form->set_current(link, dblinks_scroll, batch.get(), canvas->document, canvas->page);
  dblinks_scroll->show();
}

void qmk_indexview_app::handle_show_itag_panel(webui::WPushButton* itag_button) {
  SelectSideButton(itag_button);
  itag_panel->set_current(this, FocusFieldName(), nullptr, batch.get(), canvas->document, canvas->page);
  itag_view->show();
  Activation();
}

void qmk_indexview_app::handle_show_master_panel(webui::WPushButton*) {
  SelectSideButton(btn_master);
  master_panel->set_current(this, FormFieldText(), nullptr, batch.get(), canvas->document, canvas->page);
  master_view->show();
  Activation();
}

void qmk_indexview_app::handle_show_trigger_panel(webui::WPushButton*) {
  SelectSideButton(btn_triggers);
  trigger_panel->set_current(this, batch.get(), canvas, canvas->document, canvas->page, nullptr, edit_type.get(),
                             FormFieldText());
  trigger_view->show();
  Activation();
}

void qmk_indexview_app::SetMouseMode(int canvas_mode) {
  canvas->SetCursorMode(canvas_mode);
  RestoreFormFocus();
}

void qmk_indexview_app::handle_mode_zones() { SetMouseMode(1); }
void qmk_indexview_app::handle_mode_text() { SetMouseMode(2); }
void qmk_indexview_app::handle_mode_triggers() { SetMouseMode(3); }
void qmk_indexview_app::handle_mode_pan() { SetMouseMode(107); }

// Without capture tables the mode is set and no linked module is activated.
void qmk_indexview_app::handle_mode_table() { SetMouseMode(4); }

void qmk_indexview_app::handle_mode_itag() {
  RestoreFormFocus();
  canvas->SetCursorMode(13);
}
