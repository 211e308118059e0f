/*
 * Lets a user edit or delete one trigger in a two-page dialog. RunTriggerProperties copies the
 * caller's context into the dialog, runs it and hands the trigger pointer back. ShowDialog builds
 * the pages before it starts the modal loop, since the handlers read the widgets made there.
 * Applying goes through handleOk, which settles the name first and only then writes the conditions
 * and the action into the trigger. Deleting saves the job or the type on its own, while applying
 * leaves the saving to the caller.
 */
#include "qmk_dlg_trigger_props.h"

#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/session/qmk_htmldec.h>
#include <webserver/session/qmk_progress_scope.h>
#include <webserver/verify/qmk_trigger_dialogs_hook.h>
#include <webserver/verify/qmk_type_lock.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/log/CNFLogAv.h>
#include <webui/HtmlEscape.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WMenu.h>
#include <webui/WMenuItem.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WStackedWidget.h>
#include <webui/WSuggestionPopup.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

namespace {

constexpr const char* kModule = "varn_qmv.exe";
constexpr const char* kRenameQuestion =
    "Está cambiando el nombre del trigger, tenga en cuenta que este trigger podría estar enlazado en distintas zonas "
    "de captura e incluso en otros tipos de documento, ¿Desea Continuar?";

std::string Loc(const std::string& text) { return qmk_trigger_form::Loc(text); }

// The comma as list separator lets one edit hold several words, each completed on its own. The
// caller owns the popup and must keep it alive as long as the edit uses it.
std::unique_ptr<webui::WSuggestionPopup> WordsPopup(const std::vector<std::string>& words) {
  webui::WSuggestionPopup::Options options;
  options.highlightBeginTag = "<span class=\"highlight\">";
  options.highlightEndTag = "</span>";
  options.listSeparator = ',';
  options.whitespace = " \\n";
  options.wordSeparators = "-., \"_\\n;";
  auto popup = std::make_unique<webui::WSuggestionPopup>(options);
  for (const std::string& word : words) popup->addSuggestion(_htmldec(word));
  return popup;
}

// Both pages get the same fixed size, so switching between them does not resize the dialog; longer
// content scrolls.
std::unique_ptr<webui::WContainerWidget> SizedPage() {
  auto page = std::make_unique<webui::WContainerWidget>();
  page->resize(webui::WLength(400), webui::WLength(400));
  page->setOverflow(webui::Overflow::Auto);
  return page;
}

}  // namespace

qmk_dlg_trigger_props::qmk_dlg_trigger_props(C_Varnex_Shared_OCR_Trigger* edited, const std::string& title)
    : webui::WDialog(title), trigger(edited) {
  CNFLogAv log(kModule, "qmk_dlg_trigger_props::qmk_dlg_trigger_props", 0);
  setObjectName("trigger_props");
}

qmk_dlg_trigger_props::~qmk_dlg_trigger_props() {
  CNFLogAv log(kModule, "qmk_dlg_trigger_props::~qmk_dlg_trigger_props", 0);
}

// Returns false without showing anything when the trigger, batch or job is missing. The handlers
// use batch->GetJob() without testing it and rely on this check.
bool qmk_dlg_trigger_props::ShowDialog() {
  CNFLogAv log(kModule, "qmk_dlg_trigger_props::ShowDialog", 0);
  if (!trigger || !batch || !batch->GetJob()) return false;
  setWidth(webui::WLength(680));
  contents()->addStyleClass("p-0");
  auto* frame = contents()->addNew<webui::WContainerWidget>();
  frame_ = frame->setLayout(std::make_unique<webui::WHBoxLayout>());
  auto menu = std::make_unique<webui::WMenu>();
  menu->setStyleClass("nav nav-pills nav-stacked");
  menu->setWidth(webui::WLength(150));
  menu->setObjectName("trigger_props_menu");
  menu->addItem("Properties");
  menu->addItem("Linked objects");
  webui::WMenu* shown_menu = frame_->addWidget(std::move(menu), 0);
  // Taken before the user can type. ApplyName compares against it to see whether the name changed,
  // and passes it on as the old name when the type's references are renamed.
  nameAtOpening = trigger->trigger_name;
  // The frame shows one page at a time; the other keeps its widgets and their state.
  auto stack = std::make_unique<webui::WStackedWidget>();
  // The pages must be added in the order of the menu items, because the menu handler uses the
  // item's index as the page index: "Linked objects" is item 1 and page 1.
  stack->addWidget(BuildPropertiesPage());
  stack->addWidget(BuildLinkedObjectsPage());
  webui::WStackedWidget* pages = frame_->addWidget(std::move(stack), 1);
  shown_menu->select(0);
  pages->setCurrentIndex(0);
  shown_menu->itemSelected().connect(
      [pages, shown_menu](webui::WMenuItem* item) { pages->setCurrentIndex(shown_menu->indexOf(item)); });
  BuildFooter();
  contents()->escapePressed().connect([this] { reject(); });
  contents()->enterPressed().connect([this] { handleOk(); });
  form.textExist->setFocus();
  Activation();
  return exec() == webui::DialogCode::Accepted;
}

