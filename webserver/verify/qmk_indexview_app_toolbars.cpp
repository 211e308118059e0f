// The workspace's toolbars, its side toolbar with the panels it switches between, and the
// mouse-mode slots.

#include "qmk_indexview_app.h"

#include "qmk_dblinks_panel.h"
#include "qmk_indexview_areas.h"
#include "qmk_indexview_settings.h"
#include "qmk_indexview_side_panels.h"
#include "qmk_indexview_toolbars.h"
#include "qmk_indexview_watchdog.h"
#include "qmk_indexview_widgets.h"
#include "qmk_side_panel.h"
#include "qmk_xgrid_panel.h"
#include "varn_inputform.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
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

#include <iterator>

namespace {

// The help button's page on the documentation server of the settings.
std::string HelpLink() {
  // The path follows the server setting directly and brings its own leading slash, so a doc_server
  // that ends in a slash gives a double slash in the link.
  return qmk_host().settings.doc_server + "/qmvdoc/user_input_application.htm?ms=AA==&mw=MzYz&st=MA==&sct=MA==";
}

}  // namespace

// Caption and tooltip are lookup keys that go through qmk_loc, so text that comes from data should
// be set on the button afterwards. An empty caption, tooltip or icon is skipped. The button
// belongs to the caller until a toolbar takes it.
std::unique_ptr<webui::WPushButton> qmk_indexview_app::MakeButton(const std::string& caption,
                                                                  const std::string& tooltip, const std::string& icon) {
  auto button = std::make_unique<webui::WPushButton>(caption.empty() ? std::string() : qmk_loc(*app_, caption));
  if (!tooltip.empty()) button->setToolTip(qmk_loc(*app_, tooltip));
  if (!icon.empty()) button->setIcon(webui::WLink(icon));
  // The Tab key never stops on a toolbar button: it walks the form's fields.
  button->setTabIndex(-1);
  // This base style goes on first. The side toolbar later adds or removes btn-info on top of it to
  // mark the active button.
  button->setStyleClass("btn-light btn-sm");
  return button;
}

// Ownership moves into the toolbar. The returned pointer is a plain reference to the button, kept
// in toolbars_ or panels_ for later state changes.
webui::WPushButton* qmk_indexview_app::AddToolButton(webui::WToolBar* toolbar, const std::string& caption,
                                                     const std::string& tooltip, const std::string& icon) {
  return toolbar->addButton(MakeButton(caption, tooltip, icon));
}

// Makes the home button only; FillMainToolbar appends the rest to the same toolbar, so this has to
// run first for the home button to lead the row.
void qmk_indexview_app::CreateMainToolbar() {
  toolbars_->btn_home =
      AddToolButton(toolbars_->main_toolbar, "Volver", "Ir al menu principal", "qmv/icons_o/16x16/home.png");
  toolbars_->btn_home->setObjectName("qmk_btn_home");
  toolbars_->btn_home->clicked().connect([this] { Handle_Batches_Home(); });
  // The watchdog counts only once the screen stands this far.
  watchdog_->SetReady();
}

void qmk_indexview_app::FillMainToolbar() {
  struct Toggle {
    // A reference to the pointer in toolbars_, so that the loop below stores the new button
    // straight into its slot.
    webui::WPushButton*& button;
    const char* tooltip;
    const char* icon;
    const char* name;
  };
  AddSeparator(toolbars_->main_toolbar);
  const Toggle toggles[] = {
      {toolbars_->btn_table, "Ver/ocultar tabla", "qmv/icons_o/16x16/table.png", "qmk_btn_table"},
      {toolbars_->btn_lines, "Ver/ocultar lineas detalle", "qmv/icons_o/16x16/indent_increase.png", "qmk_btn_lines"},
      {toolbars_->btn_thumbs, "Ver/ocultar muestras", "qmv/icons_o/16x16/window_sidebar.png", "qmk_btn_thumbs"},
      {toolbars_->btn_form, "Ver/ocultar formulario", "qmv/icons_o/16x16/form.png", "qmk_btn_form"},
  };
  for (const Toggle& toggle : toggles) {
    // The row is recognised by the address of its slot, not by the pointer in it, because the
    // buttons are still being created here. Without tables the detail-lines button is not built,
    // so other code must expect that slot to hold no button.
    if (&toggle.button == &toolbars_->btn_lines && !panels_->has_tables) continue;
    toggle.button = AddToolButton(toolbars_->main_toolbar, "", toggle.tooltip, toggle.icon);
    toggle.button->setObjectName(toggle.name);
    // The button has to become checkable before its checked state is set. Every toggle starts
    // pressed, which stands for a visible pane.
    SetCheckable(toggle.button);
    SetChecked(toggle.button, true);
  }
  toolbars_->btn_table->clicked().connect([this] { Handle_GridView_Toggle(); });
  toolbars_->btn_thumbs->clicked().connect([this] { Handle_ThumbView_Toggle(); });
  toolbars_->btn_form->clicked().connect([this] { Handle_FormView_Toggle(); });
  AddSeparator(toolbars_->main_toolbar);
  AddFiltersButton();
  AddSeparator(toolbars_->main_toolbar);
  AddMouseModeButtons();
  AddSeparator(toolbars_->main_toolbar);
  toolbars_->btn_notes =
      AddToolButton(toolbars_->main_toolbar, "Notas", "Notas del documento", "qmv/icons_o/16x16/note_text.png");
  toolbars_->btn_notes->setObjectName("qmk_btn_notes");
  toolbars_->btn_notes->clicked().connect([this] { Handle_view_document_notes(); });
  AddSeparator(toolbars_->main_toolbar);
  AddZoomButtons();
  AddSeparator(toolbars_->main_toolbar);
  // A plain link is enough here, as the browser opens the page by itself and no handler runs. It
  // does not come from MakeButton, so the button look and the tab index of -1 are repeated by
  // hand.
  auto help =
      std::make_unique<webui::WAnchor>(webui::WLink(HelpLink()), qmk_loc(*app_, "Ayuda"), webui::TextFormat::Plain);
  help->setTarget("_blank");
  help->setToolTip(qmk_loc(*app_, "Ir a la documentación"));
  help->setStyleClass("btn btn-light btn-sm");
  help->setTabIndex(-1);
  // Keeps the page in the new tab from reaching back to this window through window.opener.
  help->setAttributeValue("rel", "noopener");
  toolbars_->btn_help = toolbars_->main_toolbar->addWidget(std::move(help));
  AddSeparator(toolbars_->main_toolbar);
  // The caption is chosen once, while the toolbar is built: mode 1 reads "Reprocesar", any other
  // value "Finalizar". Both captions lead to the same handler.
  toolbars_->btn_finish = AddToolButton(toolbars_->main_toolbar, mode == 1 ? "Reprocesar" : "Finalizar", "",
                                        "qmv/icons_o/16x16/navigate_right2.png");
  toolbars_->btn_finish->setObjectName("qmk_btn_finish");
  toolbars_->btn_finish->clicked().connect([this] { handle_Finish_NextSteep(); });
}

void qmk_indexview_app::AddFiltersButton() {
  // MakeButton yields only simple push buttons, so the split button is assembled here, and each of
  // its two halves has to be taken out of the Tab order separately.
  auto split = std::make_unique<webui::WSplitButton>(qmk_loc(*app_, "Filtros"));
  split->actionButton()->setIcon(webui::WLink("qmv/icons_o/16x16/funnel.png"));
  split->actionButton()->setTabIndex(-1);
  split->dropDownButton()->setTabIndex(-1);
  auto menu = std::make_unique<webui::WPopupMenu>();
  struct Entry {
    const char* text;
    const char* icon;
    const char* value;
  };
  // The text is translated for display, while the value is the fixed word handed to
  // handle_SetFilters. Changing a value therefore means changing that handler too.
  static const Entry kEntries[] = {
      {"Ver todos los documentos", "qmv/icons_o/16x16/documents_empty.png", "all"},
      {"Ver documentos para indexar", "qmv/icons_o/16x16/keyboard.png", "only_ready_to_index"},
      {"Ver documentos con errores", "qmv/icons_o/16x16/document_information.png", "onlyerrors"},
      {"Ver documentos indexados", "qmv/icons_o/16x16/check.png", "onlyindexed"},
  };
  for (const Entry& entry : kEntries) {
    // Each menu entry's lambda holds its own copy of the value, because it runs on a later click,
    // when the loop variable is gone.
    const std::string value = entry.value;
    menu->addItem(entry.icon, qmk_loc(*app_, entry.text))->triggered().connect([this, value] {
      handle_SetFilters(value);
    });
  }
  split->setMenu(std::move(menu));
  split->setObjectName("qmk_btn_filters");
  toolbars_->btn_filters = toolbars_->main_toolbar->addWidget(std::move(split));
}