std::unique_ptr<webui::WContainerWidget> qmk_dlg_trigger_props::BuildPropertiesPage() {
  auto page = SizedPage();
  page->setObjectName("trigger_properties_page");
  const std::string head = "control-label col-xs-4";
  auto* form_template = page->addNew<webui::WTemplate>(
      "<div class=\"form-horizontal\">" + qmk_trigger_form::Row("triggername", "col-sm-4 control-label", "col-sm-8") +
      qmk_trigger_form::Row("trigger_showonpage", "col-sm-4 control-label", "col-sm-8") +
      qmk_trigger_form::Row("trigger_area", "col-sm-4 control-label", "col-sm-8") +
      "<p class=\"bg-info\"><strong>Trigger conditions</strong></p>" + qmk_trigger_form::FuzzinessRow(head) +
      qmk_trigger_form::Row("trigger_textexist", head, "col-xs-8") +
      qmk_trigger_form::Row("trigger_regexpexist", head, "col-xs-8") +
      qmk_trigger_form::Row("trigger_wordstart", head, "col-xs-8") +
      qmk_trigger_form::Row("trigger_action", head, "col-xs-8") + "</div>");
  form_template->addStyleClass("m-0");
  form.BindObjectRows(form_template, "triggername", *trigger, TriggerAreaChoices(), "Área de búsqueda");
  form.BindConditionRows(form_template, *trigger);
  textPopup_ = WordsPopup(words);
  textPopup_->forEdit(form.textExist, webui::PopupTrigger::Editing | webui::PopupTrigger::DropDownIcon);
  regexpPopup_ = WordsPopup(words);
  regexpPopup_->forEdit(form.regexpExist, webui::PopupTrigger::Editing | webui::PopupTrigger::DropDownIcon);
  action = form_template->bindNew<webui::WComboBox>("trigger_action");
  action->setObjectName("trigger_action");
  for (const qmk_trigger_action& choice : TriggerActions()) action->addItem(Loc(choice.label));
  const std::string label = TriggerActionLabel(trigger->trigger_action);
  // An action code without a label leaves nothing selected (-1), and handleOk then keeps the
  // stored code.
  action->setCurrentIndex(label.empty() ? -1 : action->findText(Loc(label)));
  form_template->bindNew<webui::WLabel>("label_trigger_action", Loc("Acción del trigger"), webui::TextFormat::Plain);
  return page;
}

std::unique_ptr<webui::WContainerWidget> qmk_dlg_trigger_props::BuildLinkedObjectsPage() {
  auto page = SizedPage();
  page->setObjectName("trigger_linked_page");
  linkedObjects = page->addNew<webui::WTable>();
  linkedObjects->setStyleClass("table form-inline table-bordered table-hover table-condensed");
  linkedObjects->setHeaderCount(1);
  const char* headers[] = {"Objeto", "Tipo", "Acciones"};
  for (int column = 0; column < 3; ++column)
    linkedObjects->elementAt(0, column)->addNew<webui::WText>(Loc(headers[column]), webui::TextFormat::Plain);
  return page;
}

void qmk_dlg_trigger_props::BuildFooter() {
  qmk_trigger_form::AddFooterButton(footer(), "Ayuda", "question.png", "trigger_help");
  qmk_trigger_form::AddFooterButton(footer(), "Refrescar", "refresh.png", "trigger_refresh")->clicked().connect([this] {
    handle_refresh_results();
  });
  qmk_trigger_form::AddFooterButton(footer(), "Borrar", "delete.png", "trigger_delete")->clicked().connect([this] {
    handle_delete_trigger();
  });
  qmk_trigger_form::AddFooterButton(footer(), "Cerrar", "door_exit.png", "trigger_close")->clicked().connect([this] {
    reject();
  });
  qmk_trigger_form::AddFooterButton(footer(), "Aplicar", "check.png", "trigger_apply")->clicked().connect([this] {
    handleOk();
  });
}

// Shows the holder to the user before returning true, so callers only have to stop. An empty
// holder means that nobody else has the type.
bool qmk_dlg_trigger_props::TypeHeldByOther() const {
  const std::string holder = qmk_type_other_holder(doctype, *batch->GetJob());
  if (holder.empty()) return false;
  qmk_show_type_held_by_other(holder);
  return true;
}

// An unchanged name passes at once, an empty one is refused, and a new one needs a Yes. Nothing is
// written until every refusal is behind, so a false return leaves the trigger and the type as they
// were.
bool qmk_dlg_trigger_props::ApplyName() {
  const std::string typed = form.name->text();
  if (typed == nameAtOpening) return true;
  if (typed.empty()) {
    webui::WMessageBox::show(Loc("Atención"), webui::escapeHtml(Loc("Nombre no puede estar vacío")),
                             webui::StandardButton::Ok);
    return false;
  }
  if (!qmk_confirmed({"Atención", kRenameQuestion, {}, webui::StandardButton::Yes | webui::StandardButton::No}))
    return false;
  // The type's references follow the rename only if the trigger has a text condition, is owned by
  // a type, and that type is the one given to the dialog. Otherwise the type is not touched and
  // its holder does not matter.
  const bool renames_zones = !trigger->trigger_textexist.empty() && trigger->trigger_doctype_owned == 1 && doctype &&
                             varn_compare_ids(trigger->trigger_doctype_guid, doctype->GetGuid());
  if (renames_zones && TypeHeldByOther()) return false;
  trigger->trigger_name = batch->GetJob()->CheckTriggerName(typed, doctype, nullptr);
  // Uses the name that CheckTriggerName returned, not the typed one, so that the references match
  // what the trigger now holds.
  if (renames_zones) doctype->RenameReferencedTrigger(nameAtOpening, trigger->trigger_name);
  return true;
}

// Each early return keeps the dialog open with the user's input. The name comes before
// form.ApplyTo, so a refused rename leaves the conditions unwritten too.
void qmk_dlg_trigger_props::handleOk() {
  CNFLogAv log(kModule, "qmk_dlg_trigger_props::handleOk", 0);
  if (!trigger) return;
  if (trigger->IsTypeOwned() && batch->GetJob()->TriggersKeptWithTypes() && TypeHeldByOther()) return;
  if (!ApplyName()) return;
  form.ApplyTo(*trigger, currentPage);
  const int index = action->currentIndex();
  // Index -1 fails this test and leaves trigger_action alone. The index can be used directly
  // because the box was filled from TriggerActions in the same order.
  if (index >= 0 && index < static_cast<int>(TriggerActions().size())) {
    trigger->trigger_action = TriggerActions()[index].code;
    // Set after form.ApplyTo, so for this action the value stands whatever the form wrote.
    if (trigger->trigger_action == "hrefline") trigger->trigger_showonpage = 99999;
  }
  accept();
}

// Removes the trigger from the place that stores it, the job or its type. The pointer becomes null
// only when the removal succeeded, and the caller reads it to learn whether the trigger still
// exists.
void qmk_dlg_trigger_props::handle_delete_trigger() {
  CNFLogAv log(kModule, "qmk_dlg_trigger_props::handle_delete_trigger", 0);
  if (!trigger) return;
  if (!qmk_confirmed({"Atención", "¿Está seguro?"})) return;
  C_Varnex_Job& job = *batch->GetJob();
  // The job stores the trigger when it does not keep triggers with types, or when no type owns
  // this one. Nobody else's hold on a type matters then, so it is not checked.
  if (!job.TriggersKeptWithTypes() || !trigger->IsTypeOwned()) {
    if (job.removeTrigger(trigger)) trigger = nullptr;
    job.SetEdited(1);
    job.Save(0);
  } else if (doctype && varn_compare_ids(doctype->GetGuid(), trigger->trigger_doctype_guid)) {
    // Checked before the removal, because Save below writes the whole type and must not run while
    // another user holds it.
    if (TypeHeldByOther()) return;
    if (doctype->removeTrigger(trigger)) trigger = nullptr;
    doctype->Save(job);
  }
  accept();
}

void qmk_dlg_trigger_props::handle_refresh_results() {
  CNFLogAv log(kModule, "qmk_dlg_trigger_props::handle_refresh_results", 0);
  qmk_app* app = qmk_app::instance();
  qmk_progress_scope progress(app, Loc("Trigger modificado"), Loc("Leyendo trigger..."));
  progress.attach(100);
  if (progress) progress->SetText(Loc("Leyendo trigger..."));
  Activation();
}

void qmk_dlg_trigger_props::Activation() { CNFLogAv log(kModule, "qmk_dlg_trigger_props::Activation", 0); }

// The fields must be set before ShowDialog, which reads the batch and the words while it builds
// the pages. The trigger is copied back even after a cancel.
int RunTriggerProperties(qmk_trigger_properties_context& context) {
  qmk_dlg_trigger_props dialog(context.trigger, qmk_trigger_form::Loc("Propiedades del trigger"));
  dialog.document = context.document;
  dialog.currentPage = context.page_number;
  dialog.batch = context.batch;
  dialog.doctype = context.type;
  dialog.words = context.words;
  const bool accepted = dialog.ShowDialog();
  context.trigger = dialog.trigger;
  return accepted ? 1 : 0;
}