void qmk_indexview_app::AddMouseModeButtons() {
  struct Mode {
    // Refers to the slot in toolbars_, which the loop fills, while the member pointer below names
    // the handler for the click.
    webui::WPushButton*& button;
    const char* tooltip;
    const char* icon;
    void (qmk_indexview_app::*slot)();
  };
  const Mode modes[] = {
      {toolbars_->btn_mode_zones, "Modo mover zonas [F1]", "qmv/icons/16x16/cursor_select.png",
       &qmk_indexview_app::handle_mode_zones},
      {toolbars_->btn_mode_text, "Modo seleccionar texto [F2]", "qmv/icons/16x16/cursor_textselect.png",
       &qmk_indexview_app::handle_mode_text},
      {toolbars_->btn_mode_itag, "Modo herramienta I-Tag [F3]", "qmv/icons/16x16/cursor_itag.png",
       &qmk_indexview_app::handle_mode_itag},
      {toolbars_->btn_mode_triggers, "Modo triggers", "qmv/icons/16x16/cursor_trigger_select.png",
       &qmk_indexview_app::handle_mode_triggers},
      {toolbars_->btn_mode_table, "Modo tabla captura", "qmv/icons/16x16/cursor_grid_select.png",
       &qmk_indexview_app::handle_mode_table},
      {toolbars_->btn_mode_pan, "Modo arrastrar imagen", "qmv/icons/16x16/cursor_drag_image.png",
       &qmk_indexview_app::handle_mode_pan},
  };
  // Runs parallel to modes by index: names[2] belongs to the I-Tag button because that is the
  // third row above. A mode that is added or moved needs the same change here, and a shorter list
  // would be read past its end.
  const char* const names[] = {"qmk_btn_mode_zones",    "qmk_btn_mode_text",  "qmk_btn_mode_itag",
                               "qmk_btn_mode_triggers", "qmk_btn_mode_table", "qmk_btn_mode_pan"};
  for (size_t i = 0; i < std::size(modes); ++i) {
    const Mode& entry = modes[i];
    entry.button = AddToolButton(toolbars_->main_toolbar, "", entry.tooltip, entry.icon);
    entry.button->setObjectName(names[i]);
    entry.button->clicked().connect(this, entry.slot);
  }
}

void qmk_indexview_app::AddZoomButtons() {
  toolbars_->btn_zoom_zone =
      AddToolButton(toolbars_->main_toolbar, "", "Hacer zoom del campo seleccionado", "qmv/icons_o/16x16/magnet.png");
  toolbars_->btn_zoom_width = AddToolButton(toolbars_->main_toolbar, "", "Centrar campo seleccionado con zoom ancho",
                                            "qmv/icons_o/16x16/window_width.png");
  toolbars_->btn_labels =
      AddToolButton(toolbars_->main_toolbar, "", "Ver/ocultar etiquetas", "qmv/icons_o/16x16/html_tag2.png");
  toolbars_->btn_zoom_zone->setObjectName("qmk_btn_zoom_zone");
  toolbars_->btn_zoom_width->setObjectName("qmk_btn_zoom_width");
  // All three must be checkable before the initial states are set below.
  for (webui::WPushButton* button : {toolbars_->btn_zoom_zone, toolbars_->btn_zoom_width, toolbars_->btn_labels})
    SetCheckable(button);
  // Zone and width zoom share the one value zoom_zones, so at most one of them starts pressed.
  // With 2 the zone button is up and the width button down; with a value other than 1 or 2 both
  // are up. The click handlers pass the same numbers back.
  SetChecked(toolbars_->btn_zoom_zone, zoom_zones == 1);
  SetChecked(toolbars_->btn_zoom_width, zoom_zones == 2);
  SetChecked(toolbars_->btn_labels, show_labels != 0);
  toolbars_->btn_zoom_zone->clicked().connect([this] { Handle_options_zoomzones(1); });
  toolbars_->btn_zoom_width->clicked().connect([this] { Handle_options_zoomzones(2); });
  toolbars_->btn_labels->clicked().connect([this] { Handle_options_viewLabels(); });
}

// The document buttons that the actions toolbars place.
void qmk_indexview_app::CreateDocumentButtons() {
  toolbars_->btn_validate = toolbars_->actions_toolbar->addButton(
      MakeButton("", "Validar documento [ENTER]", "qmv/icons_o/16x16/checks.png"));
  toolbars_->btn_needs_validation = toolbars_->actions_toolbar->addButton(
      MakeButton("", "Fijar estado a 'Necesita validación'", "qmv/icons_o/16x16/keyboard.png"));
  toolbars_->btn_follow_errors = toolbars_->actions_toolbar->addButton(
      MakeButton("", "Ir al siguiente campo con errores al pulsar [TAB]", "qmv/icons_o/16x16/spellcheck2.png"));
  // Unlike its neighbours this button holds a state, whether TAB jumps to the next field with
  // errors, so it stays pressed or released.
  SetCheckable(toolbars_->btn_follow_errors);
  toolbars_->btn_follow_errors->setObjectName("qmk_btn_follow_errors");
  toolbars_->btn_prev_doc = toolbars_->actions_toolbar->addButton(
      MakeButton("", "Documento anterior [RePag]", "qmv/icons_o/16x16/navigate_left2.png"));
  toolbars_->btn_next_doc = toolbars_->actions_toolbar->addButton(
      MakeButton("", "Documento siguiente [AvPag]", "qmv/icons_o/16x16/navigate_right2.png"));
  toolbars_->btn_prev_doc->setObjectName("qmk_btn_prev_doc");
  toolbars_->btn_next_doc->setObjectName("qmk_btn_next_doc");
  toolbars_->btn_prev_doc->clicked().connect([this] { Handle_PrevDocument(); });
  toolbars_->btn_next_doc->clicked().connect([this] { Handle_NextDocument(); });
}

// The has_ and can_ flags decide which buttons exist. A button pointer that stays null means its
// panel is absent, and both CreateSidePanels and SelectSideButton rely on that, so this must run
// before them and after the flags and the batch are set.
void qmk_indexview_app::BuildSideToolbar() {
  panels_->side_toolbar = areas_->right_layout->addWidget(std::make_unique<webui::WToolBar>());
  panels_->side_toolbar->setObjectName("qmk_side_toolbar");
  panels_->side_toolbar->setWidth(webui::WLength(380));
  panels_->side_toolbar->addStyleClass("me-1");
  C_Varnex_Job& job = *batch->GetJob();
  panels_->btn_document = AddToolButton(panels_->side_toolbar, "Documento", "", "");
  panels_->btn_document->setObjectName("qmk_btn_document");
  // The class btn-info is the record of which side button is active, not just a colour. The form's
  // button starts with it, and handle_show_form_panel reads it to see whether the form is already
  // in front.
  panels_->btn_document->addStyleClass("btn-info");
  panels_->btn_document->clicked().connect([this] { handle_show_form_panel(); });
  if (panels_->has_dblinks) {
    for (const C_Varnex_Job::DbLink& link : job.db_links) {
      // Links without a connection get no button, so dblink_buttons can be empty even though
      // has_dblinks is true.
      if (link.connection.empty()) continue;
      webui::WPushButton* button = AddToolButton(panels_->side_toolbar, "", "", "");
      // The link's name is data from the job, so it is set directly and does not pass through the
      // translation in MakeButton.
      button->setText(link.name);
      panels_->dblink_buttons.push_back(button);
      const std::string name = link.name;
      // Name and button are copied into the lambda, since the loop variables do not last until the
      // click. The I-Tag button is read from panels_ at click time; it is created further down and
      // does not exist yet here.
      button->clicked().connect([this, name, button] { handle_show_dblink_panel(name, button, panels_->btn_itag); });
    }
  }
  if (panels_->has_itag_fields) {
    panels_->btn_itag =
        AddToolButton(panels_->side_toolbar, "", "Configuración Zaredor-Udus", "qmv/icons_o/16x16/tags.png");
    panels_->btn_itag->setObjectName("qmk_btn_itag");
    panels_->btn_itag->clicked().connect([this] { handle_show_itag_panel(panels_->btn_itag); });
  }
  if (panels_->has_master_keys) {
    panels_->btn_master = AddToolButton(panels_->side_toolbar, "", "", "qmv/icons_o/16x16/gearwheel.png");
    panels_->btn_master->setObjectName("qmk_btn_master");
    // Only the fixed part is translated and the job's title is appended in quotes, which is why
    // the tooltip is left empty in the call above. A title of Clientes ends the text with
    // :'Clientes'.
    panels_->btn_master->setToolTip(qmk_loc(*app_, "Configuraciones para clave maestra") + ":'" +
                                    job.GetMasterKeysTitle() + "'");
    panels_->btn_master->clicked().connect([this] { handle_show_master_panel(panels_->btn_itag); });
  }
  if (panels_->can_edit_templates) {
    panels_->btn_triggers = AddToolButton(panels_->side_toolbar, "", "Triggers", "qmv/icons_o/16x16/anchor.png");
    panels_->btn_triggers->setObjectName("qmk_btn_triggers");
    panels_->btn_triggers->clicked().connect([this] { handle_show_trigger_panel(panels_->btn_itag); });
  }
}

// Each panel exists only with its button; its view starts hidden under the form.
void qmk_indexview_app::CreateSidePanels() {
  // Tests the buttons and not has_dblinks, because links without a connection were skipped. One
  // panel serves all the links; handle_show_dblink_panel switches it to the link that was clicked.
  if (!panels_->dblink_buttons.empty()) {
    panels_->dblinks_form = qmk_create_dblinks_panel();
    auto scroll = std::make_unique<webui::WScrollArea>();
    // The view goes into the scroll area and from there into the layout, while panels_ keeps the
    // panel object that drives it. The other panels split ownership in the same way.
    scroll->setWidget(panels_->dblinks_form->create_view());
    panels_->dblinks_scroll = areas_->right_layout->addWidget(std::move(scroll), 1);
    panels_->dblinks_scroll->hide();
  }
  // From here on a non-null button is the sign that the feature is on, so the flags are not read
  // again.
  if (panels_->btn_itag) {
    panels_->itag_panel = qmk_create_side_panel(qmk_side_panel_kind::itag, "qmk_itag_panel");
    panels_->itag_view = areas_->right_layout->addWidget(panels_->itag_panel->create_view(), 1);
    panels_->itag_view->hide();
  }
  if (panels_->btn_master) {
    panels_->master_panel = qmk_create_side_panel(qmk_side_panel_kind::master_key, "qmk_master_panel");
    // A document type changed in this panel sends the document through reprocessing. The trigger
    // panel is wired alike.
    panels_->master_panel->documentTypeChanged.connect([this] { handle_document_reprocess(); });
    panels_->master_view = areas_->right_layout->addWidget(panels_->master_panel->create_view(), 1);
    panels_->master_view->hide();
  }
  if (panels_->btn_triggers) {
    panels_->trigger_panel = qmk_create_side_panel(qmk_side_panel_kind::trigger, "qmk_trigger_panel");
    panels_->trigger_panel->documentTypeChanged.connect([this] { handle_document_reprocess(); });
    panels_->trigger_view = areas_->right_layout->addWidget(panels_->trigger_panel->create_view(), 1);
    panels_->trigger_view->hide();
  }
}

// Highlights `button` alone among the side buttons and hides every side view.
void qmk_indexview_app::SelectSideButton(webui::WPushButton* button) {
  // The list may hold null pointers for buttons that were not built; the loops below skip them, as
  // they do for missing views.
  std::vector<webui::WPushButton*> buttons = {panels_->btn_document, panels_->btn_itag, panels_->btn_master,
                                              panels_->btn_triggers};
  buttons.insert(buttons.end(), panels_->dblink_buttons.begin(), panels_->dblink_buttons.end());
  for (webui::WPushButton* side : buttons) {
    // Adds the class to the chosen button and takes it from the others in one pass, so no earlier
    // selection has to be remembered.
    if (side) side->toggleStyleClass("btn-info", side == button);
  }
  // The view about to be opened is hidden as well, so callers must call show() after this method.
  // The cast gives the list one common element type, as the scroll area has a type of its own.
  for (webui::WWidget* view : {areas_->entry_view, static_cast<webui::WWidget*>(panels_->dblinks_scroll),
                               panels_->itag_view, panels_->master_view, panels_->trigger_view}) {
    if (view) view->hide();
  }
}

void qmk_indexview_app::handle_show_form_panel() {
  // A click on the button that is already active does nothing, which spares the validation and the
  // reload of the page below.
  if (panels_->btn_document->hasStyleClass("btn-info")) return;
  SelectSideButton(panels_->btn_document);
  // Other panels may have been in front meanwhile, so the document is validated again before the
  // canvas and the form load the page. With no document open this step is left out.
  if (canvas->document) batch->Validate_Item(canvas->document, "", 0, 0, 0);
  canvas->SetPage(canvas->page, batch.get());
  ShowFormPage(canvas->page);
  if (form->current_field)
    form->focus_field(form->current_field->name);
  else
    canvas->SetZoneToolTarget("", "", "");
  UpdateStatusText();
  // The form is shown last, once its page, focus and status text are in place.
  areas_->entry_view->show();
  Activation();
}

// The last parameter is unnamed because this panel has no use for the I-Tag button. The panel
// itself always exists here, since the buttons leading to this handler are a condition for its
// creation.
void qmk_indexview_app::handle_show_dblink_panel(const std::string& link, webui::WPushButton* button,
                                                 webui::WPushButton*) {
  SelectSideButton(button);
  // The panel gets its canvas first, then the link and page to work on, and only then becomes
  // visible.
  panels_->dblinks_form->set_viewer(canvas);
  panels_->dblinks_form->set_current(link, panels_->dblinks_scroll, batch.get(), canvas->document, canvas->page);
  panels_->dblinks_scroll->show();
}

void qmk_indexview_app::handle_show_itag_panel(webui::WPushButton* itag_button) {
  SelectSideButton(itag_button);
  // This panel works from the name of the focused field, where the master key panel gets the
  // result of FormFieldText. The batch is passed as a plain pointer and stays owned by the
  // workspace.
  panels_->itag_panel->set_current(this, FocusFieldName(), batch.get(), canvas->document, canvas->page);
  panels_->itag_view->show();
  Activation();
}

// The argument is ignored; the button to highlight comes from panels_, as in the trigger handler.
void qmk_indexview_app::handle_show_master_panel(webui::WPushButton*) {
  SelectSideButton(panels_->btn_master);
  panels_->master_panel->set_current(this, FormFieldText(), batch.get(), canvas->document, canvas->page);
  panels_->master_view->show();
  Activation();
}

void qmk_indexview_app::handle_show_trigger_panel(webui::WPushButton*) {
  SelectSideButton(panels_->btn_triggers);
  // The panel's content is loaded by a separate method, after the old view is hidden and before
  // this one is shown.
  FillTriggerPanel();
  panels_->trigger_view->show();
  Activation();
}

// Clicking a toolbar button takes the focus away from the form, so it is given back once the
// canvas has the new mode and typing can go on in the same field.
void qmk_indexview_app::SetMouseMode(int canvas_mode) {
  canvas->SetCursorMode(canvas_mode);
  RestoreFormFocus();
}

// The numbers are the canvas's own mode codes and do not follow the order of the buttons: triggers
// is the fourth button but mode 3.
void qmk_indexview_app::handle_mode_zones() { SetMouseMode(1); }
void qmk_indexview_app::handle_mode_text() { SetMouseMode(2); }
void qmk_indexview_app::handle_mode_triggers() { SetMouseMode(3); }
void qmk_indexview_app::handle_mode_pan() { SetMouseMode(107); }

// Without capture tables the mode is set and no linked module is activated.
void qmk_indexview_app::handle_mode_table() {
  SetMouseMode(4);
  // The canvas is told which capture table is active, by its instance id, after it has entered
  // table mode.
  if (areas_->table_panel) canvas->SetActivateLinkedModule(areas_->table_panel->GetActiveInstanceGuid());
}

void qmk_indexview_app::handle_mode_itag() {
  // Here the focus is restored first and the mode set last, the reverse of SetMouseMode, so this
  // handler cannot simply be replaced by a call to it without changing that order.
  RestoreFormFocus();
  canvas->SetCursorMode(13);
}
